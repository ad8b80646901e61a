#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

class QWidget;

// Measures every text the window shows against the pixels under it. The window is rendered
// once more with its texts left out (every text a widget, a delegate or a style draws, pills
// and painted labels included); for each text drawn, its ink (the pen, or where something lies
// over the text, the pixels as shown) is compared with that background, in WCAG's contrast
// ratio. Texts nobody sees (scrolled away, under another widget), texts of disabled controls
// and texts under the dimming layer of an open dialog are left out; icons drawn from the icon
// font and colour emoji are not text.
class GalleryContrast
{
public:
    // Below this a text is drawn on its own colour: the entry fails.
    static constexpr double failBelow = 1.5;

    struct Finding
    {
        QString text;
        QString widget;
        QColor ink;
        QColor ground;
        double ratio = 0.0;
        // 4.5, or 3 for large (24 px and more) or bold text.
        double wanted = 4.5;
        bool failed() const { return ratio < failBelow; }
    };

    // `shown` is the window as captured. The findings are the texts below what they want,
    // each once, lowest ratio first.
    static std::vector<Finding> check(QWidget *window, const QImage &shown);

    static double ratio(const QColor &a, const QColor &b);
};
