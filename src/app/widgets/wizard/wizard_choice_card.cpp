#include "widgets/wizard/wizard_choice_card.h"

#include "widgets/kit/accessible_control.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal choiceCardLockedOpacity = 0.55;

QLabel *choiceCardLabel(const QFont &font)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A button's children take its foreground role (button text) unless they name their own.
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

WizardChoiceCard::WizardChoiceCard(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    AccessibleControl::mark(this, AccessibleControl::Kind::RadioButton);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    m_mark = new QLabel();
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mark->setFixedSize(24, 24);
    row->addWidget(m_mark, 0, Qt::AlignTop);
    m_icon = new QLabel();
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setFixedSize(28, 28);
    m_icon->hide();
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto *titleLine = new QHBoxLayout();
    titleLine->setSpacing(8);
    m_title = choiceCardLabel(Theme::font(15.0 / 14.0));
    titleLine->addWidget(m_title, 1);
    m_badge = new Pill();
    m_badge->setColors(QColor::fromRgba(Theme::onBrandPanelStrong), Qt::white);
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->hide();
    titleLine->addWidget(m_badge, 0, Qt::AlignTop);
    texts->addLayout(titleLine);
    m_body = choiceCardLabel(Theme::font(13.0 / 14.0));
    m_body->hide();
    texts->addWidget(m_body);
    row->addLayout(texts, 1);
    refresh();
}

void WizardChoiceCard::setIconName(const QString &name, const QColor &color)
{
    m_iconName = name;
    m_iconColor = color;
    refresh();
}

void WizardChoiceCard::setTitle(const QString &title)
{
    m_title->setText(title);
    setText(title);
    setAccessibleName(title);
    updateGeometry();
}

QString WizardChoiceCard::title() const
{
    return m_title->text();
}

void WizardChoiceCard::setBody(const QString &body)
{
    m_body->setText(body);
    m_body->setVisible(!body.isEmpty());
    setAccessibleDescription(body);
    updateGeometry();
}

QString WizardChoiceCard::body() const
{
    return m_body->text();
}

void WizardChoiceCard::setSelected(bool selected)
{
    setChecked(selected);
    refresh();
}

void WizardChoiceCard::setLocked(bool locked, const QString &badge)
{
    m_locked = locked;
    m_badge->setText(badge);
    m_badge->setVisible(locked && !badge.isEmpty());
    setEnabled(!locked);
    if (locked) {
        auto *dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(choiceCardLockedOpacity);
        setGraphicsEffect(dim);
    } else {
        setGraphicsEffect(nullptr);
    }
    refresh();
}

QString WizardChoiceCard::badgeText() const
{
    return m_badge->text();
}

void WizardChoiceCard::refresh()
{
    QString mark = QStringLiteral("radio_button_unchecked");
    if (m_locked)
        mark = QStringLiteral("lock");
    else if (isChecked())
        mark = QStringLiteral("radio_button_checked");
    const qreal ratio = devicePixelRatioF();
    m_mark->setPixmap(MaterialIcons::pixmap(mark, Qt::white, 24, ratio));
    if (!m_iconName.isEmpty()) {
        m_icon->setPixmap(MaterialIcons::pixmap(m_iconName, m_iconColor, 28, ratio));
        m_icon->show();
    } else {
        m_icon->hide();
    }
    QFont titleFont = m_title->font();
    titleFont.setWeight(isChecked() ? QFont::Bold : QFont::DemiBold);
    m_title->setFont(titleFont);
    update();
}

QSize WizardChoiceCard::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(240, 56);
}

int WizardChoiceCard::heightForWidth(int width) const
{
    return layout() ? layout()->heightForWidth(width) : -1;
}

bool WizardChoiceCard::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        refresh();
    return QAbstractButton::event(event);
}

void WizardChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked() && !m_locked;
    const qreal border = chosen ? 2.0 : 1.0;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    painter.fillPath(shape, QColor::fromRgba(chosen || isDown() ? Theme::onBrandPanelStrong
                                                                : Theme::onBrandPanel));
    QColor line(255, 255, 255, chosen ? 230 : 90);
    if (hasFocus())
        line = Qt::white;
    painter.setPen(QPen(line, hasFocus() ? std::max(border, 2.0) : border));
    painter.drawPath(shape);
}
