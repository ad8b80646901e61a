#include "widgets/onboarding/language_card_flag.h"

#include "widgets/onboarding/flag_image_cache.h"
#include "widgets/onboarding/language_card.h"

#include <QWidget>

LanguageCardFlag::LanguageCardFlag(const QWidget *card, const QString &asset,
                                   const QString &accessibleName)
    : m_card(card)
    , m_asset(asset)
    , m_accessibleName(accessibleName)
{}

QPixmap LanguageCardFlag::pixmap() const
{
    if (m_pixmap.isNull()) {
        const qreal ratio = m_card->devicePixelRatioF();
        const QImage drawnAhead = FlagImageCache::take(m_asset, LanguageCard::flagSize, ratio);
        m_pixmap = drawnAhead.isNull()
                       ? LanguageCard::flagPixmap(m_asset, LanguageCard::flagSize, ratio)
                       : QPixmap::fromImage(drawnAhead);
    }
    return m_pixmap;
}
