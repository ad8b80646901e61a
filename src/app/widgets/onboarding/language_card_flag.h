#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

// The flag a language card draws itself: no widget of its own. The image is fetched when first
// asked for (the card's first paint), not when the card is made, so the cards below the fold
// never take theirs; a change of screen drops it for the new pixel ratio.
class LanguageCardFlag
{
public:
    LanguageCardFlag(const QWidget *card, const QString &asset, const QString &accessibleName);

    // The flag's name for screen readers: the language's own name.
    QString accessibleName() const { return m_accessibleName; }
    // The flag at the card's size and pixel ratio.
    QPixmap pixmap() const;
    void forgetPixmap() { m_pixmap = QPixmap(); }

private:
    const QWidget *m_card;
    QString m_asset;
    QString m_accessibleName;
    mutable QPixmap m_pixmap;
};
