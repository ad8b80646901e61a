// Every resource file of the catalogue against German and English: what a translation must
// keep (numbers, emoji, plural forms the language needs) and what it must not keep (German or
// English wording where a translation is due). German and English define the catalogue; each
// translation that lands is checked here as soon as its file exists.
#include "l10n_resource_file.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <unicode/uchar.h>

#include <gtest/gtest.h>

#include <list>
#include <map>

namespace {

QString consistencyDir()
{
    return QStringLiteral(KALVORO_L10N_DIR);
}

// The fixed pieces of a text, plural forms included, joined.
QString consistencyFixedText(const std::vector<L10nPiece> &pieces)
{
    QString text;
    for (const L10nPiece &piece : pieces) {
        if (piece.kind == L10nPiece::Kind::Text)
            text += piece.text;
        for (const L10nPluralForm &form : piece.forms)
            text += u'\n' + consistencyFixedText(form.pieces);
    }
    return text;
}

// Whole numbers by value, so "01.08.2025" and "2025.08.01." hold the same numbers.
QList<qlonglong> consistencyNumbers(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QList<qlonglong> numbers;
    for (auto it = digits.globalMatch(text); it.hasNext();)
        numbers.append(it.next().captured(0).toLongLong());
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QList<char32_t> consistencyEmoji(const QString &text)
{
    QList<char32_t> emoji;
    for (const char32_t c : text.toUcs4()) {
        if (c > 0x7F && u_hasBinaryProperty(UChar32(c), UCHAR_EXTENDED_PICTOGRAPHIC))
            emoji.append(c);
    }
    std::sort(emoji.begin(), emoji.end());
    return emoji;
}

// The fixed pieces without the "one" forms of plural choices: a translation may show the count
// there instead of German's literal "1", since the one category covers other counts elsewhere.
QString consistencyTextWithoutOneForms(const std::vector<L10nPiece> &pieces)
{
    QString text;
    for (const L10nPiece &piece : pieces) {
        if (piece.kind == L10nPiece::Kind::Text)
            text += piece.text;
        for (const L10nPluralForm &form : piece.forms) {
            if (form.category != QLatin1String("one"))
                text += u'\n' + consistencyTextWithoutOneForms(form.pieces);
        }
    }
    return text;
}

// Where a language's text carries an example number of its own instead of German's wording.
bool consistencyHasOwnExampleNumber(const QString &key, const QString &language)
{
    return key == u"memberNumberHint" && language == u"ar";
}

bool consistencyIsSubset(QList<qlonglong> part, const QList<qlonglong> &whole)
{
    for (const qlonglong n : whole)
        part.removeOne(n);
    return part.isEmpty();
}

// Where a language writes a number of German's as a word ("six founders").
bool consistencyWritesNumberAsWord(const QString &key, const QString &language)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("wizardIntroBubble3"), QStringLiteral("en fi fr hr hu lv pl sv")},
        {QStringLiteral("wizardFinalStufeSheetHint"), QStringLiteral("ar cs et fi ru sk uk")},
        {QStringLiteral("wizardFinalTimelineProcessing"), QStringLiteral("ar")},
        {QStringLiteral("wizardFinalApprovalAwaiting"), QStringLiteral("ar")},
        {QStringLiteral("tovikDiagnosticTech1"), QStringLiteral("ar sv")},
    };
    return words.value(key).split(u' ').contains(language);
}

// Texts a language keeps in German or English on purpose: terms and labels that read the same,
// month abbreviations that coincide, and service texts not translated for some languages.
bool consistencyKeptOnPurpose(const QString &key, const QString &language)
{
    static const QHash<QString, QString> kept = {
        {QStringLiteral("wizardStufe1cGeschlechtDivers"), QStringLiteral("fr nl ro")},
        {QStringLiteral("wizardStufe1eLandLabel"), QStringLiteral("da nb nl sv")},
        {QStringLiteral("tovikWelcomeMascotName"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt ro sk sl sr sv tr")},
        {QStringLiteral("securityBannerTlsInterception"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt sk sl sr sv tr")},
        {QStringLiteral("securityBannerDnsFailure"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt sk sl sr sv tr")},
        {QStringLiteral("securityBannerSlowNetwork"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt sk sl sr sv tr")},
        {QStringLiteral("securityPermissionDialogTitle"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt sk sl sr sv tr")},
        {QStringLiteral("securityPermissionDialogBody"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt sk sl sr sv tr")},
        {QStringLiteral("securityPermissionDialogAllow"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt sk sl sr sv tr")},
        {QStringLiteral("securityPermissionDialogDeny"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt sk sl sr sv tr")},
        {QStringLiteral("autoUpdateEnableTitle"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt sk sl sr sv tr")},
        {QStringLiteral("autoUpdateEnableHint"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt sk sl sr sv tr")},
        {QStringLiteral("callErrorMicNotFound"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt sk sl sr sv tr")},
        {QStringLiteral("callErrorMicPermissionDenied"),
         QStringLiteral("ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt sk sl sr sv tr")},
        {QStringLiteral("tovikVorsitzerConnectedSignature"),
         QStringLiteral(
             "ar bg cs da el es et fi fr hr hu it lt lv nb nl pl pt ro ru sk sl sr sv tr uk")},
        {QStringLiteral("downloadProgress"), QStringLiteral("da it nl pt")},
        {QStringLiteral("liveChat"), QStringLiteral("cs da fi nb nl sk")},
        {QStringLiteral("tomorrowAppointment"), QStringLiteral("nl")},
        {QStringLiteral("account"), QStringLiteral("da et it nb nl pl sv")},
        {QStringLiteral("houseNumberLabel"), QStringLiteral("da lt lv nb nl ro sv tr")},
        {QStringLiteral("houseNumberRequired"), QStringLiteral("da lt lv nb nl ro sv tr")},
        {QStringLiteral("phoneMobileLabel"), QStringLiteral("cs da hu nb ro sv tr")},
        {QStringLiteral("phoneRequired"), QStringLiteral("da nb sv")},
        {QStringLiteral("labelStatus"), QStringLiteral("da hr nb nl pl sv")},
        {QStringLiteral("downloadTooltip"), QStringLiteral("da")},
        {QStringLiteral("online"), QStringLiteral("cs da hr hu it nl pl pt ro sk sv")},
        {QStringLiteral("supportOffline"), QStringLiteral("da nl sv")},
        {QStringLiteral("details"), QStringLiteral("nl")},
        {QStringLiteral("upload"), QStringLiteral("da")},
        {QStringLiteral("original"), QStringLiteral("da es fr hr nb pt ro sv")},
        {QStringLiteral("error"), QStringLiteral("es")},
        {QStringLiteral("ticketLabel"), QStringLiteral("cs es fr it nl pt sk")},
        {QStringLiteral("imprint"), QStringLiteral("cs da el et fi hr lt lv nb pl ro sk sl sv")},
        {QStringLiteral("monthJan"),
         QStringLiteral("bg da et fr hu it lv nb nl pl pt ru sk sl sr sv")},
        {QStringLiteral("monthFeb"),
         QStringLiteral("bg cs da es hu it lv nb nl pl ro ru sk sl sr sv")},
        {QStringLiteral("monthMar"),
         QStringLiteral("bg cs da el es et fr hu it lv nb pl pt ro ru sk sl sr sv tr")},
        {QStringLiteral("monthApr"),
         QStringLiteral("bg da el et hu it lv nb nl pl ro ru sk sl sr sv")},
        {QStringLiteral("monthMay"), QStringLiteral("el es et fr it lv nb pl pt ro ru tr")},
        {QStringLiteral("monthJun"),
         QStringLiteral("bg da es et fr hu it lv nb nl pl pt ru sk sl sr sv")},
        {QStringLiteral("monthJul"),
         QStringLiteral("bg da es et fr hu it lv nb nl pl pt ru sk sl sr sv")},
        {QStringLiteral("monthAug"), QStringLiteral("da et hu it lv nb nl pl ro ru sk sv")},
        {QStringLiteral("monthSep"),
         QStringLiteral("bg da el es et fr it lv nb nl pl ro ru sk sl sr sv")},
        {QStringLiteral("monthOct"),
         QStringLiteral("bg da el es et fr hu it lv nb nl pl ro ru sk sl sr sv")},
        {QStringLiteral("monthNov"),
         QStringLiteral("da es et fr hu it lv nb nl pl pt ro ru sk sl sr sv")},
        {QStringLiteral("monthDec"), QStringLiteral("da hu it lv nl pl pt ro ru sk sl sr sv")},
        {QStringLiteral("notifUrgentPrefix"), QStringLiteral("fr nl ro")},
        {QStringLiteral("warningsTotal"), QStringLiteral("es pt ro")},
        {QStringLiteral("durationMinutes"),
         QStringLiteral("cs da es et fi fr hr it lv nb nl pl pt ro sk sl sv")},
        {QStringLiteral("wizardStufe1fTitle"),
         QStringLiteral("cs da et fr hr nb nl pl ro sk sl sv")},
        {QStringLiteral("camera"), QStringLiteral("cs da fi hr hu lt lv nb nl pl sk sl sv tr")},
        {QStringLiteral("dateLabel"), QStringLiteral("cs fr hr nl sl sv")},
        {QStringLiteral("appointmentLabel"), QStringLiteral("hr pl sl")},
        {QStringLiteral("micOn"), QStringLiteral("cs da et hr hu nb pl sl sv tr")},
        {QStringLiteral("tovikDiagnosticNever3"), QStringLiteral("da nb sv")},
        {QStringLiteral("cityLabel"), QStringLiteral("sv")},
        {QStringLiteral("statusActive"), QStringLiteral("da nb sv")},
        {QStringLiteral("originalText"), QStringLiteral("sv")},
        {QStringLiteral("cityRequired"), QStringLiteral("sv")},
        {QStringLiteral("optionBuergergeld"), QStringLiteral("da nb nl sv")},
        {QStringLiteral("wizardStufe1eOrtLabel"), QStringLiteral("sv")},
        {QStringLiteral("wizardStufe1fTelefonLabel"), QStringLiteral("da nb sv")},
        {QStringLiteral("wizardStufe1eHausnummerLabel"), QStringLiteral("tr")},
        {QStringLiteral("labelRole"), QStringLiteral("cs da nb")},
        {QStringLiteral("filterAll"), QStringLiteral("da nb nl")},
        {QStringLiteral("wizardStufe1eTitle"), QStringLiteral("da fr nb")},
        {QStringLiteral("wizardStufe3UploadTitle"), QStringLiteral("da")},
        {QStringLiteral("notifError"), QStringLiteral("es")},
        {QStringLiteral("wizardStufe3UploadCounter"), QStringLiteral("fr")},
        {QStringLiteral("tabDocuments"), QStringLiteral("fr")},
        {QStringLiteral("documents"), QStringLiteral("fr")},
        {QStringLiteral("descriptionLabel"), QStringLiteral("fr")},
        {QStringLiteral("notifications"), QStringLiteral("fr")},
        {QStringLiteral("documentsCount"), QStringLiteral("fr")},
        {QStringLiteral("tovikDiagnosticNever4"), QStringLiteral("it")},
        {QStringLiteral("file"), QStringLiteral("it")},
        {QStringLiteral("tovikWelcomeSendSms"), QStringLiteral("nb")},
        {QStringLiteral("tovikWelcomeDay"), QStringLiteral("nl")},
        {QStringLiteral("tovikApprovalGreeting"), QStringLiteral("nl")},
        {QStringLiteral("tovikApprovalGreetingNoName"), QStringLiteral("nl")},
        {QStringLiteral("later"), QStringLiteral("nl")},
        {QStringLiteral("tovikAnonymousChatGreeting"), QStringLiteral("nl")},
        {QStringLiteral("tovikVorsitzerConnectedTitle"), QStringLiteral("nl")},
        {QStringLiteral("openCount"), QStringLiteral("nl")},
        {QStringLiteral("categorySchulung"), QStringLiteral("nl")},
        {QStringLiteral("ticketStatusOpen"), QStringLiteral("nl")},
        {QStringLiteral("verifyStatus_offen"), QStringLiteral("nl")},
    };
    return kept.value(key).split(u' ').contains(language);
}

// Brand words and the German terms every language keeps; a text made of nothing else needs
// no translation.
bool consistencyOnlyTerms(QString text)
{
    static const QStringList terms = {QStringLiteral("KALVORO"),
                                      QStringLiteral("e.V"),
                                      QStringLiteral("Tovik"),
                                      QStringLiteral("Vorstand"),
                                      QStringLiteral("Satzung"),
                                      QStringLiteral("Vorsitzer"),
                                      QStringLiteral("Mitgliederversammlung"),
                                      QStringLiteral("PDF"),
                                      QStringLiteral("JPG"),
                                      QStringLiteral("PNG"),
                                      QStringLiteral("MB"),
                                      QStringLiteral("SEPA"),
                                      QStringLiteral("IBAN"),
                                      QStringLiteral("BIC"),
                                      QStringLiteral("VPN"),
                                      QStringLiteral("DNS"),
                                      QStringLiteral("OK")};
    for (const QString &term : terms)
        text.remove(term);
    int letters = 0;
    for (const QChar c : text)
        letters += c.isLetter() ? 1 : 0;
    return letters < 2;
}

// Plural forms each counted text gives: one and other everywhere; the days-left texts also
// distinguish few in the Slavic and Baltic languages and two as well in Slovenian.
QStringList consistencyExpectedForms(const QString &key, const QString &language)
{
    static const QSet<QString> daysLeft = {QStringLiteral("trialDaysRemaining"),
                                           QStringLiteral("trialWarningUrgentTitle")};
    static const QStringList withFew = {
        QStringLiteral("cs"), QStringLiteral("hr"), QStringLiteral("lt"), QStringLiteral("pl"),
        QStringLiteral("ru"), QStringLiteral("sk"), QStringLiteral("sr"), QStringLiteral("uk")};
    if (daysLeft.contains(key) && language == u"sl")
        return {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("few"),
                QStringLiteral("other")};
    if (daysLeft.contains(key) && withFew.contains(language))
        return {QStringLiteral("one"), QStringLiteral("few"), QStringLiteral("other")};
    return {QStringLiteral("one"), QStringLiteral("other")};
}

const L10nPiece *consistencyPlural(const L10nEntry &entry)
{
    for (const L10nPiece &piece : entry.pieces) {
        if (piece.kind == L10nPiece::Kind::Plural)
            return &piece;
    }
    return nullptr;
}

class CatalogueConsistencyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_files = new std::list<L10nResourceFile>();
        const QDir dir(consistencyDir());
        for (const QString &name : dir.entryList({QStringLiteral("app_*.l10n")}, QDir::Files))
            s_files->push_back(L10nResourceFile::read(dir.filePath(name)));
        const QDir partial(dir.filePath(QStringLiteral("partial")));
        for (const QString &name : partial.entryList({QStringLiteral("app_*.l10n")}, QDir::Files))
            s_files->push_back(L10nResourceFile::read(partial.filePath(name)));
        for (const L10nResourceFile &file : *s_files) {
            if (file.path().endsWith(QLatin1String("/app_de.l10n")))
                s_german = &file;
            if (file.path().endsWith(QLatin1String("/app_en.l10n")))
                s_english = &file;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_files;
        s_files = nullptr;
        s_german = s_english = nullptr;
    }

    static bool isComplete(const L10nResourceFile &file)
    {
        return !file.path().contains(QLatin1String("/partial/"));
    }

    static std::list<L10nResourceFile> *s_files;
    static const L10nResourceFile *s_german;
    static const L10nResourceFile *s_english;
};

std::list<L10nResourceFile> *CatalogueConsistencyTest::s_files = nullptr;
const L10nResourceFile *CatalogueConsistencyTest::s_german = nullptr;
const L10nResourceFile *CatalogueConsistencyTest::s_english = nullptr;

TEST_F(CatalogueConsistencyTest, EveryFileHasGermansKeysAndParameters)
{
    ASSERT_NE(s_german, nullptr);
    ASSERT_NE(s_english, nullptr);
    for (const L10nResourceFile &file : *s_files) {
        EXPECT_TRUE(file.faults().empty()) << file.faults().front().text().toStdString();
        EXPECT_EQ(file.language().size(), 2) << file.path().toStdString();
        for (const L10nEntry &entry : file.entries()) {
            const L10nEntry *german = s_german->find(entry.key);
            ASSERT_NE(german, nullptr)
                << file.path().toStdString() << ": " << entry.key.toStdString();
            EXPECT_EQ(entry.signatureText(), german->signatureText())
                << file.path().toStdString() << ": " << entry.key.toStdString();
        }
        if (isComplete(file)) {
            EXPECT_EQ(file.entries().size(), s_german->entries().size())
                << file.path().toStdString();
        }
    }
}

TEST_F(CatalogueConsistencyTest, NumbersAndEmojiAreKept)
{
    for (const L10nResourceFile &file : *s_files) {
        for (const L10nEntry &entry : file.entries()) {
            const QString where =
                file.path() + u':' + QString::number(entry.line) + u' ' + entry.key;
            const QString text = consistencyFixedText(entry.pieces);
            const QString german = consistencyFixedText(s_german->find(entry.key)->pieces);
            const QString english = consistencyFixedText(s_english->find(entry.key)->pieces);

            for (const QChar c : text)
                EXPECT_FALSE(c.isDigit() && c.unicode() > 0x7F) << where.toStdString();
            // English is held to German; a translation may follow either.
            const QList<qlonglong> numbers = consistencyNumbers(text);
            const QList<qlonglong> germanWithoutOne = consistencyNumbers(
                consistencyTextWithoutOneForms(s_german->find(entry.key)->pieces));
            const bool sameNumbers =
                consistencyHasOwnExampleNumber(entry.key, file.language())
                || numbers == consistencyNumbers(german)
                || consistencyNumbers(consistencyTextWithoutOneForms(entry.pieces))
                       == germanWithoutOne
                || (file.language() != u"en" && numbers == consistencyNumbers(english))
                || (consistencyWritesNumberAsWord(entry.key, file.language())
                    && consistencyIsSubset(numbers, consistencyNumbers(german)));
            EXPECT_TRUE(sameNumbers) << where.toStdString() << ": numbers differ from German";
            EXPECT_EQ(consistencyEmoji(text), consistencyEmoji(german))
                << where.toStdString() << ": emoji differ from German";
        }
    }
}

TEST_F(CatalogueConsistencyTest, CountedTextsGiveTheFormsTheirLanguageNeeds)
{
    for (const L10nResourceFile &file : *s_files) {
        for (const L10nEntry &entry : file.entries()) {
            const QString where =
                file.path() + u':' + QString::number(entry.line) + u' ' + entry.key;
            const bool counted = consistencyPlural(*s_german->find(entry.key)) != nullptr;
            const L10nPiece *plural = consistencyPlural(entry);
            ASSERT_EQ(plural != nullptr, counted) << where.toStdString();
            if (!plural)
                continue;
            QStringList forms;
            for (const L10nPluralForm &form : plural->forms)
                forms << form.category;
            EXPECT_EQ(forms, consistencyExpectedForms(entry.key, file.language()))
                << where.toStdString();
        }
    }
}

TEST_F(CatalogueConsistencyTest, TranslationsDoNotLeaveGermanOrEnglishText)
{
    for (const L10nResourceFile &file : *s_files) {
        if (file.language() == u"de" || file.language() == u"en")
            continue;
        for (const L10nEntry &entry : file.entries()) {
            if (entry.source != s_german->find(entry.key)->source
                && entry.source != s_english->find(entry.key)->source)
                continue;
            EXPECT_TRUE(consistencyKeptOnPurpose(entry.key, file.language())
                        || consistencyOnlyTerms(consistencyFixedText(entry.pieces)))
                << file.path().toStdString() << ':' << entry.line << ' ' << entry.key.toStdString()
                << ": left in German or English";
        }
    }
}

// Entries that share their German and English text but are translated apart in some
// languages: there each keeps a text of its own.
TEST_F(CatalogueConsistencyTest, PairsWithOneSourceTextStayApartWhereTheyAreTranslatedApart)
{
    const struct
    {
        const char *first;
        const char *second;
        QStringList languages;
    } pairs[] = {
        {"sendError", "errorSending", {"cs", "es", "it", "nb", "sk", "sv", "uk"}},
        {"noDocuments", "noDocumentsAvailable", {"lt", "ru", "uk"}},
    };
    for (const auto &pair : pairs) {
        for (const L10nResourceFile &file : *s_files) {
            if (!pair.languages.contains(file.language()) || !isComplete(file))
                continue;
            const L10nEntry *first = file.find(QLatin1String(pair.first));
            const L10nEntry *second = file.find(QLatin1String(pair.second));
            ASSERT_TRUE(first && second) << file.path().toStdString();
            EXPECT_NE(first->source, second->source)
                << file.path().toStdString() << ": " << pair.first << " and " << pair.second
                << " share one text";
        }
    }
}

// The checks above must see a fault where there is one: German and English hold the same
// emoji and numbers, so a made-up translation that drops them shows the test is awake.
TEST(CatalogueConsistencyChecks, NoticeWhatATranslationLost)
{
    const L10nResourceFile german = L10nResourceFile::parse(
        QStringLiteral("app_de.l10n"), QStringLiteral("a = \"Beitrag: 25 € 🎉\"\n"));
    const L10nResourceFile french = L10nResourceFile::parse(
        QStringLiteral("app_fr.l10n"), QStringLiteral("a = \"Cotisation : vingt-cinq €\"\n"));
    const QString g = consistencyFixedText(german.entries().front().pieces);
    const QString f = consistencyFixedText(french.entries().front().pieces);
    EXPECT_NE(consistencyNumbers(f), consistencyNumbers(g));
    EXPECT_NE(consistencyEmoji(f), consistencyEmoji(g));
    EXPECT_FALSE(consistencyOnlyTerms(QStringLiteral("Mitgliedsbeitrag fällig")));
    EXPECT_TRUE(consistencyOnlyTerms(QStringLiteral("Tovik · KALVORO e.V")));
}

} // namespace
