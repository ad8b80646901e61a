// Qt's own texts (the file dialog, the standard buttons) speak the app's language where Qt
// translates it, and stay English where it does not.
#include "l10n/qt_translation.h"
#include "widgets/kit/language_switch.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

QString qtOpen()
{
    return QCoreApplication::translate("QPlatformTheme", "Open");
}

TEST(QtTranslation, TheLanguageSwitchBringsQtsOwnTextsAlong)
{
    LanguageSwitch::instance().apply(QStringLiteral("de"));
    EXPECT_EQ(QtTranslation::loadedCode(), QStringLiteral("de"));
    EXPECT_EQ(qtOpen(), QStringLiteral("Öffnen"));

    LanguageSwitch::instance().apply(QStringLiteral("ar"));
    EXPECT_EQ(QtTranslation::loadedCode(), QStringLiteral("ar"));
    EXPECT_NE(qtOpen(), QStringLiteral("Open"));
    EXPECT_NE(qtOpen(), QStringLiteral("Öffnen"));

    // Qt has Brazilian Portuguese only, and no Estonian: Qt's texts are English there.
    for (const char *code : {"pt", "et"}) {
        LanguageSwitch::instance().apply(QString::fromLatin1(code));
        EXPECT_TRUE(QtTranslation::loadedCode().isEmpty()) << code;
        EXPECT_EQ(qtOpen(), QStringLiteral("Open")) << code;
    }
    LanguageSwitch::instance().apply(QStringLiteral("de"));
}

} // namespace
