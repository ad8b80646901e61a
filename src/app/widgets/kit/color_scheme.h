#pragma once

#include <QColor>

// The colour roles of the light theme, each taken from a tonal palette of the seed colour:
// primary (the seed's hue), secondary (the same hue, muted), tertiary (hue turned by 60°),
// neutral surfaces and the error red.
struct ColorScheme
{
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;

    static ColorScheme light(const QColor &seed);
};
