#pragma once

#include "utils/exported.h"

#include <QFont>

// The font for languages' own names: the app's font, and for the letters it lacks the app's own
// small font of those names (resources/fonts, tools/native-names-font) ahead of the system's
// fonts. The Arabic name alone would otherwise have the system's fall-back font (a 700 KB
// DejaVu Sans Bold here) found, loaded and shaped with for seven letters.
class NativeNamesFont
{
public:
    static constexpr const char *family = "KALVORO Native Names";

    // Makes the names' font known to Qt, once, from any thread: the start-up warm-up does it
    // beside the GUI thread, which then finds it done (or waits for it) when the first page asks.
    KALVORO_EXPORT static bool ensureRegistered();
    // `base` with the names' font after its own family.
    static QFont applied(const QFont &base);
};
