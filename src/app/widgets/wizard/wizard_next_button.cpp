#include "widgets/wizard/wizard_next_button.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int nextButtonHeight = 48;
constexpr int nextButtonIcon = 20;
constexpr int nextButtonPadding = 22;
constexpr int nextButtonGap = 8;
} // namespace

WizardNextButton::WizardNextButton(QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::font(15.0 / 14.0, QFont::Bold));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_spinner = new ProgressRing(nextButtonIcon, this);
    m_spinner->setColor(QColor::fromRgb(textColor));
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
}

void WizardNextButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    m_spinner->setVisible(busy);
    m_spinner->setGeometry(iconRect());
    update();
}

QSize WizardNextButton::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(this->text());
    return {nextButtonPadding + text + nextButtonGap + nextButtonIcon + nextButtonPadding,
            nextButtonHeight};
}

QRect WizardNextButton::iconRect() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int contentWidth = textWidth + nextButtonGap + nextButtonIcon;
    const int left = (width() - contentWidth) / 2 + textWidth + nextButtonGap;
    QRect icon(left, (height() - nextButtonIcon) / 2, nextButtonIcon, nextButtonIcon);
    if (layoutDirection() == Qt::RightToLeft)
        icon.moveLeft(width() - icon.right() - 1);
    return icon;
}

void WizardNextButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    m_spinner->setGeometry(iconRect());
}

void WizardNextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(body, body.height() / 2, body.height() / 2);
    const bool active = isEnabled();
    QColor fill = Qt::white;
    if (!active)
        fill.setAlphaF(0.45);
    else if (isDown())
        fill = QColor(0xE3, 0xF2, 0xFD);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgb(0xFF90CAF9), 2));
        painter.drawPath(shape);
    }
    QColor ink = QColor::fromRgb(textColor);
    if (!active)
        ink.setAlphaF(0.6);
    const QRect icon = iconRect();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    QRect label(0, 0, textWidth, height());
    if (layoutDirection() == Qt::RightToLeft)
        label.moveLeft(icon.right() + 1 + nextButtonGap);
    else
        label.moveRight(icon.left() - nextButtonGap - 1);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(label, Qt::AlignCenter, text());
    if (!m_busy)
        MaterialIcons::paint(painter, icon, QStringLiteral("arrow_forward"), ink,
                             layoutDirection() == Qt::RightToLeft);
}
