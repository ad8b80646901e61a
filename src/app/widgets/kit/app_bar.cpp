#include "widgets/kit/app_bar.h"

#include "widgets/kit/app_dialog.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {
constexpr int kAppBarHeight = 56;
constexpr int kAppBarPadding = 4;
} // namespace

AppBar::AppBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_background(QColor::fromRgb(Theme::accentBlue))
    , m_foreground(Qt::white)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_leading = new QWidget(this);
    m_leadingLayout = new QHBoxLayout(m_leading);
    m_leadingLayout->setContentsMargins(0, 0, 0, 0);
    m_leadingLayout->setSpacing(0);
    m_trailing = new QWidget(this);
    m_trailingLayout = new QHBoxLayout(m_trailing);
    m_trailingLayout->setContentsMargins(0, 0, 0, 0);
    m_trailingLayout->setSpacing(0);
    m_title = new ElidedLabel(title, this);
    m_title->setMaxLines(1);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setFont(Theme::font(22.0 / 14.0));
    setColors(m_background, m_foreground);
}

void AppBar::setTitle(const QString &title)
{
    m_title->setText(title);
    arrange();
}

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::setTitleFont(const QFont &font)
{
    m_title->setFont(font);
    arrange();
}

QToolButton *AppBar::showBackButton(const QString &tooltip)
{
    if (!m_back) {
        m_back = MaterialIcons::toolButton(QStringLiteral("arrow_back"), tooltip, m_foreground,
                                           m_leading);
        m_back->setFixedSize(48, 48);
        m_leadingLayout->insertWidget(0, m_back);
        connect(m_back, &QToolButton::clicked, this, [this] {
            Q_EMIT backRequested();
            if (Navigator *navigator = Navigator::of(this))
                navigator->maybePop();
        });
        refreshIcons();
    } else {
        MaterialIcons::setToolTip(m_back, tooltip);
    }
    m_back->show();
    arrange();
    return m_back;
}

QToolButton *AppBar::addAction(const QString &iconName, const QString &tooltip)
{
    auto *button = MaterialIcons::toolButton(iconName, tooltip, m_foreground, m_trailing);
    button->setFixedSize(48, 48);
    m_iconButtons.append({button, iconName});
    m_trailingLayout->addWidget(button);
    arrange();
    return button;
}

void AppBar::addLeading(QWidget *widget)
{
    m_leadingLayout->addWidget(widget);
    arrange();
}

void AppBar::addTrailing(QWidget *widget)
{
    m_trailingLayout->addWidget(widget);
    arrange();
}

void AppBar::setColors(const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, foreground);
    p.setColor(QPalette::ButtonText, foreground);
    setPalette(p);
    refreshIcons();
    update();
}

void AppBar::setBackgroundDecoration(Decoration decoration)
{
    m_decoration = std::move(decoration);
    update();
}

void AppBar::refreshIcons()
{
    // Icons are drawn in the bar's colour; the back arrow follows the reading direction.
    if (m_back)
        m_back->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), m_foreground, 24,
                                            layoutDirection() == Qt::RightToLeft));
    for (const auto &[button, name] : std::as_const(m_iconButtons))
        button->setIcon(MaterialIcons::icon(name, m_foreground, 24));
}

QSize AppBar::sizeHint() const
{
    return QSize(m_leading->sizeHint().width() + m_title->sizeHint().width()
                     + m_trailing->sizeHint().width() + 4 * kAppBarPadding,
                 kAppBarHeight);
}

QSize AppBar::minimumSizeHint() const
{
    return QSize(0, kAppBarHeight);
}

void AppBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // As the header of a dialog it follows the dialog's rounded top corners.
    const auto *dialog = qobject_cast<const AppDialog *>(parentWidget());
    const qreal radius = dialog && y() == 0 ? dialog->cornerRadius() : 0.0;
    if (radius <= 0.0) {
        painter.fillRect(rect(), m_background);
        if (m_decoration)
            m_decoration(painter, QSizeF(size()));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
    painter.fillPath(path.intersected([this] {
        QPainterPath bounds;
        bounds.addRect(rect());
        return bounds;
    }()),
                     m_background);
}

void AppBar::resizeEvent(QResizeEvent *)
{
    arrange();
}

bool AppBar::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        refreshIcons();
        arrange();
    } else if (event->type() == QEvent::LayoutRequest) {
        arrange();
    }
    return QWidget::event(event);
}

void AppBar::arrange()
{
    // The title is centred on the bar, not on the space between the two sides: both sides
    // reserve the width of the wider one.
    const QSize leading = m_leading->sizeHint();
    const QSize trailing = m_trailing->sizeHint();
    const int side = std::max(leading.width(), trailing.width());
    const int h = height();
    const QRect r = rect();
    m_leading->setGeometry(QStyle::visualRect(
        layoutDirection(), r,
        QRect(kAppBarPadding, (h - leading.height()) / 2, leading.width(), leading.height())));
    m_trailing->setGeometry(QStyle::visualRect(layoutDirection(), r,
                                               QRect(width() - kAppBarPadding - trailing.width(),
                                                     (h - trailing.height()) / 2, trailing.width(),
                                                     trailing.height())));
    const int inset = kAppBarPadding + side + (side > 0 ? 4 : 12);
    const int titleWidth = std::max(0, width() - 2 * inset);
    const int titleHeight = m_title->heightForWidth(titleWidth);
    m_title->setGeometry(inset, (h - titleHeight) / 2, titleWidth, titleHeight);
}
