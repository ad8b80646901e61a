// The icon font: the program draws its icons from its own copy of the TrueType file, under a
// family name no other copy of the font on the system carries.
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

int materialIconInk(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return ink;
}

} // namespace

TEST(MaterialIcons, IconsAreDrawnFromTheProgramsOwnCopyOfTheFont)
{
    Theme::apply();
    MaterialIcons::ensureLoaded();
    MaterialIcons::ensureLoaded(); // the copy is registered once
    ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromLatin1(MaterialIcons::family)));
    const QStringList ownFamily =
        QFontDatabase::families().filter(QString::fromLatin1(MaterialIcons::family));
    EXPECT_EQ(ownFamily.size(), 1);
    // The font is found by its name itself, not replaced by a fallback.
    EXPECT_EQ(QFontInfo(MaterialIcons::font(24)).family(),
              QString::fromLatin1(MaterialIcons::family));

    // A name draws its one glyph: some ink, and another name draws another picture.
    const QPixmap home = MaterialIcons::pixmap(QStringLiteral("home"), Qt::black, 24);
    const QPixmap close = MaterialIcons::pixmap(QStringLiteral("close"), Qt::black, 24);
    EXPECT_GT(materialIconInk(home), 24);
    EXPECT_GT(materialIconInk(close), 24);
    EXPECT_NE(home.toImage(), close.toImage());
}
