#pragma once

#include "widgets/kit/color_scheme.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QAbstractButton;
class QLabel;

// The app's look: Fusion with a light palette derived from the seed colour, Roboto, the
// Material Design icon font, and the fixed colours of notices. apply() runs once at start-up
// (and in the gallery and widget tests); custom widgets read their colours from here.
class Theme
{
public:
    static constexpr QRgb seedColor = 0xFF4A90D9;
    // The association's accent: app bars, dialog headers, primary buttons, selected tabs.
    static constexpr QRgb accentBlue = 0xFF4A90D9;
    // Notices: red for errors, green for saved changes, blue for progress, amber for limits.
    static constexpr QRgb errorRed = 0xFFE53935;
    static constexpr QRgb successGreen = 0xFF43A047;
    static constexpr QRgb progressBlue = 0xFF1976D2;
    static constexpr QRgb warningAmber = 0xFFFFA000;
    static constexpr const char *fontFamily = "Roboto";
    // Body text: 14 logical pixels.
    static constexpr qreal bodyPointSize = 10.5;

    enum class ButtonRole { Filled, Tonal, Outlined, Text };

    // Sets the style, palette and font of the running application. Safe to call again.
    static void apply();

    static const ColorScheme &scheme();
    static QPalette palette();
    // Roboto at a size relative to body text (1.0 = 14 px) and a weight.
    static QFont font(qreal scale = 1.0, QFont::Weight weight = QFont::Normal);

    // Sets a label's text in italics where the italic face has every letter of it, upright
    // otherwise: no font here has Arabic italics, and the fallback would draw empty boxes
    // (upright text falls back to a face that has the letters).
    static void setItalicText(QLabel *label, const QString &text);

    // Gives a push button one of the Material button looks (filled = the accent blue).
    static void styleButton(QAbstractButton *button, ButtonRole role);
};
