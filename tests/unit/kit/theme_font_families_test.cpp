// The start-up check for the app's fonts reads the installed families' names: a generic alias or
// a missing family must not count as installed, as it did when the name went through
// fontconfig's substitution first (that answers a fallback for any name).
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
