#pragma once

#include <QColor>
#include <QWidget>

// The association's brand background of the first pages (language choice, welcome, login): a
// vertical gradient from deep blue through blue to a lighter blue. Children are laid on top.
class BrandBackground : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb top = 0xFF0D47A1;
    static constexpr QRgb middle = 0xFF1565C0;
    static constexpr QRgb bottom = 0xFF1976D2;

    explicit BrandBackground(QWidget *parent = nullptr);

    // Other colours from top to bottom (a notice page in its case's colour); translucent ones
    // are laid over white.
    void setColors(const QColor &topColor, const QColor &middleColor, const QColor &bottomColor);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_top = QColor::fromRgb(top);
    QColor m_middle = QColor::fromRgb(middle);
    QColor m_bottom = QColor::fromRgb(bottom);
};
