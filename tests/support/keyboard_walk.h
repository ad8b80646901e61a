#pragma once

#include <QList>

class QWidget;

// A keyboard user's walk through a window: the controls Tab reaches, in order, and how clearly
// each shows that it has the focus.
namespace KeyboardWalk {

// Makes the window the active one, as the desktop does when it is shown.
bool activate(QWidget *window);

// Presses Tab from the current focus (or from the window) until a control comes round again;
// the controls in the order Tab reached them. At most `limit` presses.
QList<QWidget *> tabChain(QWidget *window, int limit = 80);

// Renders the window with `control` focused (as Tab leaves it) and with the focus taken away,
// and counts the pixels where the two differ by at least 3:1 in contrast. A mark as clear as a
// one-pixel outline all around the control has as many as the control's perimeter (its
// `perimeter()`). The control has the focus again afterwards.
int markPixels(QWidget *window, QWidget *control);
int perimeter(const QWidget *control);

} // namespace KeyboardWalk
