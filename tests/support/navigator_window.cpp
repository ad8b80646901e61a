#include "support/navigator_window.h"

#include "widgets/kit/navigator.h"

Navigator *showNavigator(QWidget &window, QSize size, QWidget *firstPage)
{
    auto *navigator = new Navigator(&window);
    window.resize(size);
    navigator->resize(size);
    if (firstPage)
        navigator->push(firstPage);
    window.show();
    return navigator;
}
