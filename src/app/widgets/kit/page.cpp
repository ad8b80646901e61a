#include "widgets/kit/page.h"

#include "widgets/kit/navigator.h"

Page::Page(QWidget *parent)
    : QWidget(parent)
{
    // Pages are opaque: a page pushed above open dialogs hides them.
    setAutoFillBackground(true);
}

Navigator *Page::navigator() const
{
    return Navigator::of(this);
}
