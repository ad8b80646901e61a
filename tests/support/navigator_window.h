#pragma once

#include <QSize>

class Navigator;
class QWidget;

// The host most page and dialog tests need: a navigator filling a window of the given size, as
// the app's root holds one, optionally with a first page (pushed before the window is shown).
// Shows the window, which owns the navigator.
Navigator *showNavigator(QWidget &window, QSize size, QWidget *firstPage = nullptr);
