#pragma once

#include <QScrollArea>

// A vertical scroll area on the brand gradient: transparent, no frame, no horizontal scrolling,
// with a slim light scroll bar that reads on the dark blue. It takes no keyboard focus of its
// own: Tab goes straight to the first control of the page, which the area scrolls into view.
class BrandScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit BrandScrollArea(QWidget *parent = nullptr);

    // Puts the page's column into the area, the gradient showing through it. (QScrollArea
    // fills the background of the widget it is given; turning that off before would not hold.)
    void setSheet(QWidget *sheet);
};
