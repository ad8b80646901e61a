#pragma once

#include <QScrollArea>

// A vertical scroll area on the brand gradient: transparent, no frame, no horizontal scrolling,
// with a slim light scroll bar that reads on the dark blue.
class BrandScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit BrandScrollArea(QWidget *parent = nullptr);
};
