/*
 * Drives the verification tab against a fake backend: a test serves a record, opens the tab in a
 * host dialog, waits for the load, then taps, types or saves and checks the cards, the snackbar
 * and the requests sent. A successful save or upload makes the tab load the record again, so the
 * answer for that reload must be served before the button is pressed. Such a reload refreshes the
 * stage that was saved, while unsaved edits in the other stages stay.
 */
#include "support/records_tab_fixture.h"

#include "demo_verification.h"
#include "services/net/http_request.h"
#include "services/platform/file_picker.h"
#include "support/fake_file_picker.h"
#include "utils/clock.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/pill.h"
#include "widgets/verification/verification_acceptance_section.h"
#include "widgets/verification/verification_choice_box.h"
#include "widgets/verification/verification_date_field.h"
#include "widgets/verification/verification_notice_box.h"
#include "widgets/verification/verification_progress_card.h"
#include "widgets/verification/verification_save_button.h"
#include "widgets/verification/verification_stage_card.h"
#include "widgets/verification/verification_stufe1_form.h"
#include "widgets/verification/verification_stufe2_form.h"
#include "widgets/verification/verification_stufe3_form.h"
#include "widgets/verification/verification_stufe4_form.h"
#include "widgets/verification/verification_stufe5_form.h"
#include "widgets/verification/verification_upload_card.h"
#include "widgets/verification/verifizierung_tab.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using Kind = VerificationStageCard::Kind;
using F = VerificationStufe1Form;

namespace {

// The stage number goes in as a JSON number, since the reader ignores a number given as text.
// Stages left out of the list read as open.
QByteArray verifyStufen(std::initializer_list<std::pair<int, const char *>> stages)
{
    Json list = Json::array();
    for (const auto &[stufe, status] : stages)
        list.push_back({{"stufe", stufe}, {"status", status}, {"notiz", nullptr}});
    return QByteArray::fromStdString(list.dump());
}

// Starts from the demo's sample person and overwrites or adds the given keys. A change to nullptr
// stores a JSON null; it does not remove the key.
QByteArray verifyPersonal(std::initializer_list<std::pair<const char *, Json>> changes = {})
{
    Json data = Json::parse(DemoVerification::samplePersonalData().toStdString());
    for (const auto &[key, value] : changes)
        data[key] = value;
    return QByteArray::fromStdString(data.dump());
}

} // namespace

class VerifizierungTabTest : public RecordsTabFixture
{
protected:
    // The base fixture is set up first, then the defaults, which let saves and uploads succeed; a
    // test that needs a refusal replaces the route. No record is served here, so a test has to
    // call serve() or serveRecord() before it creates the tab.
    void SetUp() override
    {
        RecordsTabFixture::SetUp();
        DemoVerification::serveUpdates(backend, true);
        DemoVerification::serveProfile(backend, QStringLiteral("030 555"));
        DemoVerification::serveUpload(backend, DemoVerification::Upload::Accept);
        PlatformRegistry::instance().set<FilePicker>(picker);
    }

    // Undoes the set-up backwards: the dialog closes while the picker is still registered, and the
    // base goes last. The registry is one shared instance, so a picker left in it would reach
    // later tests.
    void TearDown() override
    {
        if (dialog)
            dialog->reject();
        PlatformRegistry::instance().remove<FilePicker>();
        RecordsTabFixture::TearDown();
    }

    // Decides what the next load receives; a tab that is already open keeps its contents until it
    // reloads. By default the record holds the sample person, no acceptances, and its payload at
    // the top level instead of under "data".
    void serve(const QByteArray &stufen, const QByteArray &personal = verifyPersonal(),
               const QByteArray &acceptances = "{}", bool underData = false)
    {
        DemoVerification::serveRecord(
            backend, DemoVerification::recordJson(stufen, personal, acceptances, underData));
    }

    // Closes the dialog of an earlier call, so a test can serve another record and open again.
    // Loading also ends when it fails, so the wait alone does not prove that a record is shown;
    // error() tells the two apart.
    VerifizierungTab *open()
    {
        if (dialog)
            dialog->reject();
        tab = new VerifizierungTab(memberNumber);
        dialog = host(tab);
        EXPECT_TRUE(waitUntil([this] { return !tab->isLoading(); }, 10s));
        return tab;
    }

    // A tap on a choice box, as its panel reports it.
    static void tap(VerificationChoiceBox *box)
    {
        // The pointer is null when boxFor found no box with the code. The assertion then leaves
        // only this helper, and the calling test runs on.
        ASSERT_TRUE(box);
        Q_EMIT box->clicked();
    }

    static VerificationChoiceBox *boxFor(const QList<VerificationChoiceBox *> &boxes,
                                         const char *code)
    {
        for (VerificationChoiceBox *box : boxes) {
            if (box->code() == QLatin1String(code))
                return box;
        }
        return nullptr;
    }

    // Climbs from the button to the stage card around it and unfolds that card before the click,
    // as a user would have to. A button outside a stage card is simply clicked.
    void press(QPushButton *button)
    {
        QWidget *card = button->parentWidget();
        while (card && !qobject_cast<VerificationStageCard *>(card))
            card = card->parentWidget();
        if (auto *stage = qobject_cast<VerificationStageCard *>(card))
            stage->setExpanded(true);
        button->click();
    }

    // Takes the newest request to the path. If nothing was sent it gives a JSON null, so a
    // comparison in the test fails instead of reading from an empty list.
    Json lastBody(const char *path) const
    {
        const auto sent = backend.requestsTo(QString::fromLatin1(path));
        if (sent.isEmpty())
            return Json();
        return Json::parse(sent.last().body.toStdString());
    }

    // Saves answer through the event loop, so the message needs time to appear. Text and
    // visibility are checked together: neither a message still showing from an earlier step nor a
    // hidden one with the right text is enough.
    bool snackShows(const QString &text) const
    {
        return waitUntil(
            [this, text] { return snackbar()->isShowing() && snackbar()->text() == text; }, 5s);
    }

    // Waits for the save's reload to finish.
    void settle()
    {
        EXPECT_TRUE(waitUntil([this] { return !tab->isSaving() && !tab->isLoading(); }, 10s));
    }

    // Sets only the length of the file, so one of more than 10 MB is made without writing out its
    // contents. It lies in the temporary folder and vanishes with the fixture.
    QString sparseFile(const QString &name, qint64 bytes)
    {
        const QString path = files.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(bytes));
        return path;
    }

    // Shared with the registry: the tab asks this same object for files, while the test sets its
    // answers and reads what was requested.
    std::shared_ptr<FakeFilePicker> picker = std::make_shared<FakeFilePicker>();
    QTemporaryDir files;
    // Qt may delete the tab and the dialog on its own; these pointers then become null, which is
    // what open() and TearDown() test before using the dialog.
    QPointer<VerifizierungTab> tab;
    QPointer<TabHostDialog> dialog;
};

TEST_F(VerifizierungTabTest, CardsUnlockAndCountByTheRecord)
{
    // Each row gives a record and what all five cards must make of it. In the second, stages 1 to
    // 3 are done and the payment is skipped, so the count is 3 of 4 and stage 5 is already open.
    // In the third, the stage "2" given as text is not matched: only stage 1 counts, and stage 3
    // still waits for stage 2.
    const struct
    {
        const char *name;
        QByteArray stufen;
        QByteArray personal;
        QString steps;
        std::array<Kind, 5> kinds;
        std::array<QString, 5> lines;
    } cases[] = {
        {"empty",
         "[]",
         verifyPersonal({{"finanzielle_situation", nullptr}}),
         QStringLiteral("0/5 Stufen erledigt"),
         {Kind::Open, Kind::Locked, Kind::Locked, Kind::Locked, Kind::Locked},
         {QString(), QStringLiteral("Bitte schließen Sie zuerst Stufe 1 ab."),
          QStringLiteral("Bitte schließen Sie zuerst Stufe 2 ab."),
          QStringLiteral("Bitte schließen Sie zuerst Stufe 3 ab."),
          QStringLiteral("Bitte schließen Sie zuerst Stufe 4 ab.")}},
        {"benefits with stage 3 filled",
         verifyStufen({{1, "geprueft"}, {2, "geprueft"}, {3, "ausgefuellt"}}),
         verifyPersonal({{"finanzielle_situation", "buergergeld"}}),
         QStringLiteral("3/4 Stufen erledigt"),
         {Kind::Open, Kind::Open, Kind::Open, Kind::Skipped, Kind::Open},
         {QString(), QString(), QString(),
          QStringLiteral("Bei Bürgergeld/Sozialamt entfällt die Zahlungsmethode."), QString()}},
        {"a stage number as text",
         R"([{"stufe":1,"status":"geprueft"},{"stufe":"2","status":"geprueft"}])",
         verifyPersonal(),
         QStringLiteral("1/5 Stufen erledigt"),
         {Kind::Open, Kind::Open, Kind::Locked, Kind::Locked, Kind::Locked},
         {QString(), QString(), QStringLiteral("Bitte schließen Sie zuerst Stufe 2 ab."),
          QStringLiteral("Bitte schließen Sie zuerst Stufe 3 ab."),
          QStringLiteral("Bitte schließen Sie zuerst Stufe 4 ab.")}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        serve(row.stufen, row.personal);
        open();
        ASSERT_FALSE(tab->error());
        EXPECT_EQ(tab->progressCard()->stepsText(), row.steps);
        for (int n = 1; n <= 5; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(tab->card(n)->kind(), row.kinds[size_t(n - 1)]);
            EXPECT_EQ(tab->card(n)->lineText(), row.lines[size_t(n - 1)]);
        }
    }
    // The tab still shows the last row here, where stage 2 is open without a usable status and
    // stage 3 is locked.
    EXPECT_EQ(tab->card(2)->pill()->text(), QStringLiteral("Offen"));
    EXPECT_EQ(tab->card(3)->pill()->text(), QStringLiteral("Gesperrt"));
    EXPECT_EQ(tab->card(4)->titleText(), QStringLiteral("④ Zahlungsmethode"));
}

TEST_F(VerifizierungTabTest, StatusesShowTheirPillBannersAndEditability)
{
    DemoVerification::serveRecord(
        backend, DemoVerification::recordJson(
                     R"([{"stufe":1,"status":"geprueft"},{"stufe":2,"status":"ausgefuellt"},
                         {"stufe":3,"status":"abgelehnt","notiz":"Bescheid fehlt"},
                         {"stufe":4,"status":"in_pruefung"}])",
                     verifyPersonal(), "{}"));
    open();
    EXPECT_EQ(tab->card(1)->pill()->text(), QStringLiteral("Geprüft"));
    EXPECT_EQ(tab->card(1)->bannerTexts(),
              (QStringList{QStringLiteral("Diese Stufe wurde geprüft und genehmigt."),
                           QStringLiteral("Änderungen nur über Live-Chat möglich.")}));
    EXPECT_FALSE(tab->stufe1Form()->isEditable());
    // Asks whether the button would show if its form did. A plain visibility check would also be
    // false for a card that is merely folded, and so prove nothing.
    EXPECT_FALSE(tab->stufe1Form()->saveButton()->isVisibleTo(tab->stufe1Form()));
    EXPECT_EQ(tab->card(2)->bannerTexts(),
              QStringList{QStringLiteral("Wartet auf Prüfung durch den Vorstand.")});
    EXPECT_EQ(tab->card(3)->pill()->text(), QStringLiteral("Abgelehnt"));
    EXPECT_EQ(tab->card(3)->bannerTexts(),
              QStringList{QStringLiteral("Abgelehnt: Bescheid fehlt")});
    // A rejected stage can be filled in again, unlike a checked one.
    EXPECT_TRUE(tab->stufe3Form()->isEditable());
    // Stage 3 rejected: stage 4 waits for it. An unknown status reads "Offen", is read-only and
    // opens nothing after it.
    EXPECT_EQ(tab->card(4)->kind(), Kind::Locked);

    // The unknown status moves to stage 1, because stage 4 above was locked by the rejected stage
    // before it and could not show how the status itself is treated.
    DemoVerification::serveRecord(
        backend, DemoVerification::recordJson(R"([{"stufe":1,"status":"in_pruefung"}])",
                                              verifyPersonal(), "{}"));
    open();
    EXPECT_EQ(tab->card(1)->kind(), Kind::Open);
    EXPECT_EQ(tab->card(1)->pill()->text(), QStringLiteral("Offen"));
    EXPECT_FALSE(tab->stufe1Form()->isEditable());
    EXPECT_EQ(tab->card(2)->kind(), Kind::Locked);
}

TEST_F(VerifizierungTabTest, AFailedLoadShowsTheErrorAndRetryShowsTheRecord)
{
    // Three ways to fail, all with HTTP status 200. The server's own message is shown if there is
    // one, otherwise a general text. The third answer reports success but holds the postal code as
    // a number, which makes the reader throw and leads to the text for unexpected errors.
    const struct
    {
        const char *name;
        QByteArray answer;
        int status;
        QString error;
    } cases[] = {
        {"refused with a message", R"({"success":false,"message":"Gesperrt"})", 200,
         QStringLiteral("Gesperrt")},
        {"refused without one", R"({"success":false})", 200, QStringLiteral("Fehler beim Laden")},
        {"numeric postal code",
         DemoVerification::recordJson("[]", verifyPersonal({{"plz", 51147}}), "{}"), 200,
         l10n->errorUnexpected()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        DemoVerification::serveRecord(backend, row.answer, row.status);
        open();
        EXPECT_EQ(tab->error(), row.error);
        EXPECT_EQ(tab->loadState()->state(), LoadStateView::State::Error);
    }
    // Served before the click, since the retry sends its request right away. The payload sits
    // under "data" this time, so that layout is also tried through the tab.
    serve(verifyStufen({{1, "geprueft"}}), verifyPersonal(), "{}", true);
    QTest::mouseClick(tab->loadState()->retryButton(), Qt::LeftButton);
    // Holds directly after the click, without running the loop: the load has to start within the
    // click itself, or the wait below would end at once with the old error.
    EXPECT_TRUE(tab->isLoading());
    ASSERT_TRUE(waitUntil([this] { return !tab->isLoading(); }));
    EXPECT_FALSE(tab->error());
    EXPECT_EQ(tab->loadState()->state(), LoadStateView::State::Content);
    EXPECT_EQ(tab->card(1)->pill()->text(), QStringLiteral("Geprüft"));
}

TEST_F(VerifizierungTabTest, AnOlderLoadAnsweringLateIsDropped)
{
    // The queued answer goes to the first request and takes 600 ms, while the reload is answered
    // from the normal route. The older "abgelehnt" therefore arrives after the newer "geprueft".
    FakeResponse late = FakeResponse::json(
        DemoVerification::recordJson(verifyStufen({{1, "abgelehnt"}}), verifyPersonal(), "{}"));
    late.delayMs = 600;
    backend.enqueue("GET", QString::fromLatin1(DemoVerification::recordPath), late);
    serve(verifyStufen({{1, "geprueft"}}));
    // Built by hand because open() would wait for the first load to finish, and the second one has
    // to start while the first is still under way.
    tab = new VerifizierungTab(memberNumber);
    dialog = host(tab);
    tab->reload();
    ASSERT_TRUE(waitUntil([this] { return !tab->isLoading(); }));
    EXPECT_EQ(tab->card(1)->status(), QStringLiteral("geprueft"));
    // Runs past the 600 ms delay, so the late answer has had time to arrive before the status is
    // checked a second time.
    spinFor(900ms);
    EXPECT_EQ(tab->card(1)->status(), QStringLiteral("geprueft"));
}

TEST_F(VerifizierungTabTest, CitizenshipChoosesTheResidenceInput)
{
    // A citizenship that is neither German nor of the EU or EEA, so the residence title is chosen
    // from the list and a stored title matters.
    serve("[]", verifyPersonal({{"staatsangehoerigkeit", "türkisch"},
                                {"aufenthaltsstatus", "Niederlassungserlaubnis unbefristet"}}));
    open();
    VerificationStufe1Form *form = tab->stufe1Form();
    // Loaded: the stored text is read as its code, and filling ran no listener.
    EXPECT_EQ(form->aufenthaltsstatus(), QStringLiteral("niederlassungserlaubnis"));
    EXPECT_EQ(form->residenceBox()->currentData().toString(),
              QStringLiteral("niederlassungserlaubnis"));
    // The typed text is compared without outer spaces or case, and "austrian" shows that English
    // words are known too. Two nationalities in one field count as neither German nor EU, so the
    // list appears with nothing chosen. An empty field has no status and shows the waiting note.
    const struct
    {
        const char *typed;
        QWidget *shown;
        std::optional<QString> status;
    } cases[] = {
        {" Deutsch ", form->germanNote(), QStringLiteral("deutsch")},
        {"austrian", form->euEeaNote(), QStringLiteral("eu_eea_freizuegigkeit")},
        {"deutsch, rumänisch", form->residenceInput(), std::nullopt},
        {"", form->awaitingNote(), std::nullopt},
    };
    tab->card(1)->setExpanded(true);
    for (const auto &row : cases) {
        SCOPED_TRACE(row.typed);
        form->field(F::Staatsangehoerigkeit)->setText(QString::fromUtf8(row.typed));
        // Exactly one of the four inputs may show at a time, so the other three are checked to be
        // hidden as well.
        for (QWidget *input :
             {static_cast<QWidget *>(form->germanNote()), static_cast<QWidget *>(form->euEeaNote()),
              static_cast<QWidget *>(form->awaitingNote()), form->residenceInput()})
            EXPECT_EQ(input->isVisibleTo(form), input == row.shown);
        EXPECT_EQ(form->aufenthaltsstatus(), row.status);
    }
    // The title loaded at the start does not come back after the citizenship has passed through
    // other values; it would have to be chosen anew.
    EXPECT_EQ(form->residenceBox()->currentIndex(), -1);
}

TEST_F(VerifizierungTabTest, TypingANationalityKeepsFocusAndCursor)
{
    serve("[]", verifyPersonal({{"staatsangehoerigkeit", ""}}));
    open();
    // A widget gets keyboard focus only in an active window; without this the focus checks below
    // would fail whatever the form does.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    tab->card(1)->setExpanded(true);
    QLineEdit *field = tab->stufe1Form()->field(F::Staatsangehoerigkeit);
    field->setFocus();
    const QString word = QStringLiteral("deutschland");
    // Types letter by letter and checks after each one, because the inputs below the field change
    // on the way: "deutsch" is complete after the seventh letter and no longer matches after the
    // eighth. A form that rebuilt the field at that point would lose focus or cursor.
    for (int i = 0; i < word.size(); ++i) {
        QTest::keyClick(field, word.at(i).toLatin1());
        ASSERT_TRUE(field->hasFocus()) << i;
        EXPECT_EQ(field->cursorPosition(), i + 1);
        EXPECT_EQ(field->text(), word.left(i + 1));
    }
    // "deutsch" on the way showed the German note, the last letters the residence list.
    EXPECT_TRUE(tab->stufe1Form()->residenceInput()->isVisibleTo(tab->stufe1Form()));
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(VerifizierungTabTest, StageOneChecksThenSendsTheFormKeepingTheLandline)
{
    // "Touristenvisum" matches no residence code, so the form starts without a title. The blank
    // birth name and the empty e-mail are there to show that empty optional fields are left out of
    // the body sent.
    serve("[]", verifyPersonal({{"geburtsname", "  "},
                                {"email", ""},
                                {"staatsangehoerigkeit", "türkisch"},
                                {"aufenthaltsstatus", "Touristenvisum"}}));
    open();
    VerificationStufe1Form *form = tab->stufe1Form();
    const char *path = DemoVerification::personalDataPath;

    // A third country without a residence title.
    press(form->saveButton());
    EXPECT_TRUE(snackShows(l10n->wizardStufe1dAufenthaltRequired()));
    // A required field emptied.
    form->field(F::Muttersprache)->setText(QStringLiteral("  "));
    // The residence title is still missing too, yet the message is now about the required fields:
    // the empty field is reported first.
    press(form->saveButton());
    EXPECT_TRUE(snackShows(l10n->fillRequiredFields()));
    // Both attempts above were stopped in the form, before a request was made.
    EXPECT_TRUE(backend.requestsTo(QString::fromLatin1(path)).isEmpty());

    form->field(F::Muttersprache)->setText(QStringLiteral("Türkisch"));
    form->field(F::Vorname)->setText(QStringLiteral("  Erika "));
    // Setting the index from code does not send activated(), which Qt keeps for a choice by the
    // user, so the test sends it itself.
    form->residenceBox()->setCurrentIndex(0);
    Q_EMIT form->residenceBox()->activated(0);
    press(form->saveButton());
    EXPECT_TRUE(snackShows(l10n->personalDataSaved()));
    settle();
    const Json body = lastBody(path);
    // The name arrives without its outer spaces, the residence title as its code, and the birth
    // date in ISO form. The landline is the stored one, although this test never enters it.
    const Json expected = Json::parse(R"({"vorname":"Erika","vorname2":"Maria",
        "nachname":"Mustermann","strasse":"Heidestraße","hausnummer":"17","plz":"51147",
        "ort":"Köln","bundesland":"Nordrhein-Westfalen","land":"Deutschland",
        "telefon_mobil":"+49 151 2345678","telefon_fix":"0221 987654",
        "geburtsdatum":"1985-04-12","geburtsort":"Köln","geschlecht":"weiblich",
        "familienstand":"verheiratet","staatsangehoerigkeit":"türkisch",
        "aufenthaltsstatus":"aufenthaltserlaubnis","muttersprache":"Türkisch"})");
    EXPECT_EQ(body, expected) << body.dump();
    // The record had a landline, so there was no reason to ask the profile.
    EXPECT_TRUE(backend.requestsTo(QString::fromLatin1(DemoVerification::profilePath)).isEmpty());
}

TEST_F(VerifizierungTabTest, ALandlineTheRecordLacksIsReadFromTheProfile)
{
    // A null landline makes the save look it up first; "030 555" is what SetUp put into the
    // profile.
    serve("[]", verifyPersonal({{"telefon_fix", nullptr}}));
    open();
    press(tab->stufe1Form()->saveButton());
    settle();
    EXPECT_EQ(lastBody(DemoVerification::personalDataPath)["telefon_fix"], "030 555");

    // Absent from the profile too: the empty text.
    DemoVerification::serveProfile(backend, QString(), false);
    press(tab->stufe1Form()->saveButton());
    settle();
    EXPECT_EQ(lastBody(DemoVerification::personalDataPath)["telefon_fix"], "");

    // A profile that cannot be read stops the save.
    backend.clearRequests();
    // A profile that cannot be read is not the same as one without a number: sending an empty
    // landline here could wipe out a stored one. The requests were cleared before, so the check
    // for no save covers this press alone.
    backend.setRoute("POST", QString::fromLatin1(DemoVerification::profilePath),
                     FakeResponse::json("<html>", 500));
    press(tab->stufe1Form()->saveButton());
    EXPECT_TRUE(waitUntil([this] { return snackbar()->kind() == Snackbar::Kind::Error; }, 5s));
    settle();
    EXPECT_TRUE(
        backend.requestsTo(QString::fromLatin1(DemoVerification::personalDataPath)).isEmpty());
}

TEST_F(VerifizierungTabTest, StageTwoSendsStoredValuesForEmptiedFieldsAndKeepsOtherEdits)
{
    // Without a stored member type nothing is chosen in stage 2, so the first press must be turned
    // down before it sends anything.
    serve(verifyStufen({{1, "geprueft"}}), verifyPersonal({{"mitgliedsart", nullptr}}));
    open();
    VerificationStufe1Form *one = tab->stufe1Form();
    // Saving stage 2 also sends the person's data from stage 1. Each field emptied here must go
    // out with its stored value, such as "Erika", while the changed town below goes out as typed.
    for (F::Field field : {F::Vorname, F::Nachname, F::Land, F::TelefonMobil})
        one->field(field)->clear();
    one->field(F::Ort)->setText(QStringLiteral("Bonn"));
    // An unsaved choice in a third stage: it must neither enter the body of stage 2 nor be lost in
    // the reload.
    tap(boxFor(tab->stufe3Form()->boxes(), "sozialamt"));

    press(tab->stufe2Form()->saveButton());
    EXPECT_TRUE(snackShows(l10n->selectMemberType()));
    EXPECT_TRUE(
        backend.requestsTo(QString::fromLatin1(DemoVerification::personalDataPath)).isEmpty());

    tap(boxFor(tab->stufe2Form()->boxes(), "foerdermitglied"));
    // The reload brings back the stored member type of the server.
    serve(verifyStufen({{1, "geprueft"}, {2, "ausgefuellt"}}),
          verifyPersonal({{"mitgliedsart", "ehrenmitglied"}}));
    press(tab->stufe2Form()->saveButton());
    EXPECT_TRUE(snackShows(l10n->memberTypeSaved()));
    settle();
    const Json body = lastBody(DemoVerification::personalDataPath);
    const Json expected = Json::parse(R"({"vorname":"Erika","vorname2":"Maria",
        "nachname":"Mustermann","strasse":"Heidestraße","hausnummer":"17","plz":"51147",
        "ort":"Bonn","bundesland":"Nordrhein-Westfalen","land":"Deutschland",
        "telefon_mobil":"+49 151 2345678","telefon_fix":"0221 987654",
        "mitgliedsart":"foerdermitglied"})");
    EXPECT_EQ(body, expected) << body.dump();

    // The member type served differs from the one tapped, which proves that stage 2 was filled
    // from the reloaded record and did not just keep its choice.
    EXPECT_EQ(tab->stufe2Form()->mitgliedsart(), QStringLiteral("ehrenmitglied"));
    EXPECT_EQ(one->field(F::Ort)->text(), QStringLiteral("Bonn"));
    // The stored name was sent in its place, but the field itself stays empty as the user left it.
    EXPECT_EQ(one->field(F::Vorname)->text(), QString());
    EXPECT_EQ(tab->stufe3Form()->finanzielleSituation(), QStringLiteral("sozialamt"));
    // The press had unfolded the card of stage 2; after a successful save it is folded again along
    // with the rest.
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(tab->card(n)->isExpanded());
}

TEST_F(VerifizierungTabTest, ABenefitsChoiceSkipsThePaymentAtOnceWithoutTouchingStageOne)
{
    // Stage 2 is done, so stage 3 is open for editing. Stage 1 is open as well and holds the
    // unsaved edit that the recalculation must leave alone.
    serve(verifyStufen({{1, "offen"}, {2, "geprueft"}, {3, "offen"}}));
    open();
    ASSERT_TRUE(tab->stufe3Form()->isEditable());
    tab->stufe1Form()->field(F::Ort)->setText(QStringLiteral("Bonn"));
    EXPECT_EQ(tab->progressCard()->total(), 5);
    EXPECT_FALSE(tab->stufe3Form()->exemptBox()->isVisibleTo(tab->stufe3Form()));

    // Nothing is saved or loaded between this tap and the checks: cards and progress are worked
    // out again from the unsaved choice. Only stage 2 is done, so the count becomes 1 of 4, and
    // stage 5 now names stage 3 as the one to finish.
    tap(boxFor(tab->stufe3Form()->boxes(), "buergergeld"));
    EXPECT_EQ(tab->card(4)->kind(), Kind::Skipped);
    EXPECT_EQ(tab->card(4)->pill()->text(), QStringLiteral("Entfällt"));
    EXPECT_EQ(tab->progressCard()->total(), 4);
    EXPECT_EQ(tab->progressCard()->stepsText(), QStringLiteral("1/4 Stufen erledigt"));
    EXPECT_EQ(tab->card(5)->lineText(), QStringLiteral("Bitte schließen Sie zuerst Stufe 3 ab."));
    EXPECT_TRUE(tab->stufe3Form()->exemptBox()->isVisibleTo(tab->stufe3Form()));
    EXPECT_TRUE(tab->stufe3Form()->uploadBox()->isVisibleTo(tab->stufe3Form()));
    EXPECT_FALSE(tab->stufe3Form()->regularBox()->isVisibleTo(tab->stufe3Form()));
    EXPECT_EQ(tab->stufe1Form()->field(F::Ort)->text(), QStringLiteral("Bonn"));

    tap(boxFor(tab->stufe3Form()->boxes(), "nein"));
    // Back to an ordinary payment stage, which is locked because stage 3 is still open.
    EXPECT_EQ(tab->card(4)->kind(), Kind::Locked);
    EXPECT_TRUE(tab->stufe3Form()->regularBox()->isVisibleTo(tab->stufe3Form()));
}

TEST_F(VerifizierungTabTest, AStoredBenefitOutsideTheOfferStaysChosenAndExempt)
{
    serve(verifyStufen({{1, "geprueft"}, {2, "geprueft"}, {3, "ausgefuellt"}}),
          verifyPersonal({{"finanzielle_situation", "alg1"}}));
    open();
    // The stored code must have a box of its own that is already selected. It also counts as a
    // benefit: stage 4 is skipped, and stage 5 opens directly after the filled stage 3.
    VerificationChoiceBox *stored = boxFor(tab->stufe3Form()->boxes(), "alg1");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isSelected());
    EXPECT_EQ(tab->card(4)->kind(), Kind::Skipped);
    EXPECT_EQ(tab->card(5)->kind(), Kind::Open);
    EXPECT_EQ(tab->progressCard()->stepsText(), QStringLiteral("3/4 Stufen erledigt"));
}

TEST_F(VerifizierungTabTest, TheNoticeUploadChecksTheSizeFirstAndKeepsUnsavedEdits)
{
    serve(verifyStufen({{1, "offen"}, {2, "abgelehnt"}, {3, "offen"}}),
          verifyPersonal({{"finanzielle_situation", "buergergeld"}}));
    open();
    tab->stufe1Form()->field(F::Ort)->setText(QStringLiteral("Bonn"));
    tap(boxFor(tab->stufe2Form()->boxes(), "ehrenmitglied"));
    const QString path = QString::fromLatin1(DemoVerification::uploadPath);

    // One byte above the limit of 10 * 1024 * 1024 = 10485760. The size is checked before anything
    // is sent, so the backend sees no request.
    picker->answers = {{sparseFile(QStringLiteral("gross.pdf"), 10485761)}};
    press(tab->stufe3Form()->selectFileButton());
    EXPECT_TRUE(snackShows(l10n->fileTooLarge()));
    EXPECT_TRUE(backend.requestsTo(path).isEmpty());

    // Exactly at the limit, which is still allowed.
    picker->answers = {{sparseFile(QStringLiteral("genau.pdf"), 10485760)}};
    // The reload brings another situation than the one first loaded, so the check below can tell a
    // refreshed stage 3 from an untouched one.
    serve(verifyStufen({{1, "offen"}, {2, "abgelehnt"}, {3, "ausgefuellt"}}),
          verifyPersonal({{"finanzielle_situation", "sozialamt"}}));
    press(tab->stufe3Form()->selectFileButton());
    EXPECT_TRUE(snackShows(l10n->leistungsbescheidUploaded()));
    settle();
    ASSERT_EQ(backend.requestsTo(path).size(), 1);
    // The request wraps the file in further data, so a body longer than the file shows that it was
    // sent whole.
    EXPECT_GT(backend.requestsTo(path).first().body.size(), 10485760);
    EXPECT_EQ(picker->requests.last().extensions,
              (QStringList{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                           QStringLiteral("png")}));
    // Stage 3 comes from the reloaded record; the other stages keep what was typed.
    EXPECT_EQ(tab->stufe3Form()->finanzielleSituation(), QStringLiteral("sozialamt"));
    EXPECT_EQ(tab->stufe1Form()->field(F::Ort)->text(), QStringLiteral("Bonn"));
    EXPECT_EQ(tab->stufe2Form()->mitgliedsart(), QStringLiteral("ehrenmitglied"));
    // The upload card may be deleted already or only hidden; either way the user no longer sees
    // it.
    EXPECT_TRUE(navigator->findChildren<VerificationUploadCard *>().isEmpty()
                || !navigator->findChildren<VerificationUploadCard *>().first()->isVisible());

    DemoVerification::serveUpload(backend, DemoVerification::Upload::Refuse);
    // Far below the size limit, so the message that follows can come only from the server's
    // refusal.
    picker->answers = {{sparseFile(QStringLiteral("klein.pdf"), 100)}};
    press(tab->stufe3Form()->selectFileButton());
    EXPECT_TRUE(snackShows(QStringLiteral("Dateityp nicht erlaubt")));
}

TEST_F(VerifizierungTabTest, AHangingUploadEndsAtTheStallLimitAfterItsLastByte)
{
    // Shortened before the upload starts, so the test does not have to sit through the normal
    // limit.
    HttpRequest::setStallLimitForTests(300ms);
    DemoVerification::serveUpload(backend, DemoVerification::Upload::Hang);
    serve(verifyStufen({{1, "geprueft"}, {2, "geprueft"}, {3, "offen"}}),
          verifyPersonal({{"finanzielle_situation", "buergergeld"}}));
    open();
    picker->answers = {{sparseFile(QStringLiteral("scan.pdf"), 4096)}};
    QElapsedTimer clock;
    clock.start();
    press(tab->stufe3Form()->selectFileButton());
    // Seeing the upload under way first gives the later check that it has ended a meaning; without
    // it, an upload that never began would pass too.
    ASSERT_TRUE(waitUntil([this] { return tab->isUploading(); }, 5s));
    EXPECT_TRUE(snackShows(l10n->errorTimeout()));
    // The upload may not be given up before the limit has passed.
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_FALSE(tab->isUploading());
    // A timed-out upload is not sent a second time.
    EXPECT_EQ(backend.requestsTo(QString::fromLatin1(DemoVerification::uploadPath)).size(), 1);
}

TEST_F(VerifizierungTabTest, PaymentAndStartSendWhatWasChosen)
{
    // The retroactive fee runs up to today, so the date is fixed to keep the amounts below
    // constant.
    Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
    serve(
        verifyStufen({{1, "geprueft"}, {2, "geprueft"}, {3, "geprueft"}, {4, "offen"}}),
        verifyPersonal({{"zahlungsmethode", nullptr}, {"mitgliedschaftsbeginn_option", nullptr}}));
    open();
    press(tab->stufe4Form()->saveButton());
    EXPECT_TRUE(snackShows(l10n->selectPaymentMethod()));
    tap(boxFor(tab->stufe4Form()->boxes(), "ueberweisung"));
    // No payment day is needed for a bank transfer: the reminder is hidden, and the body sent
    // further down holds the method alone.
    EXPECT_FALSE(tab->stufe4Form()->reminder()->isVisibleTo(tab->stufe4Form()));
    press(tab->stufe4Form()->saveButton());
    EXPECT_TRUE(snackShows(l10n->paymentDataSaved()));
    settle();
    EXPECT_EQ(lastBody(DemoVerification::paymentPath),
              Json::parse(R"({"zahlungsmethode":"ueberweisung"})"));

    // Stage 5, opened by a filled stage 4.
    serve(verifyStufen({{1, "geprueft"}, {2, "geprueft"}, {3, "geprueft"}, {4, "ausgefuellt"}}),
          verifyPersonal({{"mitgliedschaftsbeginn_option", nullptr}}));
    open();
    VerificationStufe5Form *five = tab->stufe5Form();
    press(five->saveButton());
    EXPECT_TRUE(snackShows(l10n->selectOption()));
    tap(boxFor(five->boxes(), "gruendungsdatum"));
    EXPECT_TRUE(five->feeBox()->isVisibleTo(five));
    EXPECT_EQ(five->feeBox()->title(), l10n->retroactiveFees());
    // From 1 August 2025 to the fixed 15 March 2026 is 7 months, at 25.00 each 175.00.
    EXPECT_EQ(five->feeBox()->text(),
              l10n->retroFeeCalculation(QStringLiteral("01.08.2025"), QStringLiteral("15.03.2026"),
                                        QStringLiteral("7"), QStringLiteral("175.00")));
    press(five->saveButton());
    EXPECT_TRUE(snackShows(l10n->membershipStartSaved()));
    settle();
    // The founding date is sent along with the option, although the user never typed a date.
    EXPECT_EQ(lastBody(DemoVerification::startPath),
              Json::parse(R"({"mitgliedschaftsbeginn_option":"gruendungsdatum",
                              "mitgliedschaftsbeginn_datum":"2025-08-01"})"));

    // A free date has no default: until one is set there is no fee to show, and the save is turned
    // down with a request for the date.
    tap(boxFor(five->boxes(), "anderes_datum"));
    EXPECT_FALSE(five->feeBox()->isVisibleTo(five));
    press(five->saveButton());
    EXPECT_TRUE(snackShows(l10n->selectDate()));
    five->setDatum(QDate(2026, 3, 2));
    // Start and today lie in the same month, so the box appears with 0 months and a fee of 0.00.
    EXPECT_EQ(five->feeBox()->text(),
              l10n->retroFeeCalculation(QStringLiteral("02.03.2026"), QStringLiteral("15.03.2026"),
                                        QStringLiteral("0"), QStringLiteral("0.00")));

    // This option fixes no date, so the body must carry the option alone, even though a date was
    // set a moment ago.
    tap(boxFor(five->boxes(), "ab_verifizierung"));
    EXPECT_FALSE(five->feeBox()->isVisibleTo(five));
    press(five->saveButton());
    EXPECT_TRUE(snackShows(l10n->membershipStartSaved()));
    settle();
    EXPECT_EQ(lastBody(DemoVerification::startPath),
              Json::parse(R"({"mitgliedschaftsbeginn_option":"ab_verifizierung"})"));
}

TEST_F(VerifizierungTabTest, AFailedSaveSaysWhyAndKeepsTheEntries)
{
    // Saves are now refused with the server's own text, which has to reach the user unchanged.
    DemoVerification::serveUpdates(backend, false, QStringLiteral("Nicht erlaubt"));
    serve(verifyStufen({{1, "geprueft"}, {2, "geprueft"}, {3, "offen"}}));
    open();
    tap(boxFor(tab->stufe3Form()->boxes(), "sozialamt"));
    press(tab->stufe3Form()->saveButton());
    EXPECT_TRUE(snackShows(QStringLiteral("Nicht erlaubt")));
    EXPECT_EQ(snackbar()->kind(), Snackbar::Kind::Error);
    settle();
    // A refused save must not bring back the stored value; the choice stays so the user can try
    // again, and the button leaves its saving state.
    EXPECT_EQ(tab->stufe3Form()->finanzielleSituation(), QStringLiteral("sozialamt"));
    EXPECT_FALSE(tab->stufe3Form()->saveButton()->isSaving());

    // The same refusal without a message: the tab falls back to its general error text.
    DemoVerification::serveUpdates(backend, false);
    press(tab->stufe3Form()->saveButton());
    EXPECT_TRUE(snackShows(l10n->notifError()));
}

TEST_F(VerifizierungTabTest, TheAcceptanceSectionCountsPresentValues)
{
    // The summary counts values that are not null, so the empty text is included and the total is
    // 2. The lines ask for real text, which is why only the second one reads as accepted.
    serve("[]", verifyPersonal(),
          R"({"datenschutz":null,"satzung":"2025-08-03T09:05:00Z","widerrufsbelehrung":""})");
    open();
    VerificationAcceptanceSection *section = tab->acceptances();
    EXPECT_TRUE(section->isVisibleTo(tab));
    EXPECT_EQ(section->summaryText(), l10n->acceptedAtRegCount(2));
    EXPECT_EQ(section->lineText(0), QStringLiteral("Nicht akzeptiert"));
    // The time is shown as the stamp gives it, 09:05.
    EXPECT_EQ(section->lineText(1), l10n->acceptedOn(QStringLiteral("03.08.2025, 09:05")));
    EXPECT_EQ(section->pillText(1), l10n->statusAccepted());
    EXPECT_EQ(section->lineText(2), QStringLiteral("Nicht akzeptiert"));
    EXPECT_EQ(section->pillText(2), QStringLiteral("Offen"));

    // Stamps with a space instead of the T are stored as well. Only one value is present now, so
    // the summary drops to 1.
    serve("[]", verifyPersonal(), R"({"satzung":"2025-08-03 10:15:00","datenschutz":null,
                                     "widerrufsbelehrung":null})");
    open();
    EXPECT_EQ(tab->acceptances()->summaryText(), l10n->acceptedAtRegCount(1));
    // A text that is no date is shown as it stands.
    EXPECT_EQ(VerificationAcceptanceSection::formatStamp(QStringLiteral("bald")),
              QStringLiteral("bald"));

    // Without any keys there is nothing to list, and the whole section is hidden.
    serve("[]", verifyPersonal(), "{}");
    open();
    EXPECT_FALSE(tab->acceptances()->isVisibleTo(tab));
}
