#include "widgets/kit/brand_scroll_area.h"

#include <QScrollBar>

BrandScrollArea::BrandScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sheet is the scroll bar's own: on the scroll area it would reach every widget the
    // area holds, and each of them would be styled through it (dozens of cards on the language
    // page, restyled whenever they move). The area itself paints nothing: no frame, and a
    // viewport that does not fill its background.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 90);"
        " border-radius: 2px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void BrandScrollArea::setSheet(QWidget *sheet)
{
    setWidget(sheet);
    sheet->setAutoFillBackground(false);
}
