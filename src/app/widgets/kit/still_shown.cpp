#include "widgets/kit/still_shown.h"

#include <QVariant>

namespace {
constexpr const char *kStillShownClosedProperty = "kalvoroClosed";
}

void StillShown::markClosed(QWidget *widget)
{
    if (widget)
        widget->setProperty(kStillShownClosedProperty, true);
}

bool StillShown::isClosed(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(kStillShownClosedProperty).toBool())
            return true;
    }
    return false;
}
