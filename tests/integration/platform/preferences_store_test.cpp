#include "app/mitglied_app.h"
#include "plugins/linux_preferences_store.h"
#include "services/core/language_service.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_error.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The preferences in a real INI file through QSettings, each test in a folder of its own.
class PreferencesFileTest : public ::testing::Test
{
protected:
    QString path() const { return folder.filePath(QStringLiteral("cfg/kalvoroev/prefs.ini")); }

    void writeFile(const QByteArray &contents) const
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    QByteArray readFile() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The file's inode: a write replaces the file (a new inode), a skipped write keeps it.
    ino_t inode() const
    {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(path()).constData(), &info) == 0 ? info.st_ino : 0;
    }

    QTemporaryDir folder;
};

TEST_F(PreferencesFileTest, ValuesRoundTripAndSurviveARestart)
{
    {
        LinuxPreferencesStore store(path());
        runTask(store.setString(QStringLiteral("app_locale_v1"), QStringLiteral("ro")));
        runTask(store.setString(QStringLiteral("last_update_check"), QStringLiteral("2026-12-15")));
        runTask(store.setString(QStringLiteral("l10n_notifNewMessageFrom"),
                                QStringLiteral("Neue Nachricht von, \"%s\" = ; # [x]")));
        runTask(store.setBool(QStringLiteral("diagnostic_asked"), true));
        runTask(store.setBool(QStringLiteral("diagnostic_enabled"), false));
        runTask(
            store.setString(QStringLiteral("wizard_blocked_under16_until"), QStringLiteral("x")));
        runTask(store.remove(QStringLiteral("wizard_blocked_under16_until")));
    }
    LinuxPreferencesStore restarted(path());
    EXPECT_EQ(runTask(restarted.getString(QStringLiteral("app_locale_v1"))),
              std::optional<QString>(QStringLiteral("ro")));
    EXPECT_EQ(runTask(restarted.getString(QStringLiteral("last_update_check"))),
              std::optional<QString>(QStringLiteral("2026-12-15")));
    EXPECT_EQ(runTask(restarted.getString(QStringLiteral("l10n_notifNewMessageFrom"))),
              std::optional<QString>(QStringLiteral("Neue Nachricht von, \"%s\" = ; # [x]")));
    EXPECT_EQ(runTask(restarted.getBool(QStringLiteral("diagnostic_asked"))), std::optional(true));
    EXPECT_EQ(runTask(restarted.getBool(QStringLiteral("diagnostic_enabled"))),
              std::optional(false));
    EXPECT_EQ(runTask(restarted.getBool(QStringLiteral("auto_update_enabled"))), std::nullopt);
    EXPECT_FALSE(runTask(restarted.containsKey(QStringLiteral("wizard_blocked_under16_until"))));
    EXPECT_TRUE(runTask(restarted.containsKey(QStringLiteral("diagnostic_enabled"))));
    // Key names keep their case.
    EXPECT_TRUE(readFile().contains("l10n_notifNewMessageFrom="));
}

TEST_F(PreferencesFileTest, SeveralTextsGoInOneWriteAndUnchangedValuesAreNotWrittenAgain)
{
    LinuxPreferencesStore store(path());
    const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("l10n_notifConnected"), QStringLiteral("Verbunden")},
        {QStringLiteral("l10n_unknown"), QStringLiteral("Unbekannt, \"x\" = ; #")},
    };
    runTask(store.setStrings(texts));
    LinuxPreferencesStore restarted(path());
    for (const auto &[key, value] : texts)
        EXPECT_EQ(runTask(restarted.getString(key)), std::optional<QString>(value))
            << key.toStdString();

    // The same values again, one or several: the file is left as it is.
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));
    runTask(store.setStrings(texts));
    runTask(store.setString(QStringLiteral("l10n_notifConnected"), QStringLiteral("Verbunden")));
    EXPECT_EQ(inode(), written);

    // One changed value among unchanged ones is written, and the others stay.
    runTask(store.setStrings({texts.at(0), {QStringLiteral("l10n_unknown"), QStringLiteral("?")}}));
    EXPECT_NE(inode(), written);
    LinuxPreferencesStore again(path());
    EXPECT_EQ(runTask(again.getString(QStringLiteral("l10n_unknown"))),
              std::optional<QString>(QStringLiteral("?")));
    EXPECT_EQ(runTask(again.getString(QStringLiteral("l10n_notifConnected"))),
              std::optional<QString>(QStringLiteral("Verbunden")));
}

TEST_F(PreferencesFileTest, TheFileFollowsXdgConfigHome)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    EXPECT_EQ(LinuxPreferencesStore::defaultFilePath(),
              folder.path() + QStringLiteral("/kalvoroev/mitglieder/preferences.ini"));
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(LinuxPreferencesStore::defaultFilePath(),
              QDir::homePath() + QStringLiteral("/.config/kalvoroev/mitglieder/preferences.ini"));
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(PreferencesFileTest, MissingEmptyOrDamagedFilesReadWhatTheyCanAndAcceptWrites)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> contents; // nothing: no file and no folder
        bool checkLocale;
        std::optional<QString> locale; // what survives of app_locale_v1
    };
    const Case cases[] = {
        {"missing", std::nullopt, true, std::nullopt},
        {"empty", QByteArray(), true, std::nullopt},
        {"binary garbage", QByteArray("\x00\x01\xff\xfe[[[\n=\n\x7f", 12), true, std::nullopt},
        {"broken section", QByteArray("[General\napp_locale_v1=fr\n"), true, QStringLiteral("fr")},
        // Whatever QSettings makes of it; the language service checks the value anyway.
        {"unterminated quote", QByteArray("[General]\napp_locale_v1=\"sv\n"), false, {}},
        {"cut off mid-line", QByteArray("[General]\napp_locale_v1=it\ndiagn"), true,
         QStringLiteral("it")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder.filePath(QStringLiteral("cfg"))).removeRecursively();
        if (c.contents)
            writeFile(*c.contents);
        LinuxPreferencesStore store(path());
        std::optional<QString> locale;
        ASSERT_NO_THROW(locale = runTask(store.getString(QStringLiteral("app_locale_v1"))));
        if (c.checkLocale) {
            EXPECT_EQ(locale, c.locale);
        }
        ASSERT_NO_THROW(runTask(store.setBool(QStringLiteral("diagnostic_asked"), true)));
        EXPECT_EQ(
            runTask(LinuxPreferencesStore(path()).getBool(QStringLiteral("diagnostic_asked"))),
            std::optional(true));
    }
}

TEST_F(PreferencesFileTest, AStoreThatCannotBeWrittenOrReadFailsVisibly)
{
    // The folder of the file is a plain file: nothing can be created there.
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LinuxPreferencesStore noFolder(blocked + QStringLiteral("/prefs.ini"));
    EXPECT_THROW(runTask(noFolder.setString(QStringLiteral("app_locale_v1"), QStringLiteral("de"))),
                 PreferencesError);

    // The file itself is a folder: it can be neither read nor written.
    QDir().mkpath(path());
    LinuxPreferencesStore folderAsFile(path());
    EXPECT_THROW(runTask(folderAsFile.setBool(QStringLiteral("diagnostic_asked"), true)),
                 PreferencesError);
    EXPECT_THROW(runTask(folderAsFile.getString(QStringLiteral("app_locale_v1"))),
                 PreferencesError);
}

// The language choice through the real preferences file.
class LanguagePersistenceTest : public PreferencesFileTest
{
protected:
    void SetUp() override { restart(); }
    void TearDown() override
    {
        LanguageService::instance().resetForTests();
        PlatformRegistry::instance().remove<PreferencesStore>();
    }

    // A new process: a fresh service and a fresh store over the same file.
    void restart()
    {
        LanguageService::instance().resetForTests();
        PlatformRegistry::instance().set<PreferencesStore>(
            std::make_shared<LinuxPreferencesStore>(path()));
    }

    LanguageService &service = LanguageService::instance();
};

TEST_F(LanguagePersistenceTest, TheChoiceSurvivesARestart)
{
    runTask(service.load());
    EXPECT_FALSE(service.savedCode().has_value());
    EXPECT_FALSE(MitgliedApp().languageChosen());

    runTask(service.setLanguage(QStringLiteral("RO")));
    EXPECT_TRUE(readFile().contains("app_locale_v1=ro\n"));

    restart();
    runTask(service.load());
    EXPECT_EQ(service.savedCode(), std::optional<QString>(QStringLiteral("ro")));
    EXPECT_EQ(service.currentCode(), QStringLiteral("ro"));
    EXPECT_TRUE(MitgliedApp().languageChosen());
}

TEST_F(LanguagePersistenceTest, AStoredCodeOutsideTheTableShowsTheLanguageChoiceInGerman)
{
    const QByteArray stored[] = {"xx", "", "EN", "\xc3\xa9n"};
    for (const QByteArray &value : stored) {
        SCOPED_TRACE(value.toStdString());
        writeFile("[General]\napp_locale_v1=" + value + "\n");
        restart();
        runTask(service.load());
        const bool supported = value == "EN";
        EXPECT_EQ(MitgliedApp().languageChosen(), supported);
        EXPECT_EQ(service.currentCode(), supported ? QStringLiteral("en") : QStringLiteral("de"));
    }
}
