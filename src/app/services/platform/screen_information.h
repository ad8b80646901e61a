#pragma once

#include <QList>
#include <QSize>
#include <QString>

// The desktop's screens as they are now: their sizes, pixel ratios and refresh rates.
class ScreenInformation
{
public:
    static constexpr const char *kindName = "screen information";
    virtual ~ScreenInformation() = default;

    struct Screen
    {
        QString name;
        // In logical pixels.
        QSize size;
        // Device pixels per logical pixel.
        qreal devicePixelRatio = 1.0;
        // In hertz.
        qreal refreshRate = 0;
    };

    // The primary screen first; empty when there is no screen.
    virtual QList<Screen> screens() const = 0;
};
