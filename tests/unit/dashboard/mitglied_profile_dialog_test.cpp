/*
 * Tests the member's profile dialog: what it shows from the server's answers, what it falls back
 * to when they fail, and the two actions started in it, changing the email address and ending a
 * session. open() shows the dialog and returns when sessions and account have finished loading, so
 * a test that needs other answers for this first load sets them before it. Answers set after
 * open() serve the actions and reloads. An action opens a further dialog, which topDialog() finds.
 * Its outcome is read from the snackbar, the tabs and the requests that the fake backend recorded.
 */
#include "demo_profile.h"
#include "support/records_tab_fixture.h"
#include "widgets/dashboard/device_logout_confirm_dialog.h"
#include "widgets/dashboard/email_change_dialog.h"
#include "widgets/dashboard/mitglied_profile_dialog.h"
#include "widgets/dashboard/mitglieder_device_widget.h"
#include "widgets/dashboard/profile_account_tab.h"
#include "widgets/kit/still_shown.h"
#include "widgets/records/mitgliedschaft_tab.h"
#include "widgets/verification/verifizierung_tab.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {
constexpr const char *kProfile = "/api/auth/get_profile.php";
constexpr const char *kSessions = "/api/auth/my_sessions.php";
constexpr const char *kDevices = "/api/auth/my_devices.php";
constexpr const char *kChangeEmail = "/api/auth/change_email.php";
constexpr const char *kRevoke = "/api/auth/revoke_my_session.php";
} // namespace

class MitgliedProfileDialogTest : public RecordsTabFixture
{
protected:
    void SetUp() override
    {
        RecordsTabFixture::SetUp();
        DemoProfile::install(backend);
        // Set last, so that this answer is the one in force for the profile route, whatever was
        // installed before it. The tests below rely on its address, role and date.
        answer("POST", kProfile,
               R"({"success":true,"data":{"name":"Erika Musterfrau","email":"erika@example.org",
                   "role":"kassenprufer","created_at":"2024-03-05T07:08:00"}})");
    }

    MitgliedProfileDialog *open(const QString &status = QStringLiteral("active"))
    {
        dialog = MitgliedProfileDialog::show(*navigator, QStringLiteral("Erika Musterfrau"),
                                             QStringLiteral("M12345"),
                                             QStringLiteral("alt@example.org"), status);
        EXPECT_TRUE(waitUntil([this] {
            // The guarded pointer is tested first, as it turns null if the dialog is deleted
            // during the wait.
            return dialog && !dialog->sessionsLoading() && !dialog->accountTab()->isLoading();
        }));
        return dialog;
    }

    template <typename T> T *topDialog()
    {
        // A dialog closed before may linger until its deferred deletion.
        T *found = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            // Reset on each try, so that a dialog found earlier and closed since is not returned.
            // If several are open the last one in child order wins, and the result is null when
            // the time runs out.
            found = nullptr;
            for (T *candidate : window.findChildren<T *>())
                if (candidate->isVisible() && !StillShown::isClosed(candidate))
                    found = candidate;
            return found != nullptr;
        }));
        return found;
    }

    QPointer<MitgliedProfileDialog> dialog;
};

TEST_F(MitgliedProfileDialogTest, StatusPillNeverCallsASuspendedAccountVerified)
{
    const struct
    {
        const char *status;
        const char *text;
        QRgb color;
    } cases[] = {{"neu", "Neu", 0xFFFF9800},
                 {"active", "Verifiziert", 0xFF4CAF50},
                 {"suspended", "Gesperrt", 0}};
    for (const auto &c : cases) {
        // Built directly and never shown: the pill and the avatar follow from the constructor's
        // arguments, so no answer has to be awaited.
        MitgliedProfileDialog shown(QStringLiteral("erika"), QStringLiteral("M12345"), QString(),
                                    QString::fromLatin1(c.status));
        EXPECT_EQ(shown.statusPillText(), QString::fromUtf8(c.text)) << c.status;
        // A colour of 0 in the table means that only the text is checked, as for the suspended
        // account.
        if (c.color) {
            EXPECT_EQ(shown.statusPillColor().rgb(), c.color) << c.status;
        }
        EXPECT_EQ(shown.avatarText(), QStringLiteral("E"));
    }
    // Without a name the avatar shows M, while "erika" above gives an upper-case E.
    MitgliedProfileDialog nameless(QString(), QStringLiteral("M12345"), QString(),
                                   QStringLiteral("active"));
    EXPECT_EQ(nameless.avatarText(), QStringLiteral("M"));
}

TEST_F(MitgliedProfileDialogTest, LoadsAccountAndSessionsThenDevicesAndCountsTheServersTotal)
{
    // The total of 2 disagrees with the three listed sessions on purpose. The tab has to say 2/3
    // from total_sessions, while the list still holds all three entries. The 3 after the slash is
    // not the list's length either: with no sessions the tab reads 0/3.
    backend.setRoute("GET", QString::fromLatin1(kSessions), FakeResponse::json(R"({
        "success":true,"total_sessions":2,
        "sessions":[{"id":1},{"id":2},{"id":3}]})"));
    open();
    EXPECT_EQ(dialog->tabButton(MitgliedProfileDialog::DevicesTab)->accessibleName(),
              QStringLiteral("Meine Geräte (2/3)"));
    EXPECT_EQ(dialog->deviceWidget()->sessions().size(), 3);
    EXPECT_EQ(dialog->deviceWidget()->devices().size(), 2);
    QStringList order;
    // The backend's record is in order of arrival. Only the two paths of interest are kept, so
    // other requests may fall anywhere between them.
    for (const RecordedRequest &request : backend.requests())
        if (request.path == QLatin1String(kSessions) || request.path == QLatin1String(kDevices))
            order << request.path;
    EXPECT_EQ(order, (QStringList{kSessions, kDevices})) << "devices only after the sessions";
    ProfileAccountTab *account = dialog->accountTab();
    // The role "kassenprufer" is shown by its German label, and 2024-03-05T07:08:00 as 05.03.2024,
    // 07:08, without the seconds.
    EXPECT_EQ(account->roleText(), QStringLiteral("Kassenprüfer"));
    EXPECT_EQ(account->createdText(), QStringLiteral("05.03.2024, 07:08"));
    EXPECT_EQ(account->emailText(), QStringLiteral("erika@example.org"));
    // Record tabs are made when first shown, and kept.
    EXPECT_EQ(dialog->tabPage(MitgliedProfileDialog::MembershipTab), nullptr);
    dialog->tabButton(MitgliedProfileDialog::MembershipTab)->click();
    // Remembered to compare identity below: the same pointer after a visit to the account tab
    // shows that the page was kept and not built anew.
    QWidget *membership = dialog->tabPage(MitgliedProfileDialog::MembershipTab);
    EXPECT_NE(qobject_cast<MitgliedschaftTab *>(membership), nullptr);
    dialog->showTab(MitgliedProfileDialog::AccountTab);
    dialog->showTab(MitgliedProfileDialog::MembershipTab);
    EXPECT_EQ(dialog->tabPage(MitgliedProfileDialog::MembershipTab), membership);
    // The third tab is the verification record.
    dialog->tabButton(MitgliedProfileDialog::VerificationTab)->click();
    EXPECT_NE(
        qobject_cast<VerifizierungTab *>(dialog->tabPage(MitgliedProfileDialog::VerificationTab)),
        nullptr);
}

TEST_F(MitgliedProfileDialogTest, FailedReadsShowTheDialogsOwnFactsAndEmptyLists)
{
    // Both reads have to fail during open(), which returns all the same, because a failed read
    // also ends the loading state.
    answer("POST", kProfile, R"({"success":false})");
    answer("GET", kSessions, R"({"success":false})");
    open();
    ProfileAccountTab *account = dialog->accountTab();
    EXPECT_EQ(account->nameText(), QStringLiteral("Erika Musterfrau"));
    EXPECT_EQ(account->emailText(), QStringLiteral("alt@example.org"));
    // The caller supplies no role and no dates, so a dash stands in for them, while name and
    // address fall back to what was passed to open().
    EXPECT_EQ(account->roleText(), QStringLiteral("—"));
    EXPECT_EQ(account->createdText(), QStringLiteral("—"));
    EXPECT_EQ(account->lastLoginText(), QStringLiteral("—"));
    EXPECT_FALSE(account->deactivationShown());
    EXPECT_EQ(dialog->tabButton(MitgliedProfileDialog::DevicesTab)->accessibleName(),
              QStringLiteral("Meine Geräte (0/3)"));
    // The devices are asked for only after the sessions were read successfully, so no request goes
    // out here and the pill counts 0.
    EXPECT_TRUE(backend.requestsTo(QString::fromLatin1(kDevices)).isEmpty());
    EXPECT_EQ(dialog->deviceWidget()->devicePillText(), QStringLiteral("0 Geräte"));
}

TEST_F(MitgliedProfileDialogTest, DeactivationBlockOnlyWithADateAndTheReasonOnlyWithAReason)
{
    // The date is present and the reason is an empty string, so the block must appear without its
    // reason. The date has a space where other answers have a T, and still has to be read as
    // 02.01.2025, 03:04.
    answer("POST", kProfile,
           R"({"success":true,"deactivated_at":"2025-01-02 03:04:00","deactivation_reason":""})");
    open();
    EXPECT_TRUE(dialog->accountTab()->deactivationShown());
    EXPECT_EQ(dialog->accountTab()->deactivatedText(), QStringLiteral("02.01.2025, 03:04"));
    EXPECT_FALSE(dialog->accountTab()->reasonShown());
}

TEST_F(MitgliedProfileDialogTest, EmailChangeChecksTheAddressSendsItAsTypedAndReportsIt)
{
    open();
    QSignalSpy changed(dialog.data(), &MitgliedProfileDialog::emailChanged);
    // One full pass through the email dialog, from the edit button to saving. Each pass opens the
    // dialog again, so the second one also proves that the password typed in the first was not
    // carried over.
    const auto submit = [this](const QString &address, const QString &password) {
        dialog->accountTab()->editEmailButton()->click();
        auto *change = topDialog<EmailChangeDialog>();
        EXPECT_EQ(change->emailField()->text(), dialog->accountEmail());
        EXPECT_TRUE(change->passwordField()->text().isEmpty());
        EXPECT_TRUE(change->passwordHidden());
        change->emailField()->setText(address);
        change->passwordField()->setText(password);
        change->saveButton()->click();
        // The closed dialog can still be read here, because its deletion is deferred.
        EXPECT_TRUE(change->passwordField()->text().isEmpty()) << "cleared as it closes";
    };
    // "abc" is refused before anything is sent: the message appears and the backend sees no
    // request.
    submit(QStringLiteral("abc"), QStringLiteral("geheim"));
    EXPECT_TRUE(waitUntil([this] { return snackbar()->isShowing(); }));
    EXPECT_EQ(snackbar()->text(), l10n->validEmailRequired());
    EXPECT_TRUE(backend.requestsTo(QString::fromLatin1(kChangeEmail)).isEmpty());
    // Gives the first dialog time to finish closing before the next pass opens another one.
    spinFor(50ms);

    // The leading space is deliberate. The address must stay as typed, so the request, the
    // signal's argument and the account tab all have to carry it.
    submit(QStringLiteral(" neu@example.org"), QStringLiteral("geheim"));
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));
    const auto requests = backend.requestsTo(QString::fromLatin1(kChangeEmail));
    ASSERT_EQ(requests.size(), 1);
    // Compared byte for byte, so a further field or another order of the keys also fails the test.
    EXPECT_EQ(requests.at(0).body, QByteArray(R"({"mitgliedernummer":"M12345","password":"geheim",)"
                                              R"("new_email":" neu@example.org"})"));
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral(" neu@example.org"));
    EXPECT_EQ(dialog->accountTab()->emailText(), QStringLiteral(" neu@example.org"));
    EXPECT_TRUE(
        waitUntil([this] { return snackbar()->text() == l10n->emailChangedSuccessfully(); }));
}

TEST_F(MitgliedProfileDialogTest, EmailChangeRefusedOrFailedShowsTheReasonWithoutRawErrors)
{
    open();
    // Set after open(), so that the first load is not touched. The refusal gives no reason, so the
    // general text has to appear, and the address shown must stay the old one.
    answer("POST", kChangeEmail, R"({"success":false})");
    dialog->accountTab()->editEmailButton()->click();
    auto *change = topDialog<EmailChangeDialog>();
    change->emailField()->setText(QStringLiteral("neu@example.org"));
    change->saveButton()->click();
    EXPECT_TRUE(waitUntil([this] { return snackbar()->text() == l10n->errorChangingEmail(); }));
    EXPECT_EQ(dialog->accountTab()->emailText(), QStringLiteral("erika@example.org"));

    // An answer that cannot be parsed is a failure and not a refusal, and has to end in a
    // different message.
    answer("POST", kChangeEmail, "not json");
    dialog->accountTab()->editEmailButton()->click();
    change = topDialog<EmailChangeDialog>();
    change->emailField()->setText(QStringLiteral("neu@example.org"));
    change->saveButton()->click();
    EXPECT_TRUE(waitUntil([this] {
        // error() with an empty reason yields the general prefix of error messages. The text must
        // begin with it and differ from the one for a refusal.
        return snackbar()->text().startsWith(l10n->error(QString()))
               && snackbar()->text() != l10n->errorChangingEmail();
    }));
    // The parser's own wording would mention json, and that must not reach the member.
    EXPECT_FALSE(snackbar()->text().contains(QStringLiteral("json"), Qt::CaseInsensitive));
}

TEST_F(MitgliedProfileDialogTest, EndingASessionAsksFirstThenReloadsWithoutASpinner)
{
    open();
    // Set after open(), so it answers the reload that follows a successful revoke: one session is
    // left, with id 23.
    answer("GET", kSessions, R"({"success":true,"total_sessions":1,"sessions":[{"id":23}]})");
    // Cancelled: nothing is sent.
    dialog->confirmRevokeSession(17);
    auto *confirm = topDialog<DeviceLogoutConfirmDialog>();
    confirm->reject();
    // Gives a request sent by mistake time to arrive, as the check for none would otherwise come
    // too early.
    spinFor(50ms);
    EXPECT_TRUE(backend.requestsTo(QString::fromLatin1(kRevoke)).isEmpty());

    dialog->confirmRevokeSession(17);
    confirm = topDialog<DeviceLogoutConfirmDialog>();
    EXPECT_EQ(confirm->messageText(), l10n->confirmLogoutMessage());
    confirm->confirmButton()->click();
    bool spinnerSeen = false;
    EXPECT_TRUE(waitUntil([&] {
        // Sampled on each try of the wait. The |= keeps a single sighting, which a look after the
        // reload could no longer find.
        spinnerSeen |= dialog->deviceWidget()->isLoading();
        // The total turns to 1 only with the new answer, so the wait ends when the reload is in
        // and not just when the revoke is done.
        return dialog->sessionTotal() == 1;
    }));
    EXPECT_FALSE(spinnerSeen);
    const auto requests = backend.requestsTo(QString::fromLatin1(kRevoke));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).body, QByteArray(R"({"session_id":17})"));
    EXPECT_EQ(snackbar()->text(), l10n->deviceLoggedOut());
    EXPECT_EQ(snackbar()->kind(), Snackbar::Kind::Success);
    EXPECT_EQ(dialog->deviceWidget()->sessions().size(), 1);

    answer("POST", kRevoke, R"({"success":false})");
    dialog->confirmRevokeSession(23);
    topDialog<DeviceLogoutConfirmDialog>()->confirmButton()->click();
    // The refusal gives no reason, so the text for an unknown value takes its place in the error
    // message.
    EXPECT_TRUE(
        waitUntil([this] { return snackbar()->text() == l10n->error(l10n->unknownValue()); }));
}

// The tab row is heard as page tabs, the shown one selected, and a screen reader's action opens
// a tab as a click does.
TEST_F(MitgliedProfileDialogTest, TheTabRowIsHeardAsPageTabsThatOpenAsAClickDoes)
{
    open();
    // With the account tab second, the action has to move the selection away from the devices tab,
    // which the first pass selected.
    for (int tab :
         {int(MitgliedProfileDialog::DevicesTab), int(MitgliedProfileDialog::AccountTab)}) {
        // The interface a screen reader would get for this button. Qt owns it, so it is not
        // deleted here.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(dialog->tabButton(tab));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::PageTab);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
        // The tab is opened through its accessible toggle action, without a mouse event, and both
        // the dialog's current tab and the reported selected state have to follow.
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(dialog->currentTab(), tab);
        EXPECT_TRUE(face->state().selected);
    }
}
