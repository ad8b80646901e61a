#include "services/core/app_language.h"
#include "widgets/kit/native_names_font.h"
#include "widgets/kit/theme.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

// Every letter of a language's own name that the app's font lacks is drawn from the app's font
// of the names, found before any font of the system: a renamed language or a font cut without
// its letters shows here, not as a system font loaded by the first page.
TEST(NativeNamesFont, TheLettersTheAppFontLacksComeFromTheNamesFont)
{
    QFont appFont = Theme::font(13.0 / 14.0, QFont::DemiBold);
    appFont.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics appOnly(appFont);
    const QFont names = NativeNamesFont::applied(Theme::font(13.0 / 14.0, QFont::DemiBold));
    ASSERT_TRUE(names.families().contains(QString::fromLatin1(NativeNamesFont::family)));

    int checked = 0;
    for (const AppLanguage &language : AppLanguage::all()) {
        const QString name = language.nativeName();
        bool lacking = false;
        for (const char32_t c : name.toUcs4())
            lacking = lacking || (!QChar::isSpace(c) && !appOnly.inFontUcs4(c));
        if (!lacking)
            continue;
        ++checked;
        SCOPED_TRACE(language.code().toStdString());
        QTextLayout layout(name, names);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QString family = run.rawFont().familyName();
            EXPECT_TRUE(family == QLatin1String(NativeNamesFont::family)
                        || family == QLatin1String(Theme::fontFamily))
                << family.toStdString();
            // No glyph is missing from its font.
            for (const quint32 glyph : run.glyphIndexes())
                EXPECT_NE(glyph, 0u);
        }
    }
    // The Arabic name at least needs it.
    EXPECT_GE(checked, 1);
}
