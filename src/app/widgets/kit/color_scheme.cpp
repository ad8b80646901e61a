#include "widgets/kit/color_scheme.h"

#include "widgets/kit/tonal_palette.h"

#include <algorithm>

ColorScheme ColorScheme::light(const QColor &seed)
{
    const TonalPalette seedTones = TonalPalette::of(seed);
    const double hue = seedTones.hue();
    // Chroma levels of the usual "tonal spot" scheme: a lively primary, quiet secondary and
    // neutrals, a tertiary accent on a neighbouring hue.
    const TonalPalette primary(hue, std::max(seedTones.chroma(), 48.0));
    const TonalPalette secondary(hue, 16.0);
    const TonalPalette tertiary(hue + 60.0, 24.0);
    const TonalPalette neutral(hue, 4.0);
    const TonalPalette neutralVariant(hue, 8.0);
    const TonalPalette errorTones(25.0, 84.0);

    ColorScheme s;
    s.primary = primary.tone(40);
    s.onPrimary = primary.tone(100);
    s.primaryContainer = primary.tone(90);
    s.onPrimaryContainer = primary.tone(10);
    s.secondary = secondary.tone(40);
    s.onSecondary = secondary.tone(100);
    s.secondaryContainer = secondary.tone(90);
    s.onSecondaryContainer = secondary.tone(10);
    s.tertiary = tertiary.tone(40);
    s.onTertiary = tertiary.tone(100);
    s.tertiaryContainer = tertiary.tone(90);
    s.onTertiaryContainer = tertiary.tone(10);
    s.error = errorTones.tone(40);
    s.onError = errorTones.tone(100);
    s.errorContainer = errorTones.tone(90);
    s.onErrorContainer = errorTones.tone(10);
    s.surface = neutral.tone(98);
    s.onSurface = neutral.tone(10);
    s.surfaceVariant = neutralVariant.tone(90);
    s.onSurfaceVariant = neutralVariant.tone(30);
    s.surfaceContainerLowest = neutral.tone(100);
    s.surfaceContainerLow = neutral.tone(96);
    s.surfaceContainer = neutral.tone(94);
    s.surfaceContainerHigh = neutral.tone(92);
    s.surfaceContainerHighest = neutral.tone(90);
    s.inverseSurface = neutral.tone(20);
    s.onInverseSurface = neutral.tone(95);
    s.inversePrimary = primary.tone(80);
    s.outline = neutralVariant.tone(50);
    s.outlineVariant = neutralVariant.tone(80);
    s.shadow = neutral.tone(0);
    s.scrim = neutral.tone(0);
    return s;
}
