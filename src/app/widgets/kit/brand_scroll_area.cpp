#include "widgets/kit/brand_scroll_area.h"

#include "widgets/kit/app_style.h"

#include <QScrollBar>

BrandScrollArea::BrandScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A slim translucent handle drawn by the app's style, without a style sheet: a sheet on
    // the bar alone would still bring in Qt's style-sheet machinery at the first page. The
    // area itself paints nothing: no frame, and a viewport that does not fill its background.
    verticalScrollBar()->setProperty(AppStyle::slimScrollBarProperty, true);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void BrandScrollArea::setSheet(QWidget *sheet)
{
    setWidget(sheet);
    sheet->setAutoFillBackground(false);
}
