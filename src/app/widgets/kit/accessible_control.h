#pragma once

class QAbstractButton;
class QWidget;
class RoundedPanel;

// What screen readers hear of the app's own controls. A checkable button that stands for one
// choice of a group (a choice card, a filter chip, a tab of a tab row) is a radio button or a
// page tab, checked or not, and its action (press or toggle) clicks it, so it chooses exactly as
// the mouse does; Qt's own reading makes it a check box whose toggle only flips the mark beside
// the page's choice. A clickable panel is a button (or, marked, a choice) whose press clicks it.
class AccessibleControl
{
public:
    enum class Kind { Button, RadioButton, PageTab };

    // Makes the readings known to Qt (the application object does it at start; marking a control
    // does it too). The buttons Qt puts inside text fields are named after their action or,
    // without one, after the field.
    static void install();

    static void mark(QAbstractButton *button, Kind kind);
    // A panel is chosen when its page says so (setChosen); its action is its click.
    static void mark(RoundedPanel *panel, Kind kind);
    static void setChosen(QWidget *control, bool chosen);
    static bool isMarked(const QWidget *control);
};
