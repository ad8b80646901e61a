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
    // Secondary text on white and light grey (captions, hints, signatures, footers): grey 700,
    // readable at small sizes.
    static constexpr QRgb mutedText = 0xFF616161;
    // Cards and boxes on the brand's blue (and the status page's green) darken what lies under
    // them, so white text on them stays readable down to the gradient's lightest part; a chosen,
    // pressed or hovered one darkens more. Text on these pages is white throughout.
    static constexpr QRgb onBrandPanel = 0x2E000000;
    static constexpr QRgb onBrandPanelStrong = 0x52000000;
    // Warnings and errors in text on those pages.
    static constexpr QRgb onBrandError = 0xFFFFEBEE;
    static constexpr QRgb onBrandWarning = 0xFFFFE082;
    static constexpr const char *fontFamily = "Roboto";
    // Body text: 14 logical pixels.
    static constexpr qreal bodyPointSize = 10.5;

    enum class ButtonRole { Filled, Tonal, Outlined, Text };

    // Sets the style, palette and font of the running application. Safe to call again.
    static void apply();

    // Whether a font family of this name is installed (with any foundry). Unlike
    // QFontDatabase::hasFamily() it does not first pass the name through fontconfig's alias
    // rules, a substitution that costs more than the list of names at start.
    static bool isFamilyInstalled(const QString &family);

    static const ColorScheme &scheme();
    static QPalette palette();
    // Roboto at a size relative to body text (1.0 = 14 px) and a weight.
    static QFont font(qreal scale = 1.0, QFont::Weight weight = QFont::Normal);

    // Sets a label's text in italics where the italic face has every letter of it, upright
    // otherwise: no font here has Arabic italics, and the fallback would draw empty boxes
    // (upright text falls back to a face that has the letters).
    static void setItalicText(QLabel *label, const QString &text);

    // Short coloured texts on the brand's pages (an error under a field, a counter, a warning)
    // stand on a small dark chip, so their colour reads on the gradient's lightest part too
    // (hide the label while it has no text).
    static void setOnBrandChip(QLabel *label, const QColor &text);

    // Gives a push button one of the Material button looks (filled = the accent blue).
    static void styleButton(QAbstractButton *button, ButtonRole role);
};
