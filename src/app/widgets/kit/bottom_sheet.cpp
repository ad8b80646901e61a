#include "widgets/kit/bottom_sheet.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

BottomSheet::BottomSheet(QWidget *parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("BottomSheet"));
    // Room above the content for the drag handle.
    setContentsMargins(0, 28, 0, 16);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    followHost();
}

DialogOptions BottomSheet::options()
{
    DialogOptions options;
    options.dismissible = true;
    options.placement = DialogPlacement::BottomSheet;
    return options;
}

bool BottomSheet::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        followHost();
    return AppDialog::event(event);
}

void BottomSheet::followHost()
{
    if (m_host == parentWidget())
        return;
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = parentWidget();
    if (m_host)
        m_host->installEventFilter(this);
    limitHeight();
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Runs before the host places the sheet for its new size.
    if (watched == m_host && event->type() == QEvent::Resize)
        limitHeight();
    return AppDialog::eventFilter(watched, event);
}

void BottomSheet::limitHeight()
{
    if (!m_host)
        return;
    setMaximumHeight(std::max(1, int(m_host->height() * maxHeightShare)));
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = cornerRadius();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
    painter.fillPath(path, Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xBD, 0xBD, 0xBD));
    painter.drawRoundedRect(QRectF(width() / 2.0 - 20, 10, 40, 4), 2, 2);
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragStart = event->globalPosition();
    }
    AppDialog::mousePressEvent(event);
}

void BottomSheet::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && event->globalPosition().y() - m_dragStart.y() > dragToClose) {
        m_dragging = false;
        reject();
        return;
    }
    AppDialog::mouseMoveEvent(event);
}

void BottomSheet::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    AppDialog::mouseReleaseEvent(event);
}
