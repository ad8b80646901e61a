#include "services/core/app_language.h"
#include "widgets/onboarding/language_card.h"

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
