#pragma once

#include <QSizeF>

class QPainter;

// Paints the Easter meadow of the seasonal background: sky, clouds, hills with grass, eggs,
// flowers, bunnies, butterflies and chicks, faint enough that content over it stays readable.
// Every paint re-seeds its generator, so the same size and brightness give the same picture.
class EasterBackgroundPainter
{
public:
    explicit EasterBackgroundPainter(bool dark)
        : m_dark(dark)
    {}

    bool dark() const { return m_dark; }
    void paint(QPainter &painter, const QSizeF &size) const;
    // A new painter needs a repaint only when the brightness changed.
    bool shouldRepaint(const EasterBackgroundPainter &previous) const
    {
        return previous.m_dark != m_dark;
    }

private:
    bool m_dark;
};
