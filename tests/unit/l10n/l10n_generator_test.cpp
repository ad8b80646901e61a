// The generator fails the build on a faulty resource file and says where and what: these runs
// use small catalogues in a temporary folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char *const kGeneratorGerman = R"(# A small catalogue
greeting = "Hallo"
stepLabel(int step, String title) = "Schritt " {1} " · " {2}
daysLeft(int days) = "Noch " [{1}: one "1 Tag" / other {1} " Tage"]
)";

const char *const kGeneratorEnglish = R"(greeting = "Hello"
stepLabel(int step, String title) = "Step " {1} " · " {2}
daysLeft(int days) = [{1}: one "1 day" / other {1} " days"] " left"
)";

struct GeneratorRun
{
    int exitCode = -1;
    QString errors;
};

class L10nGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        write(QStringLiteral("app_de.l10n"), kGeneratorGerman);
        write(QStringLiteral("app_en.l10n"), kGeneratorEnglish);
    }

    QString path(const QString &name) const
    {
        return m_dir.filePath(QStringLiteral("src/") + name);
    }

    void write(const QString &name, const char *content)
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
    }

    GeneratorRun run()
    {
        QProcess process;
        process.start(
            QStringLiteral(KALVORO_L10N_GENERATOR),
            {m_dir.filePath(QStringLiteral("src")), m_dir.filePath(QStringLiteral("out"))});
        process.waitForFinished(30000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QString output(const QString &name) const
    {
        QFile file(m_dir.filePath(QStringLiteral("out/l10n/") + name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(L10nGeneratorTest, AValidCatalogueIsWritten)
{
    write(QStringLiteral("partial/app_fr.l10n"), "greeting = \"Bonjour\"\n");
    const GeneratorRun result = run();
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(output(QStringLiteral("app_localizations.h"))
                    .contains(QLatin1String(
                        "virtual QString stepLabel(int step, const QString &title) const = 0;")));
    // French shows English but its own greeting, which is in its table of fixed texts.
    const QString french = output(QStringLiteral("app_localizations_fr.h"));
    EXPECT_TRUE(french.contains(
        QLatin1String("class AppLocalizationsFr final : public AppLocalizationsEn")));
    EXPECT_TRUE(
        output(QStringLiteral("app_localizations_fr.cpp")).contains(QLatin1String("u\"Bonjour\"")));
    EXPECT_FALSE(french.contains(QLatin1String("daysLeft")));
    EXPECT_TRUE(
        output(QStringLiteral("app_localizations_ru.h"))
            .contains(QLatin1String("class AppLocalizationsRu final : public AppLocalizationsEn")));
}

struct GeneratorFaultCase
{
    const char *name;
    const char *file; // the faulty file, relative to the source folder
    const char *content;
    int line;
    const char *key;   // empty for a fault of the whole file
    const char *fault; // a part of the message
};

class L10nGeneratorFaultTest : public L10nGeneratorTest,
                               public ::testing::WithParamInterface<GeneratorFaultCase>
{
};

TEST_P(L10nGeneratorFaultTest, FailsNamingFileLineKeyAndFault)
{
    const GeneratorFaultCase &c = GetParam();
    write(QString::fromLatin1(c.file), c.content);
    const GeneratorRun result = run();
    EXPECT_EQ(result.exitCode, 1);
    const QString where =
        path(QString::fromLatin1(c.file)) + QStringLiteral(":%1: ").arg(c.line)
        + (*c.key ? QString::fromLatin1(c.key) + QStringLiteral(": ") : QString());
    bool found = false;
    for (const QString &line : result.errors.split(u'\n')) {
        if (line.startsWith(where) && line.contains(QString::fromUtf8(c.fault)))
            found = true;
    }
    EXPECT_TRUE(found) << "expected \"" << where.toStdString() << "..." << c.fault << "\" in:\n"
                       << result.errors.toStdString();
    EXPECT_TRUE(output(QStringLiteral("app_localizations.h")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, L10nGeneratorFaultTest,
    ::testing::Values(
        GeneratorFaultCase{"MissingKey", "app_fr.l10n",
                           "greeting = \"Bonjour\"\nstepLabel(int step, String title) = \"Étape \" "
                           "{1} \" · \" {2}\n",
                           2, "daysLeft", "missing (German has it at"},
        GeneratorFaultCase{
            "UnknownKey", "app_en.l10n",
            "greeting = \"Hello\"\nfarewell = \"Bye\"\nstepLabel(int step, String "
            "title) = \"Step \" {1} \" · \" {2}\ndaysLeft(int days) = {1} \" days\"\n",
            2, "farewell", "unknown key"},
        GeneratorFaultCase{"SignatureWithAParameterTooMany", "app_en.l10n",
                           "greeting = \"Hello\"\nstepLabel(int step, String title, int total) = "
                           "\"Step \" {1} \" of \" {3} \" · \" {2}\ndaysLeft(int days) = {1} \" "
                           "days\"\n",
                           2, "stepLabel", "parameter too many"},
        GeneratorFaultCase{
            "SignatureWithAParameterTooFew", "app_en.l10n",
            "greeting = \"Hello\"\nstepLabel(int step) = \"Step \" {1}\ndaysLeft(int "
            "days) = {1} \" days\"\n",
            2, "stepLabel", "parameter too few"},
        GeneratorFaultCase{
            "TextUsesAParameterTooMany", "app_en.l10n",
            "greeting = \"Hello \" {1}\nstepLabel(int step, String title) = \"Step \" "
            "{1} \" · \" {2}\ndaysLeft(int days) = {1} \" days\"\n",
            1, "greeting", "parameter too many: {1}"},
        GeneratorFaultCase{"TextLeavesAParameterOut", "app_en.l10n",
                           "greeting = \"Hello\"\nstepLabel(int step, String title) = \"Step \" "
                           "{1}\ndaysLeft(int days) = {1} \" days\"\n",
                           2, "stepLabel", "parameter too few: {2} (title)"},
        GeneratorFaultCase{"ParameterOfAnotherType", "app_en.l10n",
                           "greeting = \"Hello\"\nstepLabel(String step, String title) = \"Step \" "
                           "{1} \" · \" {2}\ndaysLeft(int days) = {1} \" days\"\n",
                           2, "stepLabel", "parameter 1 is 'String step', German has 'int step'"},
        GeneratorFaultCase{
            "PluralWithoutOther", "app_en.l10n",
            "greeting = \"Hello\"\nstepLabel(int step, String title) = \"Step \" {1} "
            "\" · \" {2}\ndaysLeft(int days) = [{1}: one \"1 day\"]\n",
            3, "daysLeft", "the 'other' form is missing"},
        GeneratorFaultCase{
            "PluralNotClosed", "app_en.l10n",
            "greeting = \"Hello\"\nstepLabel(int step, String title) = \"Step \" {1} "
            "\" · \" {2}\ndaysLeft(int days) = [{1}: one \"1 day\" / other {1} \" "
            "days\"\n",
            3, "daysLeft", "not closed"},
        GeneratorFaultCase{
            "PluralWithAnUnknownCategory", "app_en.l10n",
            "greeting = \"Hello\"\nstepLabel(int step, String title) = \"Step \" {1} "
            "\" · \" {2}\ndaysLeft(int days) = [{1}: one \"1 day\" / lots {1} \" "
            "days\"]\n",
            3, "daysLeft", "'lots' is not a plural category"},
        GeneratorFaultCase{
            "PluralFormsOutOfOrder", "app_en.l10n",
            "greeting = \"Hello\"\nstepLabel(int step, String title) = \"Step \" {1} "
            "\" · \" {2}\ndaysLeft(int days) = [{1}: other {1} \" days\" / one \"1 "
            "day\"]\n",
            3, "daysLeft", "order"},
        GeneratorFaultCase{
            "PluralCountingAString", "app_en.l10n",
            "greeting = \"Hello\"\nstepLabel(int step, String title) = \"Step \" {1} "
            "[{2}: one \"x\" / other {2}]\ndaysLeft(int days) = {1} \" days\"\n",
            2, "stepLabel", "not an int parameter"},
        // French has no "few" for whole numbers: such a form would never show.
        GeneratorFaultCase{
            "PluralFormTheLanguageLacks", "app_fr.l10n",
            "greeting = \"Bonjour\"\nstepLabel(int step, String title) = \"Étape \" "
            "{1} \" · \" {2}\ndaysLeft(int days) = [{1}: one {1} \" jour\" / few {1} "
            "\" jours\" / other {1} \" jours\"]\n",
            3, "daysLeft", "form 'few' is never chosen"},
        // Russian "one" also covers 21, 31 ...: a fixed "1" would be wrong for them.
        GeneratorFaultCase{"OneFormHidingTheCount", "app_ru.l10n",
                           "greeting = \"Привет\"\nstepLabel(int step, String title) = \"Шаг \" "
                           "{1} \" · \" {2}\ndaysLeft(int days) = [{1}: one \"1 день\" / few {1} "
                           "\" дня\" / other {1} \" дней\"]\n",
                           3, "daysLeft",
                           "form 'one' must show the count {1}: in 'ru' it is chosen for 1, 21"},
        GeneratorFaultCase{
            "DuplicateKey", "app_en.l10n",
            "greeting = \"Hello\"\ngreeting = \"Hi\"\nstepLabel(int step, String "
            "title) = \"Step \" {1} \" · \" {2}\ndaysLeft(int days) = {1} \" days\"\n",
            2, "greeting", "duplicate key (first at line 1)"},
        GeneratorFaultCase{
            "UnknownEscape", "app_en.l10n",
            "greeting = \"Hello\\tthere\"\nstepLabel(int step, String title) = \"Step "
            "\" {1} \" · \" {2}\ndaysLeft(int days) = {1} \" days\"\n",
            1, "greeting", "unknown escape \\t"},
        GeneratorFaultCase{"UnquotedText", "app_en.l10n",
                           "greeting = Hello\nstepLabel(int step, String title) = \"Step \" {1} \" "
                           "· \" {2}\ndaysLeft(int days) = {1} \" days\"\n",
                           1, "greeting", "fixed pieces are quoted"},
        GeneratorFaultCase{"FaultyGerman", "app_de.l10n",
                           "greeting = \"Hallo\"\nstepLabel(int step, String title) = \"Schritt \" "
                           "{1}\ndaysLeft(int days) = {1} \" Tage\"\n",
                           2, "stepLabel", "parameter too few"},
        GeneratorFaultCase{"PartialFileBesideACompleteOne", "partial/app_en.l10n",
                           "greeting = \"Hi\"\n", 1, "", "is complete now"},
        GeneratorFaultCase{"PartialFileWithAnUnknownKey", "partial/app_fr.l10n",
                           "farewell = \"Au revoir\"\n", 1, "farewell", "unknown key"},
        GeneratorFaultCase{"LanguageWithoutTable", "app_xx.l10n", "greeting = \"?\"\n", 1, "",
                           "not a catalogue language"}),
    [](const ::testing::TestParamInfo<GeneratorFaultCase> &testInfo) {
        return testInfo.param.name;
    });

TEST_F(L10nGeneratorTest, AMissingGermanFileFailsTheBuild)
{
    QFile::remove(path(QStringLiteral("app_de.l10n")));
    const GeneratorRun result = run();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(
        result.errors.contains(path(QStringLiteral("app_de.l10n")) + QStringLiteral(":0: missing")))
        << result.errors.toStdString();
}

} // namespace
