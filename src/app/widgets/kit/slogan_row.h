#pragma once

#include <QWidget>

class FlowLayout;
class QLabel;

// The association's three-word slogan, "INTEGRATION • CHANCEN • DIVERSITY", each word in its
// own colour, as a centred row that wraps between its items when narrow. The same in every
// language; in a right-to-left layout the items follow the reading direction.
class SloganRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb integrationColor = 0xFF4FC3F7;
    static constexpr QRgb chancenColor = 0xFFFFB74D;
    static constexpr QRgb diversityColor = 0xFF81C784;

    // Font size in logical pixels.
    explicit SloganRow(qreal fontSize, QWidget *parent = nullptr);

    void setFontSize(qreal fontSize);
    qreal fontSize() const { return m_fontSize; }
    // The five items in their logical order (words and dots).
    QList<QLabel *> items() const { return m_items; }
    FlowLayout *flow() const { return m_flow; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void applyFonts();

    qreal m_fontSize;
    FlowLayout *m_flow = nullptr;
    QList<QLabel *> m_items;
};
