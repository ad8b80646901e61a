/*
 * Checks how raw JSON answers become typed records, without a network or a widget. The answer
 * readers look at success and give back a ServiceAnswer, either a refusal with an optional message
 * or an accepted value; a list or payload of the wrong kind in an accepted answer throws
 * std::runtime_error instead. Callers therefore have three outcomes to tell apart, and must rule
 * out a refusal before they take the value. Counts and sizes are read more leniently, so a whole
 * number sent as text still counts.
 */
#include "services/records/dokument.h"
#include "services/records/dokument_download.h"
#include "services/records/dokumente_list.h"
#include "services/records/mitglied_profile.h"
#include "services/records/verwarnungen_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Json = nlohmann::ordered_json;

// Values that merely resemble true, such as 1 or the text "true", are refused, and so is an answer
// that is not an object. An empty or null message counts as none, so a caller can put its own
// wording there.
TEST(RecordsAnswers, OnlyTheBooleanTrueAcceptsAndTheMessageExplainsARefusal)
{
    const struct
    {
        const char *answer;
        bool refused;
        std::optional<QString> message;
    } cases[] = {
        {R"({"success":true})", false, std::nullopt},
        {R"({"success":1})", true, std::nullopt},
        {R"({"success":"true"})", true, std::nullopt},
        {R"({"success":false,"message":"Nicht angemeldet"})", true,
         QStringLiteral("Nicht angemeldet")},
        {R"({"success":false,"message":""})", true, std::nullopt},
        {R"({"success":false,"message":null})", true, std::nullopt},
        {R"({"message":"kein success"})", true, QStringLiteral("kein success")},
        {R"([])", true, std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        const Json answer = Json::parse(row.answer);
        const auto documents = DokumenteList::read(answer);
        const auto warnings = VerwarnungenList::read(answer);
        const auto profile = MitgliedProfile::read(answer);
        EXPECT_EQ(documents.refused(), row.refused);
        EXPECT_EQ(warnings.refused(), row.refused);
        EXPECT_EQ(profile.refused(), row.refused);
        EXPECT_EQ(documents.refusalMessage(), row.message);
        EXPECT_EQ(warnings.refusalMessage(), row.message);
        EXPECT_EQ(profile.refusalMessage(), row.message);
    }
}

TEST(RecordsAnswers, DocumentsComeFromDataOrTheAnswerWithTheServersTotal)
{
    const struct
    {
        const char *answer;
        int count;
        // Taken from stats.total and not from the list: a total of 4 with no documents stays 4,
        // and one entry without a usable total gives 0. The text "7" becomes 7, while the fraction
        // 2.5 gives 0 and is not rounded.
        qint64 total;
    } cases[] = {
        {R"({"success":true})", 0, 0},
        {R"({"success":true,"stats":{"total":4}})", 0, 4},
        {R"({"success":true,"dokumente":[{"id":1},{"id":2},{"id":3}],"stats":{"total":5}})", 3, 5},
        {R"({"success":true,"data":{"dokumente":[{"id":1}],"stats":{"total":"7"}}})", 1, 7},
        {R"({"success":true,"data":{"dokumente":null,"stats":null}})", 0, 0},
        {R"({"success":true,"dokumente":[{"id":1}],"stats":{"total":2.5}})", 1, 0},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        const auto answer = DokumenteList::read(Json::parse(row.answer));
        ASSERT_FALSE(answer.refused());
        EXPECT_EQ(answer->dokumente.size(), row.count);
        EXPECT_EQ(answer->total, row.total);
    }
    // An answer the tab cannot read is a failed load, not an empty list.
    for (const char *broken :
         {R"({"success":true,"dokumente":[1,2]})", R"({"success":true,"dokumente":{"id":1}})",
          R"({"success":true,"stats":[5]})"}) {
        // The strings are valid JSON, so it is the reader that throws: for numbers as documents,
        // an object as the list and an array as stats.
        EXPECT_THROW(DokumenteList::read(Json::parse(broken)), std::runtime_error) << broken;
    }
}

TEST(RecordsAnswers, ADocumentsFieldsAndTheirFallbacks)
{
    const struct
    {
        const char *entry;
        const char *title;
        // The part after the last dot of original_filename, in lower case: a.tar.GZ gives gz,
        // while README and x. give nothing.
        const char *extension;
        // Whole numbers count as numbers or as text, but 2048.5 gives 0 in either form. The sign
        // is kept, so -3 stays -3.
        qint64 filesize;
        std::optional<qint64> id;
        const char *beschreibung;
    } cases[] = {
        {R"({"id":3,"dokument_name":"Bescheid","original_filename":"b.PDF","filesize":2048})",
         "Bescheid", "pdf", 2048, 3, ""},
        {R"({"id":"4","original_filename":"foto.jpeg","filesize":"2048"})", "foto.jpeg", "jpeg",
         2048, 4, ""},
        {R"({"filesize":2048.5,"beschreibung":""})", "", "", 0, std::nullopt, ""},
        {R"({"original_filename":"README","filesize":"2048.5","beschreibung":42})", "README", "", 0,
         std::nullopt, "42"},
        {R"({"dokument_name":null,"original_filename":"a.tar.GZ","beschreibung":true})", "a.tar.GZ",
         "gz", 0, std::nullopt, "true"},
        {R"({"dokument_name":"<b>x</b>","original_filename":"x.","filesize":-3})", "<b>x</b>", "",
         -3, std::nullopt, ""},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.entry);
        const Dokument dokument = Dokument::read(Json::parse(row.entry));
        EXPECT_EQ(dokument.title, QString::fromUtf8(row.title));
        EXPECT_EQ(dokument.extension, QString::fromUtf8(row.extension));
        EXPECT_EQ(dokument.filesize, row.filesize);
        EXPECT_EQ(dokument.id, row.id);
        EXPECT_EQ(dokument.beschreibung, QString::fromUtf8(row.beschreibung));
    }
}

// 1280 bytes are exactly 1.25 KB and become 1.3, where rounding halves to even would give 1.2.
// 1075 bytes are about 1.0498 KB and 1076 about 1.0508, one on each side of 1.05. The unit is
// chosen from the bytes before rounding, so 1048575 reads 1024.0 KB, and MB is the largest unit
// here, so 1073741824 reads 1024.0 MB.
TEST(RecordsAnswers, FileSizesWithOneDecimalAndHalvesAwayFromZero)
{
    const struct
    {
        qint64 bytes;
        const char *shown;
    } cases[] = {
        {0, "0 B"},
        {512, "512 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1280, "1.3 KB"},
        {2048, "2.0 KB"},
        {1075, "1.0 KB"},
        {1076, "1.1 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1572864, "1.5 MB"},
        {5347737, "5.1 MB"},
        {10485760, "10.0 MB"},
        {1073741824, "1024.0 MB"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(Dokument::formatFilesize(row.bytes), QString::fromLatin1(row.shown)) << row.bytes;
}

TEST(RecordsAnswers, ADownloadGivesTheNameAsReceivedAndStrictlyDecodedBytes)
{
    // The length covers nine characters and the two bytes ff fe, 11 in all. Those last two encode
    // to characters that differ between standard and URL-safe Base64, so the two texts below are
    // not the same.
    const QByteArray bytes("%PDF-1.4\n\xff\xfe", 11);
    const QString standard = QString::fromLatin1(bytes.toBase64());
    const QString urlSafe = QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
    const auto answerTo = [](const Json &answer) {
        return DokumentDownload::read(answer, QStringLiteral("original.pdf"));
    };
    // An accepted download (a refusal fails the test).
    const auto read = [&answerTo](const Json &answer) {
        const ServiceAnswer<DokumentDownload> received = answerTo(answer);
        EXPECT_TRUE(received.ok());
        // The expectation above does not stop the test, so value() is kept away from a refusal and
        // an empty download is returned.
        return received.ok() ? received.value() : DokumentDownload{};
    };
    Json nested = {
        {"success", true},
        {"data", {{"filename", "../../Bescheid.pdf"}, {"data", standard.toStdString()}}}};
    DokumentDownload download = read(nested);
    EXPECT_EQ(download.outcome, DokumentDownload::Outcome::File);
    EXPECT_EQ(download.filename, QStringLiteral("../../Bescheid.pdf"));
    EXPECT_EQ(download.bytes, bytes);

    // The file at the top level, URL-safe, without a name: the document's own name.
    download = read(Json{{"success", true}, {"data", urlSafe.toStdString()}});
    EXPECT_EQ(download.outcome, DokumentDownload::Outcome::File);
    EXPECT_EQ(download.filename, QStringLiteral("original.pdf"));
    EXPECT_EQ(download.bytes, bytes);
    download =
        DokumentDownload::read(Json{{"success", true}, {"data", "SGFsbG8="}}, std::nullopt).value();
    EXPECT_EQ(download.filename, QStringLiteral("download"));

    // An accepted answer without file contents is an outcome of its own, neither a refusal nor an
    // exception, with or without the data object.
    download = read(Json::parse(R"({"success":true,"data":{"filename":"a.pdf"}})"));
    EXPECT_EQ(download.outcome, DokumentDownload::Outcome::NoData);
    download = read(Json::parse(R"({"success":true})"));
    EXPECT_EQ(download.outcome, DokumentDownload::Outcome::NoData);
    ServiceAnswer<DokumentDownload> refused =
        answerTo(Json::parse(R"({"success":false,"message":"Kein Zugriff"})"));
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(refused.refusalMessage(), std::optional<QString>(QStringLiteral("Kein Zugriff")));
    refused = answerTo(Json::parse(R"({"success":1,"data":{"data":"SGFsbG8="}})"));
    EXPECT_TRUE(refused.refused());
    EXPECT_FALSE(refused.refusalMessage());

    EXPECT_THROW(read(Json::parse(R"({"success":true,"data":{"data":12}})")), std::runtime_error);
    // The space and the exclamation mark are outside the Base64 alphabet. Qt's default decoding
    // would skip them and still return bytes, so only strict decoding throws here.
    EXPECT_THROW(read(Json::parse(R"({"success":true,"data":{"data":"kein base64!"}})")),
                 std::runtime_error);
}

TEST(RecordsAnswers, WarningsWithTheServersCounts)
{
    // Two entries meet a total of 9, a count sent as text and no count for letzte_abmahnung, so
    // the figures below must come from stats, with 0 for the missing one.
    const auto answer = VerwarnungenList::read(Json::parse(R"({"success":true,"data":{
        "warnings":[{"typ":"letzte_abmahnung","datum":"2024-11-02","grund":"Beitrag",
                     "beschreibung":7,"created_by_name":"Vorstand"},{}],
        "stats":{"total":9,"ermahnung":2,"abmahnung":"0"}}})"));
    ASSERT_FALSE(answer.refused());
    const VerwarnungenList &list = answer.value();
    ASSERT_EQ(list.warnings.size(), 2);
    EXPECT_EQ(list.warnings[0].typ, QStringLiteral("letzte_abmahnung"));
    EXPECT_EQ(list.warnings[0].beschreibung, QStringLiteral("7"));
    EXPECT_EQ(list.warnings[0].createdByName, QStringLiteral("Vorstand"));
    EXPECT_EQ(list.warnings[1].typ, QString());
    EXPECT_EQ(list.warnings[1].grund, QString());
    EXPECT_EQ(list.total, 9);
    EXPECT_EQ(list.ermahnung, 2);
    EXPECT_EQ(list.abmahnung, 0);
    EXPECT_EQ(list.letzteAbmahnung, 0);
    EXPECT_THROW(VerwarnungenList::read(Json::parse(R"({"success":true,"warnings":["x"]})")),
                 std::runtime_error);
}

// Unlike the lists, the profile does not look into data: status stays active although data holds
// deleted. The number 100001 becomes text, and a null role and an absent last login both come out
// without a value.
TEST(RecordsAnswers, TheProfileIsTheWholeAnswerWithNumbersAsDigits)
{
    const auto answer = MitgliedProfile::read(Json::parse(
        R"({"success":true,"mitgliedernummer":100001,"status":"active","role":null,
            "data":{"status":"deleted"}})"));
    ASSERT_FALSE(answer.refused());
    EXPECT_EQ(answer->mitgliedernummer, std::optional<QString>(QStringLiteral("100001")));
    EXPECT_EQ(answer->status, std::optional<QString>(QStringLiteral("active")));
    EXPECT_FALSE(answer->role);
    EXPECT_FALSE(answer->lastLogin);
}
