#include "widgets/chat/add_reaction_button.h"

#include "widgets/kit/material_icons.h"

#include <QPainter>

AddReactionButton::AddReactionButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setToolTip(toolTipText());
    setAccessibleName(toolTipText());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QString AddReactionButton::toolTipText()
{
    return QStringLiteral("Stimmung wählen");
}

void AddReactionButton::paint(QPainter &painter, const QRectF &circle)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(circle.translated(0, 1));
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0xFF, 0xC1, 0x07), 1.5));
    painter.drawEllipse(circle);
    const qreal inset = circle.width() * 0.18;
    MaterialIcons::paint(painter, circle.adjusted(inset, inset, -inset, -inset),
                         QStringLiteral("mood"), QColor(0xB2, 0x6A, 0x00));
    painter.restore();
}

void AddReactionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(2, 1, diameter, diameter));
}
