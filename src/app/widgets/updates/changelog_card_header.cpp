#include "widgets/updates/changelog_card_header.h"

#include <QPainter>
#include <QPainterPath>

ChangelogCardHeader::ChangelogCardHeader(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // A button does not shrink below its size hint by default; this one wraps its texts.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChangelogCardHeader::paintEvent(QPaintEvent *)
{
    // Only a light tint for hover and keyboard focus; the card paints the rest.
    const int alpha = hasFocus() ? 30 : underMouse() ? 18 : 0;
    if (alpha == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, QColor(255, 255, 255, alpha));
}
