/*
 * Checks that flag images prepared ahead match what a language card would draw, and that each can
 * be taken just once. The cache is static, so the fixture clears it after each test.
 */
#include "services/app_language.h"
#include "widgets/flag_image_cache.h"
#include "widgets/language_card.h"

#include <gtest/gtest.h>

class FlagImageCacheTest : public ::testing::Test
{
protected:
    void TearDown() override { FlagImageCache::clear(); }
};

TEST_F(FlagImageCacheTest, PrefetchedFlagsAreTheImagesTheCardsWouldDrawAndAreHandedOutOnce)
{
    FlagImageCache::prefetch(LanguageCard::flagSize, 1.0);
    for (const AppLanguage &language : AppLanguage::all()) {
        const QImage taken =
            FlagImageCache::take(language.flagAsset(), LanguageCard::flagSize, 1.0);
        ASSERT_FALSE(taken.isNull()) << language.code().toStdString();
        EXPECT_EQ(taken, LanguageCard::flagImage(language.flagAsset(), LanguageCard::flagSize, 1.0))
            << language.code().toStdString();
        // The first take() removed the image, so a second card asking for it gets a null image.
        EXPECT_TRUE(
            FlagImageCache::take(language.flagAsset(), LanguageCard::flagSize, 1.0).isNull());
    }
}

TEST_F(FlagImageCacheTest, AnotherSizeOrPixelRatioOrAClearedCacheGivesNothingAndCardsDrawTheirOwn)
{
    const QString german = AppLanguage::find(QStringLiteral("de"))->flagAsset();
    const QString french = AppLanguage::find(QStringLiteral("fr"))->flagAsset();
    FlagImageCache::prefetch(LanguageCard::flagSize, 2.0);
    EXPECT_TRUE(FlagImageCache::take(german, LanguageCard::flagSize, 1.0).isNull());
    EXPECT_TRUE(FlagImageCache::take(german, QSize(24, 18), 2.0).isNull());
    // The size is in device pixels: 96 by 72 at ratio 2.0 means a flag of 48 by 36.
    EXPECT_EQ(FlagImageCache::take(german, LanguageCard::flagSize, 2.0).size(), QSize(96, 72));

    // The French flag is used from here because the German one has been taken already and would be
    // missing even without clear().
    FlagImageCache::clear();
    EXPECT_TRUE(FlagImageCache::take(french, LanguageCard::flagSize, 2.0).isNull());
    // Nothing prefetched for the card's ratio: it draws its flag itself.
    LanguageCard card(*AppLanguage::find(QStringLiteral("fr")));
    EXPECT_FALSE(card.flagLabel()->pixmap().isNull());
}
