#pragma once

#include <QWidget>

class QLabel;
class SloganRow;

// The association's brand block: its name, the three-word slogan and the support line,
// centred one below the other. Every text is fixed and the same in all languages; the texts
// are light, so the hosting page gives it a dark background. It takes only the height its
// lines need.
class KalvoroHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *nameText = "KALVORO e.V";
    static constexpr const char *supportText = "Zevro° SUPPORT";
    static constexpr QRgb supportColor = 0xFF4FC3F7;

    explicit KalvoroHeader(QWidget *parent = nullptr);

    QLabel *nameLabel() const { return m_name; }
    SloganRow *slogan() const { return m_slogan; }
    QLabel *supportLabel() const { return m_support; }

private:
    QLabel *m_name = nullptr;
    SloganRow *m_slogan = nullptr;
    QLabel *m_support = nullptr;
};
