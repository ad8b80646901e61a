#include "services/core/app_language.h"
#include "widgets/onboarding/flag_image_cache.h"
#include "widgets/onboarding/language_card.h"

#include <QLabel>

#include <gtest/gtest.h>

class FlagImageCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { FlagImageCache::reopenForTests(); }
    void TearDown() override { FlagImageCache::reopenForTests(); }
};

TEST_F(FlagImageCacheTest, FlagsDrawnAheadAreTheImagesTheCardsWouldDrawAndAreHandedOutOnce)
{
    FlagImageCache::drawAll(LanguageCard::flagSize, 1.0);
    for (const AppLanguage &language : AppLanguage::all()) {
        const QImage taken =
            FlagImageCache::take(language.flagAsset(), LanguageCard::flagSize, 1.0);
        ASSERT_FALSE(taken.isNull()) << language.code().toStdString();
        EXPECT_EQ(taken, LanguageCard::flagImage(language.flagAsset(), LanguageCard::flagSize, 1.0))
            << language.code().toStdString();
        EXPECT_TRUE(
            FlagImageCache::take(language.flagAsset(), LanguageCard::flagSize, 1.0).isNull());
    }
}

TEST_F(FlagImageCacheTest, AnotherSizeOrPixelRatioOrAClearedCacheGivesNothingAndCardsDrawTheirOwn)
{
    const QString german = AppLanguage::find(QStringLiteral("de"))->flagAsset();
    const QString french = AppLanguage::find(QStringLiteral("fr"))->flagAsset();
    FlagImageCache::drawAll(LanguageCard::flagSize, 2.0);
    EXPECT_TRUE(FlagImageCache::take(german, LanguageCard::flagSize, 1.0).isNull());
    EXPECT_TRUE(FlagImageCache::take(german, QSize(24, 18), 2.0).isNull());
    EXPECT_EQ(FlagImageCache::take(german, LanguageCard::flagSize, 2.0).size(), QSize(96, 72));

    FlagImageCache::clear();
    EXPECT_TRUE(FlagImageCache::take(french, LanguageCard::flagSize, 2.0).isNull());
    // Nothing drawn ahead for the card's ratio: it draws its flag itself.
    LanguageCard card(*AppLanguage::find(QStringLiteral("fr")));
    EXPECT_FALSE(card.flagLabel()->pixmap().isNull());
}

TEST_F(FlagImageCacheTest, NothingIsDrawnOnceTheCacheWasAskedOrCleared)
{
    const QString german = AppLanguage::find(QStringLiteral("de"))->flagAsset();
    // A worker that comes late finds the first page already built: its flags would stay unused.
    EXPECT_TRUE(FlagImageCache::take(german, LanguageCard::flagSize, 1.0).isNull());
    FlagImageCache::drawAll(LanguageCard::flagSize, 1.0);
    EXPECT_TRUE(FlagImageCache::take(german, LanguageCard::flagSize, 1.0).isNull());

    FlagImageCache::reopenForTests();
    FlagImageCache::clear();
    FlagImageCache::drawAll(LanguageCard::flagSize, 1.0);
    FlagImageCache::reopenForTests();
    EXPECT_TRUE(FlagImageCache::take(german, LanguageCard::flagSize, 1.0).isNull());
}
