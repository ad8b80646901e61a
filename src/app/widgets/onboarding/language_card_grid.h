#pragma once

#include <QList>
#include <QMargins>
#include <QWidget>

class LanguageCard;

// Lays the language cards out in a fixed number of equal columns, each card as high as its
// width asks for, and takes the height all rows need (it sits in a scroll area).
class LanguageCardGrid : public QWidget
{
    Q_OBJECT
public:
    explicit LanguageCardGrid(int columns, QWidget *parent = nullptr);

    void addCard(LanguageCard *card);
    const QList<LanguageCard *> &cards() const { return m_cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The grid keeps a phone-like column on wide windows, centred.
    static constexpr int maxContentWidth = 540;

    int contentWidth(int width) const;
    int cardWidth(int width) const;
    void arrange();

    int m_columns;
    int m_spacing = 12;
    QMargins m_margins{16, 4, 16, 16};
    QList<LanguageCard *> m_cards;
};
