#pragma once

#include <QColor>
#include <QLabel>

// A label on a rounded coloured ground (a numbered circle, a small tag), painted directly
// rather than through a style sheet, so many of them cost no style polish. The text keeps the
// label's own font, alignment and contents margins (the padding); colours come from setColors.
class RoundedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit RoundedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setColors(const QColor &background, const QColor &foreground);
    void setRadius(qreal radius);
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    qreal m_radius = 4.0;
};
