/*
 * Runs the demo backend behind the real ApiService and checks that what one request saves, later
 * requests return. For each test the fixture is set up, the demo attached to its backend and the
 * member's token loaded; the requests then go through the same client calls as in the app. The
 * demo keeps its state for the length of a test, so later checks build on earlier saves and the
 * order of calls matters. A fresh demo starts each test from the initial data.
 */
#include "demo_backend.h"
#include "demo_member_records.h"
#include "demo_members.h"
#include "support/member_session_fixture.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"

#include "services/api/api_service.h"
#include "services/core/storage_keys.h"
#include "widgets/dashboard/personal_data_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using DemoJson = nlohmann::ordered_json;

namespace {

// The stand-in that scripts/demo runs, behind the app's real REST client, signed in as the demo
// member M10001 (Lena Neumann): what it answers is what a demo user sees.
class DemoBackendTest : public MemberSessionFixture
{
protected:
    // The order matters: the fixture provides the backend and the key store, the demo needs the
    // backend, and the token has to be in the store before loadTokens() reads it.
    void SetUp() override
    {
        MemberSessionFixture::SetUp();
        demo.emplace(backend);
        storage.keyStore->items.insert(SecureKeys::accessToken,
                                       DemoMembers::accessToken(QString::fromLatin1(kMember)));
        runTask(ApiService::instance().loadTokens());
    }

    // The fixture goes down first, so the demo object still exists for whatever runs during that
    // teardown.
    void TearDown() override
    {
        MemberSessionFixture::TearDown();
        demo.reset();
    }

    // Sends a new request on each call, so it shows the state after the latest save and not a kept
    // copy.
    static DemoJson profile()
    {
        return runTask(ApiService::instance().getProfile(QString::fromLatin1(kMember)));
    }

    // Unwraps the data object of the answer; without one the result is an empty object.
    static DemoJson record()
    {
        const DemoJson answer = runTask(ApiService::instance().getMyVerifizierung());
        return answer.value("data", DemoJson::object());
    }

    // Searches by stage number and not by position. "none" means that no such stage is listed,
    // which differs from the empty string for a stage without a status.
    static std::string stageStatus(const DemoJson &record, int stufe)
    {
        for (const DemoJson &stage : record.value("stufen", DemoJson::array())) {
            if (stage.value("stufe", 0) == stufe)
                return stage.value("status", std::string());
        }
        return "none";
    }

    static constexpr const char *kMember = "M10001";
    // Optional because it can be built only in SetUp, and so that TearDown can end it at a chosen
    // moment.
    std::optional<DemoBackend> demo;
};

TEST_F(DemoBackendTest, TheProfileCarriesThePersonalDataAndTheDialogSavesThem)
{
    ScopedCatalogue catalogue;
    QWidget window;
    Navigator *navigator = showNavigator(window, {900, 800}, new Page());
    QPointer<PersonalDataDialog> dialog =
        PersonalDataDialog::show(*navigator, QStringLiteral("Lena Neumann"), kMember);
    // The null check comes first because the dialog may close while the wait runs. The limit is 20
    // seconds, and the assert stops the test before it touches fields of a form that never came.
    ASSERT_TRUE(
        waitUntil([&] { return dialog && dialog->view() == PersonalDataDialog::View::Form; }, 20s));
    const std::pair<PersonalDataDialog::Field, const char *> shown[] = {
        {PersonalDataDialog::FirstName, "Lena"},
        {PersonalDataDialog::LastName, "Neumann"},
        {PersonalDataDialog::Street, "Heidestraße"},
        {PersonalDataDialog::HouseNumber, "17"},
        {PersonalDataDialog::PostalCode, "51147"},
        {PersonalDataDialog::City, "Köln"},
        {PersonalDataDialog::PhoneMobile, "+49 151 2345678"},
        {PersonalDataDialog::PhoneLandline, "0221 987654"},
    };
    for (const auto &[field, text] : shown)
        EXPECT_EQ(dialog->field(field)->text(), QString::fromUtf8(text)) << text;

    // Changes two fields and empties a third, so the checks below cover both replacing a value and
    // removing one.
    dialog->field(PersonalDataDialog::Street)->setText(QStringLiteral("Rheinufer"));
    dialog->field(PersonalDataDialog::HouseNumber)->setText(QStringLiteral("3b"));
    dialog->field(PersonalDataDialog::PhoneLandline)->clear();
    dialog->save();
    ASSERT_TRUE(waitUntil([&] { return !dialog; }, 20s)) << "closes after a saved change";

    // The next load returns the change, the profile's display name and the verification record's
    // personal data alike.
    const DemoJson saved = profile();
    EXPECT_EQ(saved.value("strasse", ""), "Rheinufer");
    EXPECT_EQ(saved.value("hausnummer", ""), "3b");
    // The fallback "-" tells a missing key from the stored empty string, which is what clearing
    // the field has to produce.
    EXPECT_EQ(saved.value("telefon_fix", "-"), "");
    EXPECT_EQ(saved.value("name", ""), "Lena Neumann");
    EXPECT_EQ(record()["personal_data"].value("strasse", ""), "Rheinufer");
    // The pointer became null when the first dialog closed, so this opens a second one, which has
    // to load the saved street from the backend.
    dialog = PersonalDataDialog::show(*navigator, QStringLiteral("Lena Neumann"), kMember);
    ASSERT_TRUE(
        waitUntil([&] { return dialog && dialog->view() == PersonalDataDialog::View::Form; }, 20s));
    EXPECT_EQ(dialog->field(PersonalDataDialog::Street)->text(), QStringLiteral("Rheinufer"));
}

TEST_F(DemoBackendTest, TheEmailChangeRefusesWhatTheServerRefusesWithItsMessage)
{
    struct Case
    {
        const char *password;
        const char *address;
        const char *message; // nullptr: accepted
    };
    // The accepted change stands last because it alters the member's address. The password cases
    // use a valid address and the address cases the right password, so each refusal has a single
    // cause. The leading space must be refused, which shows that the address is not trimmed on the
    // way.
    const Case cases[] = {
        {"", "lena.neu@example.org", DemoMemberRecords::passwordMissing},
        {"falsch", "lena.neu@example.org", DemoMemberRecords::passwordWrong},
        {DemoMemberRecords::demoPassword, " lena.neu@example.org", DemoMemberRecords::emailInvalid},
        {DemoMemberRecords::demoPassword, "lena.neu@", DemoMemberRecords::emailInvalid},
        {DemoMemberRecords::demoPassword, "lena neu@example.org", DemoMemberRecords::emailInvalid},
        {DemoMemberRecords::demoPassword, "lena@example", DemoMemberRecords::emailInvalid},
        {DemoMemberRecords::demoPassword, "Jonas.Berger@example.org",
         DemoMemberRecords::emailTaken},
        {DemoMemberRecords::demoPassword, "lena.neu@example.org", nullptr},
    };
    for (const Case &c : cases) {
        const DemoJson answer = runTask(ApiService::instance().changeEmail(
            kMember, QString::fromUtf8(c.address), QString::fromUtf8(c.password)));
        SCOPED_TRACE(std::string(c.password) + " / " + c.address);
        // A null message marks the accepted case, so the expected success follows from the same
        // field.
        EXPECT_EQ(answer.value("success", false), c.message == nullptr);
        // Guards the comparison below, which cannot take a null pointer as text.
        if (c.message) {
            EXPECT_EQ(answer.value("message", ""), c.message);
        }
    }
    EXPECT_EQ(profile().value("email", ""), "lena.neu@example.org");
}

TEST_F(DemoBackendTest, TheVerificationRecordKeepsTheSavedChoicesAndStoresTheNotices)
{
    // Stage 3, refused by the board, is corrected; the stages after it follow.
    EXPECT_EQ(stageStatus(record(), 3), "abgelehnt");
    // A missing success key reads as false here, so an answer without it fails the check. The same
    // holds for the saves that follow.
    EXPECT_TRUE(runTask(ApiService::instance().updateFinanzielleSituation(QStringLiteral("nein")))
                    .value("success", false));
    EXPECT_TRUE(
        runTask(ApiService::instance().updateZahlungsdaten(QStringLiteral("dauerauftrag"), 3))
            .value("success", false));
    EXPECT_TRUE(runTask(ApiService::instance().updateMitgliedschaftsbeginn(
                            QStringLiteral("anderes_datum"), QStringLiteral("2025-09-01")))
                    .value("success", false));
    // A copy taken at this moment; the saves further down do not change it, so the stages are
    // checked as they were after the first three updates.
    const DemoJson first = record();
    const DemoJson &data = first["personal_data"];
    EXPECT_EQ(data.value("finanzielle_situation", ""), "nein");
    EXPECT_EQ(data.value("zahlungsmethode", ""), "dauerauftrag");
    EXPECT_EQ(data.value("zahlungstag", 0), 3);
    EXPECT_EQ(data.value("mitgliedschaftsbeginn_option", ""), "anderes_datum");
    EXPECT_EQ(data.value("mitgliedschaftsbeginn_datum", ""), "2025-09-01");
    // Stage 3 has left abgelehnt, and stages 4 and 5 are filled in as well. Stage 1 was not
    // touched and must keep its checked status.
    for (int stufe : {3, 4, 5})
        EXPECT_EQ(stageStatus(first, stufe), "ausgefuellt") << stufe;
    EXPECT_EQ(stageStatus(first, 1), "geprueft");

    // A save without a day keeps the stored one; stage 2 keeps the stored country and mobile
    // number it sends empty.
    runTask(
        ApiService::instance().updateZahlungsdaten(QStringLiteral("ueberweisung"), std::nullopt));
    // The country and the mobile number are left unset on purpose. Had the save overwritten them
    // with empty text, Deutschland and the number would be missing from the second record.
    PersonalDataUpdate stage2;
    stage2.vorname = QStringLiteral("Lena");
    stage2.nachname = QStringLiteral("Neumann");
    stage2.strasse = QStringLiteral("Heidestraße");
    stage2.hausnummer = QStringLiteral("17");
    stage2.plz = QStringLiteral("51147");
    stage2.ort = QStringLiteral("Köln");
    stage2.mitgliedsart = QStringLiteral("foerdermitglied");
    EXPECT_TRUE(runTask(ApiService::instance().updatePersonalData(stage2)).value("success", false));
    const DemoJson second = record();
    // Still the day 3 from the first payment save, although the later one named no day.
    EXPECT_EQ(second["personal_data"].value("zahlungstag", 0), 3);
    EXPECT_EQ(second["personal_data"].value("mitgliedsart", ""), "foerdermitglied");
    EXPECT_EQ(second["personal_data"].value("land", ""), "Deutschland");
    EXPECT_EQ(second["personal_data"].value("telefon_mobil", ""), "+49 151 2345678");

    // A notice is stored with the record and not listed in it; a type the server does not take
    // is refused with its message.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notice = dir.filePath(QStringLiteral("bescheid.pdf"));
    const QString script = dir.filePath(QStringLiteral("bescheid.exe"));
    // Both files get the same bytes and differ only in the ending, so a refusal of the second must
    // come from its name. Each QFile closes at the end of its round, which writes the bytes out
    // before the upload reads them.
    for (const QString &path : {notice, script}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    EXPECT_TRUE(
        runTask(ApiService::instance().uploadLeistungsbescheid(notice)).value("success", false));
    const DemoJson refused = runTask(ApiService::instance().uploadLeistungsbescheid(script));
    // The fallback is true, so an answer without a success key fails instead of passing as a
    // refusal.
    EXPECT_FALSE(refused.value("success", true));
    EXPECT_EQ(refused.value("message", ""), "Dateityp nicht erlaubt");
    // Read straight from the demo's store, because the record answer does not list notices.
    const auto &stored = demo->records().record(QString::fromLatin1(kMember)).notices;
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().fileName, QStringLiteral("bescheid.pdf"));
    // The written text has eight visible characters and a line feed, which makes nine bytes. One
    // entry in the list also shows that the refused file was not stored.
    EXPECT_EQ(stored.first().size, 9);
    EXPECT_EQ(record().size(), 3u) << "stages, personal data and acceptances only";
}

TEST_F(DemoBackendTest, OwnChatMessagesCarryTheMembersNameAndTheRoutesTheAppCallsAnswer)
{
    const qint64 conversation = 42;
    // Sent before the history is read, so that the history contains it.
    runTask(ApiService::instance().sendChatMessage(conversation, kMember, QStringLiteral("Hallo")));
    const DemoJson history = runTask(ApiService::instance().getChatMessages(conversation, kMember));
    int own = 0;
    for (const DemoJson &message : history.value("messages", DemoJson::array())) {
        if (message.value("is_own", false)) {
            ++own;
            EXPECT_EQ(message.value("sender_name", ""), "Lena Neumann");
        }
    }
    // One message was sent above, so the other own message was already in the demo's history.
    // Counting also keeps the name check in the loop from passing when no own message is found.
    EXPECT_EQ(own, 2);

    QList<QString> unrouted;
    // Connected after the chat calls, so it covers the two requests that follow. Paths without a
    // route are collected, and the last check prints them if there are any.
    QObject::connect(&backend, &FakeBackend::unrouted, &backend,
                     [&](const RecordedRequest &request) { unrouted << request.path; });
    const DemoJson changelog = runTask(ApiService::instance().getChangelog());
    EXPECT_FALSE(changelog.value("versions", DemoJson::array()).empty()) << changelog.dump();
    EXPECT_TRUE(runTask(ApiService::instance().submitBugReport(
                            QStringLiteral("Die App stürzt beim Öffnen der Termine ab.")))
                    .value("success", false));
    EXPECT_TRUE(unrouted.isEmpty()) << unrouted.join(QStringLiteral(", ")).toStdString();
}

} // namespace
