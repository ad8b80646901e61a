/*
 * Drives the personal data dialog against a fake backend and checks what the user sees and what is
 * sent. Each test first registers answers for the read route and, where a save should go out, the
 * update route, because open() shows the dialog and waits for the read to finish. The test then
 * edits fields or clicks buttons and looks at the view, the field errors, the snackbar or the
 * recorded requests. Replies arrive through the event loop, so results are awaited with waitUntil.
 */
#include "support/records_tab_fixture.h"
#include "widgets/dashboard/personal_data_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {
constexpr const char *kPersonalProfile = "/api/auth/get_profile.php";
constexpr const char *kPersonalUpdate = "/api/auth/update_profile.php";
} // namespace

class PersonalDataDialogTest : public RecordsTabFixture
{
protected:
    // Returns once the dialog has left Loading, which means either Form or Failed, so a test that
    // needs the form still has to check the view.
    PersonalDataDialog *open()
    {
        dialog = PersonalDataDialog::show(*navigator, QStringLiteral("Erika Musterfrau"),
                                          QStringLiteral("M12345"));
        EXPECT_TRUE(waitUntil(
            [this] { return dialog && dialog->view() != PersonalDataDialog::View::Loading; }));
        return dialog;
    }
    QLineEdit *field(PersonalDataDialog::Field f) const { return dialog->field(f); }

    // A QPointer turns null when the dialog is destroyed, and that is how a test sees that it has
    // closed.
    QPointer<PersonalDataDialog> dialog;
};

TEST_F(PersonalDataDialogTest, LoadsStoredValuesAndSavesAllNineKeysTrimmed)
{
    // The postal code comes as a JSON number and telefon_fix is absent, so this covers conversion
    // to text and an empty field for a missing key.
    answer("POST", kPersonalProfile,
           R"({"success":true,"vorname":"Erika","nachname":"Muster-Frau","strasse":"Hauptstr.",
               "hausnummer":"5a","plz":12345,"ort":"Berlin","telefon_mobil":"+49 151 1"})");
    answer("POST", kPersonalUpdate, R"({"success":true})");
    open();
    ASSERT_EQ(dialog->view(), PersonalDataDialog::View::Form);
    EXPECT_EQ(field(PersonalDataDialog::PostalCode)->text(), QStringLiteral("12345"));
    EXPECT_EQ(field(PersonalDataDialog::PhoneLandline)->text(), QString());
    field(PersonalDataDialog::City)->setText(QStringLiteral("  Potsdam "));
    dialog->saveButton()->click();
    // Asks the backend anew on each call, so the wait below sees a request that is recorded later.
    const auto requests = [this] {
        return backend.requestsTo(QString::fromLatin1(kPersonalUpdate));
    };
    ASSERT_TRUE(waitUntil([&] { return requests().size() == 1; }));
    // The body is compared byte for byte, so key order counts too. The postal code goes out as a
    // string, "  Potsdam " loses its outer spaces, and the missing landline is sent as an empty
    // string.
    EXPECT_EQ(requests().at(0).body,
              QByteArray(R"({"mitgliedernummer":"M12345","vorname":"Erika",)"
                         R"("nachname":"Muster-Frau","strasse":"Hauptstr.","hausnummer":"5a",)"
                         R"("plz":"12345","ort":"Potsdam","telefon_mobil":"+49 151 1",)"
                         R"("telefon_fix":""})"));
    EXPECT_TRUE(waitUntil([this] { return !dialog; })) << "closes after a successful save";
    EXPECT_EQ(snackbar()->text(), l10n->dataSavedSuccess());
}

TEST_F(PersonalDataDialogTest, FailedReadShowsTheErrorViewAndRetryLoadsTheForm)
{
    answer("POST", kPersonalProfile, R"({"success":false})");
    open();
    EXPECT_EQ(dialog->view(), PersonalDataDialog::View::Failed);
    // The new answer has to be in place before the click, or the retry would read the failure
    // again.
    answer("POST", kPersonalProfile, R"({"success":true,"vorname":"Erika","nachname":"M"})");
    dialog->retryButton()->click();
    EXPECT_TRUE(waitUntil([this] { return dialog->view() == PersonalDataDialog::View::Form; }));
    EXPECT_EQ(field(PersonalDataDialog::FirstName)->text(), QStringLiteral("Erika"));
}

TEST_F(PersonalDataDialogTest, NamesAndPostalCodeDropWhatTheyDoNotTake)
{
    answer("POST", kPersonalProfile, R"({"success":true,"nachname":"O'Brien"})");
    open();
    QLineEdit *first = field(PersonalDataDialog::FirstName);
    first->setFocus();
    // The digits 3 and 2 are dropped while space and hyphen stay, which leaves six characters with
    // the cursor behind the last.
    QTest::keyClicks(first, QStringLiteral("Jo3s e-2"));
    EXPECT_EQ(first->text(), QStringLiteral("Jos e-"));
    EXPECT_EQ(first->cursorPosition(), 6);
    QLineEdit *plz = field(PersonalDataDialog::PostalCode);
    // Without the letter seven digits remain, and the seventh is cut off.
    QTest::keyClicks(plz, QStringLiteral("12a34567"));
    EXPECT_EQ(plz->text(), QStringLiteral("123456")) << "digits only, at most six";
    EXPECT_EQ(field(PersonalDataDialog::LastName)->text(), QStringLiteral("O'Brien"))
        << "loaded text is not filtered";

    // The loaded apostrophe is refused at save, so is an empty first name.
    first->clear();
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->fieldError(PersonalDataDialog::FirstName), l10n->pleaseEnterFirstName());
    EXPECT_EQ(dialog->fieldError(PersonalDataDialog::LastName), l10n->nameOnlyLetters());
    // Gives a wrongly sent request time to reach the backend; checking right after the click could
    // pass too early.
    spinFor(50ms);
    EXPECT_TRUE(backend.requestsTo(QString::fromLatin1(kPersonalUpdate)).isEmpty());

    // The rule takes accented letters such as those in Ñúñez but not the Ł. Blanks alone pass
    // here, while an empty text does not.
    const struct
    {
        const char *text;
        bool valid;
    } names[] = {{"Anne-Marie", true}, {"   ", true}, {"Ñúñez", true},   {"O'Brien", false},
                 {"Jo3", false},       {"", false},   {"Łukasz", false}, {"\u3000Ana", true}};
    for (const auto &c : names)
        EXPECT_EQ(PersonalDataDialog::isValidName(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST_F(PersonalDataDialogTest, RefusedSaveKeepsTheInputAndTheButtonComesBack)
{
    answer("POST", kPersonalProfile, R"({"success":true,"vorname":"Erika","nachname":"M"})");
    // The lambda is called on the spot and builds one response. Its 200 ms delay keeps the save
    // pending long enough for the checks right after the click to see the disabled button.
    backend.setRoute("POST", QString::fromLatin1(kPersonalUpdate), [] {
        FakeResponse response = FakeResponse::json(R"({"success":false,"message":"Gesperrt"})");
        response.delayMs = 200;
        return response;
    }());
    open();
    field(PersonalDataDialog::Street)->setText(QStringLiteral("Neue Straße"));
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isSaving());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_TRUE(waitUntil([this] { return !dialog->isSaving(); }));
    EXPECT_EQ(snackbar()->text(), QStringLiteral("Gesperrt"));
    EXPECT_EQ(snackbar()->kind(), Snackbar::Kind::Error);
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(field(PersonalDataDialog::Street)->text(), QStringLiteral("Neue Straße"));
}
