#pragma once

class QWidget;

// The three bands of the window's logical width that views scale by: below 360, 360 to 399,
// 400 and more. Each view picks its own factors per band.
enum class WidthBand { Narrow, Medium, Wide };

class WidthBands
{
public:
    static WidthBand of(int logicalWidth)
    {
        if (logicalWidth < 360)
            return WidthBand::Narrow;
        if (logicalWidth < 400)
            return WidthBand::Medium;
        return WidthBand::Wide;
    }
    // The band of the window that holds `widget`.
    static WidthBand of(const QWidget *widget);

    template <typename T> static T pick(WidthBand band, T narrow, T medium, T wide)
    {
        switch (band) {
        case WidthBand::Narrow:
            return narrow;
        case WidthBand::Medium:
            return medium;
        case WidthBand::Wide:
            break;
        }
        return wide;
    }
};
