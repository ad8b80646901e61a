// The start-up check for the app's fonts reads the installed families' names, without passing
// the name through fontconfig's alias rules first: a missing family or a generic alias (which
// those rules turn into an installed family) does not count as installed.
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace {

TEST(ThemeFontFamilies, OnlyInstalledFamiliesCountWhateverTheirCase)
{
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Roboto")))
        << "the test machine needs fonts-roboto";
    const struct
    {
        const char *family;
        bool installed;
    } cases[] = {
        {"Roboto", true},
        {"roboto", true},
        {"DejaVu Sans", true},
        {"Robot", false},
        {"Kalvoro No Such Family", false},
        {"sans-serif", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(Theme::isFamilyInstalled(QString::fromLatin1(c.family)), c.installed);
    }
    EXPECT_EQ(MaterialIcons::available(),
              QFontDatabase::families().contains(QStringLiteral("Material Icons")));
}

} // namespace
