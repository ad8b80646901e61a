#include "widgets/kit/tonal_palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPaletteWhiteX = 0.95047;
constexpr double kPaletteWhiteY = 1.0;
constexpr double kPaletteWhiteZ = 1.08883;
constexpr double kPaletteDegrees = 180.0 / 3.14159265358979323846;

double paletteLinearize(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double paletteDelinearize(double channel)
{
    return channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1.0 / 2.4) - 0.055;
}

double paletteLabF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double paletteLabFInverse(double f)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    const double cube = f * f * f;
    return cube > e ? cube : (116.0 * f - 16.0) / k;
}

// Linear sRGB of an LCh colour; channels may lie outside 0..1 when sRGB cannot show it.
std::array<double, 3> paletteLchToLinear(double lightness, double chroma, double hue)
{
    const double a = chroma * std::cos(hue / kPaletteDegrees);
    const double b = chroma * std::sin(hue / kPaletteDegrees);
    const double fy = (lightness + 16.0) / 116.0;
    const double x = kPaletteWhiteX * paletteLabFInverse(fy + a / 500.0);
    const double y = kPaletteWhiteY * paletteLabFInverse(fy);
    const double z = kPaletteWhiteZ * paletteLabFInverse(fy - b / 200.0);
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
            -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool paletteInGamut(const std::array<double, 3> &rgb)
{
    constexpr double slack = 1e-4;
    return std::all_of(rgb.begin(), rgb.end(),
                       [](double c) { return c >= -slack && c <= 1.0 + slack; });
}

} // namespace

TonalPalette::TonalPalette(double hue, double chroma)
    : m_hue(hue)
    , m_chroma(chroma)
{}

TonalPalette TonalPalette::of(const QColor &color)
{
    double lightness = 0;
    double chroma = 0;
    double hue = 0;
    toLch(color, lightness, chroma, hue);
    return TonalPalette(hue, chroma);
}

TonalPalette TonalPalette::of(const QColor &color, double chroma)
{
    return TonalPalette(of(color).hue(), chroma);
}

QColor TonalPalette::tone(double tone) const
{
    if (tone <= 0.0)
        return QColor(0, 0, 0);
    if (tone >= 100.0)
        return QColor(255, 255, 255);
    // The most chroma up to the palette's own that sRGB can show at this lightness.
    double low = 0.0;
    double high = m_chroma;
    if (!paletteInGamut(paletteLchToLinear(tone, high, m_hue))) {
        for (int i = 0; i < 30; ++i) {
            const double mid = (low + high) / 2.0;
            if (paletteInGamut(paletteLchToLinear(tone, mid, m_hue)))
                low = mid;
            else
                high = mid;
        }
        high = low;
    }
    const auto linear = paletteLchToLinear(tone, high, m_hue);
    auto channel = [](double c) {
        return std::clamp(
            static_cast<int>(std::lround(paletteDelinearize(std::clamp(c, 0.0, 1.0)) * 255.0)), 0,
            255);
    };
    return QColor(channel(linear[0]), channel(linear[1]), channel(linear[2]));
}

void TonalPalette::toLch(const QColor &color, double &lightness, double &chroma, double &hue)
{
    const double r = paletteLinearize(color.redF());
    const double g = paletteLinearize(color.greenF());
    const double b = paletteLinearize(color.blueF());
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kPaletteWhiteX;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / kPaletteWhiteY;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kPaletteWhiteZ;
    const double fx = paletteLabF(x);
    const double fy = paletteLabF(y);
    const double fz = paletteLabF(z);
    lightness = 116.0 * fy - 16.0;
    const double a = 500.0 * (fx - fy);
    const double bb = 200.0 * (fy - fz);
    chroma = std::hypot(a, bb);
    hue = std::atan2(bb, a) * kPaletteDegrees;
    if (hue < 0)
        hue += 360.0;
}
