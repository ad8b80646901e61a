#pragma once

#include <QEasingCurve>
#include <QPointF>

#include <chrono>

class QAbstractAnimation;
class QWidget;

// Entrance effects on QPropertyAnimation: fade, slide and scale a widget without moving it in
// its layout (see MotionEffect). The widget takes its starting look at once, so it stays hidden
// during the delay. Animations that run together on one widget combine; the effect is removed
// when the last one ends. They take over the widget's graphics effect while they run.
// Animations::setEnabled(false) makes every helper jump to its end (gallery, tests).
class Animations
{
public:
    using Ms = std::chrono::milliseconds;

    static void setEnabled(bool enabled);
    static bool enabled();

    static QAbstractAnimation *fadeIn(QWidget *widget, Ms duration, Ms delay = Ms(0),
                                      QEasingCurve easing = QEasingCurve::Linear);
    // Ends fully transparent; the widget keeps its place in the layout.
    static QAbstractAnimation *fadeOut(QWidget *widget, Ms duration, Ms delay = Ms(0),
                                       QEasingCurve easing = QEasingCurve::Linear);
    // Slides into place from an offset in fractions of the widget's size ((-0.5, 0) = from
    // half its width towards the left). In a right-to-left layout the horizontal offset is
    // mirrored, so "from the start side" stays the start side.
    static QAbstractAnimation *slideIn(QWidget *widget, QPointF from, Ms duration, Ms delay = Ms(0),
                                       QEasingCurve easing = QEasingCurve::OutCubic);
    // Grows from a fraction of its size to full size.
    static QAbstractAnimation *scaleIn(QWidget *widget, qreal from, Ms duration, Ms delay = Ms(0),
                                       QEasingCurve easing = QEasingCurve::OutCubic);
};
