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

protected:
    void paintEvent(QPaintEvent *event) override;
};
