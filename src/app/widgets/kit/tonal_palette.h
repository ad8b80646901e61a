#pragma once

#include <QColor>

// A run of colours of one hue and chroma that differ only in lightness ("tone", 0 = black,
// 100 = white), computed in CIE LCh. The colour scheme takes each of its roles from such a run,
// so the whole look follows one seed colour.
class TonalPalette
{
public:
    TonalPalette(double hue, double chroma);
    // The hue and chroma of a colour.
    static TonalPalette of(const QColor &color);
    // The same hue with another chroma.
    static TonalPalette of(const QColor &color, double chroma);

    // The colour of this hue at tone 0..100; the chroma is reduced where sRGB cannot show it.
    QColor tone(double tone) const;

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

    // L*, C* and h (degrees) of a colour.
    static void toLch(const QColor &color, double &lightness, double &chroma, double &hue);

private:
    double m_hue;
    double m_chroma;
};
