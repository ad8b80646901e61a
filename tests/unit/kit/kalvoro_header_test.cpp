#include "widgets/kit/flow_layout.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/slogan_row.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(KalvoroHeader, FixedTextsWithTheSloganInItsColours)
{
    KalvoroHeader header;
    EXPECT_EQ(header.nameLabel()->text(), QStringLiteral("KALVORO e.V"));
    EXPECT_EQ(header.supportLabel()->text(), QStringLiteral("Zevro° SUPPORT"));
    QStringList items;
    for (const QLabel *label : header.slogan()->items())
        items << label->text();
    EXPECT_EQ(items, (QStringList{"INTEGRATION", "•", "CHANCEN", "•", "DIVERSITY"}));
    const auto colour = [&](int i) {
        return header.slogan()->items().at(i)->palette().color(QPalette::WindowText).rgba();
    };
    EXPECT_EQ(colour(0), 0xFF4FC3F7u);
    EXPECT_EQ(colour(2), 0xFFFFB74Du);
    EXPECT_EQ(colour(4), 0xFF81C784u);
    EXPECT_EQ(header.slogan()->items().at(1)->palette().color(QPalette::WindowText).alpha(), 128);
}

TEST(KalvoroHeader, NarrowSloganWrapsBetweenItemsAndStaysCentred)
{
    KalvoroHeader header;
    header.resize(600, 120);
    header.show();
    SloganRow *slogan = header.slogan();
    EXPECT_EQ(slogan->flow()->lineCount(600), 1);
    const int narrow = slogan->items().at(0)->sizeHint().width() + 2;
    EXPECT_GT(slogan->flow()->lineCount(narrow), 1);
    // Each line centred: the first word, alone on its line, sits in the middle.
    slogan->resize(narrow, slogan->heightForWidth(narrow));
    slogan->flow()->setGeometry(QRect(0, 0, narrow, slogan->heightForWidth(narrow)));
    const QRect first = slogan->items().at(0)->geometry();
    EXPECT_NEAR(first.center().x(), narrow / 2, 2);
}

TEST(KalvoroHeader, RightToLeftPutsIntegrationAtTheRight)
{
    KalvoroHeader header;
    header.setLayoutDirection(Qt::RightToLeft);
    header.resize(600, 120);
    header.show();
    SloganRow *slogan = header.slogan();
    slogan->flow()->setGeometry(QRect(0, 0, 600, slogan->heightForWidth(600)));
    EXPECT_GT(slogan->items().at(0)->x(), slogan->items().at(4)->x());
    header.setLayoutDirection(Qt::LeftToRight);
    slogan->flow()->setGeometry(QRect(0, 0, 600, slogan->heightForWidth(600)));
    EXPECT_LT(slogan->items().at(0)->x(), slogan->items().at(4)->x());
}
