#include "widgets/kit/snackbar.h"

#include "widgets/kit/animations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/theme.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {
constexpr int kSnackbarMargin = 16;
constexpr int kSnackbarMaxWidth = 640;

QString snackbarDefaultIcon(Snackbar::Kind kind)
{
    switch (kind) {
    case Snackbar::Kind::Error:
        return QStringLiteral("error_outline");
    case Snackbar::Kind::Success:
        return QStringLiteral("check_circle");
    case Snackbar::Kind::Warning:
        return QStringLiteral("warning_amber");
    case Snackbar::Kind::Notice:
        return QStringLiteral("info_outline");
    case Snackbar::Kind::Progress:
    case Snackbar::Kind::Info:
        break;
    }
    return QString();
}
} // namespace

Snackbar::Snackbar(QWidget *area)
    : QWidget(area)
{
    setObjectName(QStringLiteral("Snackbar"));
    setAttribute(Qt::WA_NoMousePropagation);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(22, 22);
    m_progress = new ProgressRing(20, this);
    m_text = PlainText::label(QString(), this);
    m_text->setWordWrap(true);
    m_text->setMinimumHeight(36);
    m_text->setFont(Theme::font());
    m_action = new QPushButton(this);
    m_action->setFlat(true);
    m_action->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_icon);
    layout->addWidget(m_progress);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_action);
    connect(m_action, &QPushButton::clicked, this, &Snackbar::triggerAction);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &Snackbar::dismiss);

    area->installEventFilter(this);
    hide();
}

void Snackbar::showMessage(const QString &text, Kind kind, std::chrono::milliseconds duration,
                           std::optional<SnackbarAction> action, const QString &icon)
{
    m_kind = kind;
    const QColor fg = foreground(kind);
    const QString iconName = icon.isEmpty() ? snackbarDefaultIcon(kind) : icon;
    m_icon->setVisible(!iconName.isEmpty() && kind != Kind::Progress);
    if (!iconName.isEmpty())
        m_icon->setPixmap(MaterialIcons::pixmap(iconName, fg, 22, devicePixelRatioF()));
    m_progress->setVisible(kind == Kind::Progress);
    m_progress->setColor(fg);

    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText, fg);
    m_text->setPalette(textPalette);
    PlainText::set(m_text, text);

    m_run = action ? action->run : nullptr;
    m_action->setVisible(action.has_value());
    if (action) {
        m_action->setText(action->label);
        m_action->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; font-weight: 500; border: "
                           "none; padding: 8px 12px; background: transparent; }"
                           "QPushButton:hover { background: rgba(255,255,255,40); "
                           "border-radius: 4px; }")
                .arg(fg.name()));
    }

    const bool wasShowing = isVisible();
    reposition();
    show();
    raise();
    if (!wasShowing)
        Animations::fadeIn(this, 150ms);
    update();

    if (duration.count() > 0)
        m_timer->start(duration);
    else
        m_timer->stop();

    QAccessibleEvent alert(m_text, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void Snackbar::dismiss()
{
    m_timer->stop();
    if (!isVisible())
        return;
    hide();
    Q_EMIT dismissed();
}

QString Snackbar::text() const
{
    return m_text->text();
}

QString Snackbar::actionLabel() const
{
    return m_action->isVisible() ? m_action->text() : QString();
}

void Snackbar::triggerAction()
{
    // Hide first: the action may well show the next message.
    auto run = std::move(m_run);
    m_run = nullptr;
    dismiss();
    if (run)
        run();
}

QColor Snackbar::background(Kind kind)
{
    switch (kind) {
    case Kind::Error:
        return QColor::fromRgb(Theme::errorRed);
    case Kind::Success:
        return QColor::fromRgb(Theme::successGreen);
    case Kind::Progress:
    case Kind::Notice:
        return QColor::fromRgb(Theme::progressBlue);
    case Kind::Warning:
        return QColor::fromRgb(Theme::warningAmber);
    case Kind::Info:
        break;
    }
    return Theme::scheme().inverseSurface;
}

QColor Snackbar::foreground(Kind kind)
{
    // Amber is too light for white text.
    return kind == Kind::Warning ? QColor(0x21, 0x21, 0x21) : QColor(Qt::white);
}

Snackbar *Snackbar::of(const QWidget *context)
{
    Navigator *navigator = Navigator::of(context);
    return navigator ? navigator->snackbar() : nullptr;
}

void Snackbar::showError(const QWidget *context, const QString &text,
                         std::chrono::milliseconds duration)
{
    if (Snackbar *bar = of(context))
        bar->showMessage(text, Kind::Error, duration);
}

void Snackbar::showSuccess(const QWidget *context, const QString &text,
                           std::chrono::milliseconds duration)
{
    if (Snackbar *bar = of(context))
        bar->showMessage(text, Kind::Success, duration);
}

void Snackbar::showProgress(const QWidget *context, const QString &text,
                            std::chrono::milliseconds duration)
{
    if (Snackbar *bar = of(context))
        bar->showMessage(text, Kind::Progress, duration);
}

void Snackbar::showWarning(const QWidget *context, const QString &text,
                           std::chrono::milliseconds duration)
{
    if (Snackbar *bar = of(context))
        bar->showMessage(text, Kind::Warning, duration);
}

void Snackbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A soft shadow under the floating bar, then the bar.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 0), 6, 6);
    painter.setBrush(background(m_kind));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 6, 6);
}

bool Snackbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        reposition();
    return QWidget::eventFilter(watched, event);
}

void Snackbar::reposition()
{
    const QWidget *area = parentWidget();
    const int width = std::max(0, std::min(area->width() - 2 * kSnackbarMargin, kSnackbarMaxWidth));
    layout()->activate();
    const int height = std::max(48, layout()->hasHeightForWidth() ? layout()->heightForWidth(width)
                                                                  : sizeHint().height());
    setGeometry((area->width() - width) / 2, area->height() - kSnackbarMargin - height, width,
                height);
}
