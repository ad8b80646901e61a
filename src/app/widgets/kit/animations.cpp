#include "widgets/kit/animations.h"

#include "widgets/kit/motion_effect.h"

#include <QPauseAnimation>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QWidget>

namespace {

bool &animationsEnabledFlag()
{
    static bool enabled = true;
    return enabled;
}

MotionEffect *animationsMotionOf(QWidget *widget)
{
    if (auto *effect = qobject_cast<MotionEffect *>(widget->graphicsEffect()))
        return effect;
    auto *effect = new MotionEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

QAbstractAnimation *animationsRun(QWidget *widget, const char *property, const QVariant &from,
                                  const QVariant &to, std::chrono::milliseconds duration,
                                  std::chrono::milliseconds delay, const QEasingCurve &easing)
{
    MotionEffect *effect = animationsMotionOf(widget);
    auto *animation = new QPropertyAnimation(effect, property);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(Animations::enabled() ? int(duration.count()) : 0);
    animation->setEasingCurve(easing);
    effect->setProperty(property, Animations::enabled() ? from : to);

    auto *group = new QSequentialAnimationGroup(widget);
    if (Animations::enabled() && delay.count() > 0)
        group->addPause(int(delay.count()));
    group->addAnimation(animation);
    ++effect->running;
    QObject::connect(group, &QAbstractAnimation::finished, widget,
                     [widget, effect = QPointer<MotionEffect>(effect)] {
                         // The last animation to end takes an effect at rest away again: a widget
                         // drawn through an effect costs an off-screen pixmap on every paint.
                         if (effect && --effect->running == 0 && effect->isIdentity()
                             && widget->graphicsEffect() == effect)
                             widget->setGraphicsEffect(nullptr);
                     });
    group->start(QAbstractAnimation::DeleteWhenStopped);
    return group;
}

} // namespace

void Animations::setEnabled(bool enabled)
{
    animationsEnabledFlag() = enabled;
}

bool Animations::enabled()
{
    return animationsEnabledFlag();
}

QAbstractAnimation *Animations::fadeIn(QWidget *widget, Ms duration, Ms delay, QEasingCurve easing)
{
    return animationsRun(widget, "opacity", 0.0, 1.0, duration, delay, easing);
}

QAbstractAnimation *Animations::fadeOut(QWidget *widget, Ms duration, Ms delay, QEasingCurve easing)
{
    return animationsRun(widget, "opacity", 1.0, 0.0, duration, delay, easing);
}

QAbstractAnimation *Animations::slideIn(QWidget *widget, QPointF from, Ms duration, Ms delay,
                                        QEasingCurve easing)
{
    if (widget->layoutDirection() == Qt::RightToLeft)
        from.setX(-from.x());
    return animationsRun(widget, "shift", from, QPointF(0, 0), duration, delay, easing);
}

QAbstractAnimation *Animations::scaleIn(QWidget *widget, qreal from, Ms duration, Ms delay,
                                        QEasingCurve easing)
{
    return animationsRun(widget, "scale", from, 1.0, duration, delay, easing);
}
