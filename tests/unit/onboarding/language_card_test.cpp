#include "services/core/app_language.h"
#include "widgets/onboarding/language_card.h"

#include <QFile>

#include <gtest/gtest.h>

// Every card draws one of a few shared backgrounds; a card's mark or size picks its own.
TEST(LanguageCardLook, TheMarkAndTheSizePickTheMatchingBackground)
{
    LanguageCard card(*AppLanguage::find(QStringLiteral("de")));
    card.resize(110, 130);
    const QImage plain = card.grab().toImage();
    card.setCurrent(true);
    const QImage current = card.grab().toImage();
    EXPECT_NE(current, plain);
    // The top edge's outline: white at full strength for the marked card, faint otherwise.
    EXPECT_GT(qAlpha(current.pixel(55, 1)) + qRed(current.pixel(55, 1)),
              qAlpha(plain.pixel(55, 1)) + qRed(plain.pixel(55, 1)));
    card.setCurrent(false);
    EXPECT_EQ(card.grab().toImage(), plain);

    card.resize(90, 106);
    const QImage smaller = card.grab().toImage();
    EXPECT_EQ(smaller.size(), QSize(90, 106));
    // The bottom edge's outline lies at the new height, not at the old one.
    EXPECT_NE(smaller.pixel(45, 105), smaller.pixel(45, 90));
}

// The flags read at the usual pixel ratios were drawn once ahead (tools/flag_images): each is
// exactly what its SVG file draws now, so a changed flag without new images fails here.
TEST(LanguageCardFlags, TheImagesDrawnAheadAreWhatTheSvgFilesDraw)
{
    for (const AppLanguage &language : AppLanguage::all()) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QString code = language.code() + QStringLiteral(" at ") + QString::number(ratio);
            const QString prepared = LanguageCard::preparedFlagPath(language.flagAsset(), ratio);
            ASSERT_TRUE(QFile::exists(prepared)) << code.toStdString();
            const QImage read =
                LanguageCard::flagImage(language.flagAsset(), LanguageCard::flagSize, ratio);
            const QImage drawn =
                LanguageCard::drawFlag(language.flagAsset(), LanguageCard::flagSize, ratio);
            EXPECT_EQ(read.format(), drawn.format()) << code.toStdString();
            EXPECT_EQ(read.devicePixelRatio(), ratio) << code.toStdString();
            EXPECT_EQ(read, drawn) << code.toStdString();
        }
    }
    // Other ratios and sizes are drawn from the SVG file.
    const QString german = AppLanguage::find(QStringLiteral("de"))->flagAsset();
    EXPECT_TRUE(LanguageCard::preparedFlagPath(german, 1.5).isEmpty());
    EXPECT_EQ(LanguageCard::flagImage(german, LanguageCard::flagSize, 1.5),
              LanguageCard::drawFlag(german, LanguageCard::flagSize, 1.5));
    EXPECT_EQ(LanguageCard::flagImage(german, QSize(24, 18), 1.0),
              LanguageCard::drawFlag(german, QSize(24, 18), 1.0));
}
