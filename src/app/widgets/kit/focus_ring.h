#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Shows where the keyboard is: a ring around the control that has the focus, drawn above the
// window's content in two tones, a dark line inside a white one, so that it reads on the white
// pages and on the brand blues and greens alike. The ring shows while the keyboard is in use (a
// key was pressed since the last click) and always around text fields; a click hides it until
// the next key. It follows its control when the page scrolls, moves or resizes, and is clipped
// where a scroll area clips the control.
//
// The ring's shape follows the control's: round around icon buttons, a pill around the app's
// buttons, otherwise a rounded rectangle; a control can give its corner radius in the property
// `radiusProperty`.
class FocusRing : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *radiusProperty = "kalvoroFocusRingRadius";
    // Width of each of the two tones: the ring reaches twice this far outside the control.
    static constexpr int lineWidth = 2;
    static constexpr QRgb innerColor = 0xFF0B1F3F;
    static constexpr QRgb outerColor = 0xFFFFFFFF;

    // Watches the application's focus from now on (Theme::apply calls it; again is harmless).
    static void install();
    // The control the ring is around, or nullptr while none shows.
    static QWidget *shownAround();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FocusRing();
    static FocusRing *instance();

    void follow(QWidget *focused);
    void setKeyboardInUse(bool inUse);
    void place();
    void watchChain(QWidget *control);

    QPointer<QWidget> m_control;
    QPointer<QWidget> m_mark;
    QList<QPointer<QWidget>> m_watched;
    bool m_keyboard = false;
};
