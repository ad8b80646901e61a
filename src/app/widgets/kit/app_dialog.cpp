#include "widgets/kit/app_dialog.h"

#include "widgets/kit/navigator.h"
#include "widgets/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

AppDialog::AppDialog(QWidget *parent)
    : QDialog(parent)
{
    // Never a window of its own: the dialog stays inside the main window, which the host keeps
    // out of screen captures.
    setWindowFlags(Qt::Widget);
    setContentsMargins(24, 24, 24, 24);
}

Navigator *AppDialog::navigator() const
{
    return Navigator::of(this);
}

void AppDialog::setPlacement(DialogPlacement placement, bool edgeToEdge)
{
    m_placement = placement;
    m_edgeToEdge = edgeToEdge;
    update();
}

void AppDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = cornerRadius();
    QPainterPath path;
    const QRectF r = rect();
    if (m_placement == DialogPlacement::BottomSheet) {
        // Rounded only along the top edge; the bottom runs into the window's edge.
        path.addRoundedRect(r.adjusted(0, 0, 0, radius), radius, radius);
    } else {
        path.addRoundedRect(r, radius, radius);
    }
    painter.fillPath(path, Theme::scheme().surfaceContainerHigh);
}
