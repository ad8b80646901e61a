#include "widgets/kit/width_band.h"

#include <QWidget>

WidthBand WidthBands::of(const QWidget *widget)
{
    // Logical pixels: Qt widget geometry is already independent of the screen's scale.
    return of(widget->window()->width());
}
