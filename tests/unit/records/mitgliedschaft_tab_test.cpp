/*
 * Runs the membership profile tab against a fake backend. A test first sets the answer of the
 * profile route, because creating and hosting the tab already sends the request; then it waits for
 * the loading to end and reads the rows, the status chip, the error and the load state. Covered
 * are the fallback text of each row, dates under different time zones, retrying after failures,
 * and closing the tab while its request is still under way.
 */
#include "support/records_tab_fixture.h"

#include "services/api/member_status.h"
#include "support/scoped_time_zone.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/pull_to_reload.h"
#include "widgets/records/mitgliedschaft_tab.h"

#include <QPointer>
#include <QPushButton>

#include <functional>

using namespace std::chrono_literals;

namespace {
constexpr const char *kProfile = "/api/auth/get_profile.php";
}

class MitgliedschaftTabTest : public RecordsTabFixture
{
protected:
    // Returns once loading has ended, whether it succeeded or failed. A timeout is only recorded
    // and the tab is returned anyway. The plain pointer must not be used after the dialog has been
    // rejected, as the tab goes with it.
    MitgliedschaftTab *open()
    {
        auto *tab = new MitgliedschaftTab(QStringLiteral("M12345"));
        dialog = host(tab);
        EXPECT_TRUE(waitUntil([tab] { return !tab->isLoading(); }, 10s));
        return tab;
    }

    // Holds the dialog of the latest open() only, so a test that opens several tabs rejects each
    // one before the next.
    QPointer<TabHostDialog> dialog;
};

// Missing, empty and unknown values are kept apart. A missing or empty mitgliedsart gives the
// fallback text in grey; the unknown code "schnupper" gives the same text but not grey. An unknown
// status or role is shown as it was sent, and a member number sent as a JSON number is shown as
// text.
TEST_F(MitgliedschaftTabTest, EveryRowWithItsValueOrFallback)
{
    using Row = MitgliedschaftTab::Row;
    const struct
    {
        const char *name;
        const char *answer;
        QList<Row> rows;
    } cases[] = {
        {"full profile",
         R"({"success":true,"status":"active","mitgliedernummer":"M12345","role":"vorsitzer",
             "mitgliedsart":"ordentlich","zahlungsmethode":"sepa_lastschrift",
             "created_at":"2023-01-15 10:00:00","last_login":"2025-01-31 18:05:00",
             "mitgliedschaft_datum":"2023-02-01"})",
         {{"Status", "Aktiv", false},
          {"Mitgliedernummer", "M12345", false},
          {"Rolle", "Vorsitzer", false},
          {"Mitgliedsart", "Ordentliches Mitglied", false},
          {"Zahlungsmethode", "SEPA-Lastschrift", false},
          {"Registriert am", "15.01.2023", false},
          {"Letzter Login", "31.01.2025 18:05", false},
          {"Mitglied seit", "01.02.2023", false}}},
        {"nothing but success",
         R"({"success":true})",
         {{"Status", "Unbekannt", true},
          {"Mitgliedernummer", "", false},
          {"Rolle", "Unbekannt", false},
          {"Mitgliedsart", "Noch nicht festgelegt", true},
          {"Zahlungsmethode", "Noch nicht festgelegt", true},
          {"Registriert am", "-", false},
          {"Letzter Login", "Noch nie", true},
          {"Mitglied seit", "Noch nicht aktiviert", true}}},
        {"unknown codes and odd values",
         R"({"success":true,"status":"ruhend","mitgliedernummer":100001,"role":"revisor",
             "mitgliedsart":"schnupper","zahlungsmethode":"bar","created_at":"unbekannt",
             "last_login":"","mitgliedschaft_datum":"2024-03-05T23:30:00Z"})",
         {{"Status", "ruhend", true},
          {"Mitgliedernummer", "100001", false},
          {"Rolle", "revisor", false},
          {"Mitgliedsart", "Noch nicht festgelegt", false},
          {"Zahlungsmethode", "Noch nicht festgelegt", false},
          {"Registriert am", "unbekannt", false},
          {"Letzter Login", "Noch nie", true},
          {"Mitglied seit", "05.03.2024", false}}},
        {"empty codes grey",
         R"({"success":true,"status":"neu","role":"mitgliedergrunder","mitgliedsart":"",
             "zahlungsmethode":"","created_at":""})",
         {{"Status", "Neu", false},
          {"Mitgliedernummer", "", false},
          {"Rolle", "Mitgliedergründer", false},
          {"Mitgliedsart", "Noch nicht festgelegt", true},
          {"Zahlungsmethode", "Noch nicht festgelegt", true},
          {"Registriert am", "-", false},
          {"Letzter Login", "Noch nie", true},
          {"Mitglied seit", "Noch nicht aktiviert", true}}},
    };
    // 23:30 UTC on 5 March 2024 is already 6 March in both Berlin (00:30) and Tokyo (08:30), yet
    // the row expects 05.03.2024 each time. Dates are shown as sent, without conversion to local
    // time.
    for (const char *zone : {"Europe/Berlin", "Asia/Tokyo"}) {
        ScopedTimeZone timeZone(zone);
        for (const auto &row : cases) {
            SCOPED_TRACE(std::string(zone) + " " + row.name);
            answer("POST", kProfile, row.answer);
            MitgliedschaftTab *tab = open();
            EXPECT_FALSE(tab->error());
            const QList<Row> shown = tab->rows();
            // Fatal, because the loop below uses the same index for both lists.
            ASSERT_EQ(shown.size(), row.rows.size());
            for (int i = 0; i < shown.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(shown[i].label, row.rows[i].label);
                EXPECT_EQ(shown[i].value, row.rows[i].value);
                // The first row's grey is left to the check after the loop, which names the status
                // chip in its message.
                if (i > 0) {
                    EXPECT_EQ(shown[i].grey, row.rows[i].grey);
                }
            }
            EXPECT_EQ(shown[0].grey, row.rows[0].grey) << "the status chip's grey";
            dialog->reject();
        }
    }
    // The tab asks for the profile of its member.
    EXPECT_EQ(backend.requestsTo(QString::fromLatin1(kProfile)).value(0).body,
              QByteArray(R"({"mitgliedernummer":"M12345"})"));
}

// Driven by the table itself, so a new status is covered without a change here. It checks that the
// chip uses the table's label, not how the label is worded.
TEST_F(MitgliedschaftTabTest, TheStatusChipForEveryStatus)
{
    for (const MemberStatus::Entry &entry : MemberStatus::table()) {
        SCOPED_TRACE(entry.code);
        // The code is put between the quotes unescaped, which works as long as no code contains a
        // character that JSON has to escape.
        answer("POST", kProfile, QByteArray(R"({"success":true,"status":")") + entry.code + "\"}");
        MitgliedschaftTab *tab = open();
        // Through std::invoke: GCC's unoptimised sanitizer build loses `this` when a pointer to
        // a non-virtual member function is called on a member of the fixture directly.
        EXPECT_EQ(tab->statusChip()->text(), std::invoke(entry.label, l10n));
        const QString expected = QString::fromLatin1(entry.code);
        EXPECT_EQ(MemberStatus::color(expected), QColor::fromRgb(entry.color));
        dialog->reject();
    }
}

TEST_F(MitgliedschaftTabTest, OnlyRetryLoadsAgainAndAFailureKeepsTheProfile)
{
    answer("POST", kProfile, R"({"success":false,"message":"Unbekanntes Mitglied"})");
    MitgliedschaftTab *tab = open();
    ASSERT_TRUE(tab->error());
    // A message sent by the backend is shown word for word. The cases further down send none and
    // get the app's own texts.
    EXPECT_EQ(*tab->error(), QStringLiteral("Unbekanntes Mitglied"));
    EXPECT_EQ(tab->loadState()->state(), LoadStateView::State::Error);
    // No pulling here.
    EXPECT_TRUE(tab->findChildren<PullToReload *>().isEmpty());

    answer("POST", kProfile, R"({"success":true,"status":"suspended"})");
    tab->loadState()->retryButton()->click();
    // The wait would end at once if the tab were not already loading, so this relies on the click
    // starting the load before it returns.
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }, 10s));
    EXPECT_FALSE(tab->error());
    EXPECT_EQ(tab->statusChip()->text(), QStringLiteral("Gesperrt"));

    // A success of 1 is not accepted as true, even with a valid status beside it. A body that is
    // not JSON counts as a server error, a refusal without a message as a loading error.
    const struct
    {
        const char *body;
        QString shown;
    } failures[] = {
        {R"({"success":false})", l10n->errorLoading()},
        {R"({"success":1,"status":"active"})", l10n->errorLoading()},
        {"<html>", l10n->errorServer()},
    };
    for (const auto &row : failures) {
        SCOPED_TRACE(row.body);
        answer("POST", kProfile, row.body);
        tab->loadState()->retryButton()->click();
        ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }, 10s));
        ASSERT_TRUE(tab->error());
        EXPECT_EQ(*tab->error(), row.shown);
        // The value comes from the "suspended" answer before the loop, so it has to survive all
        // three failures in turn.
        EXPECT_EQ(tab->rows().value(0).value, QStringLiteral("Gesperrt"));
    }
}

TEST_F(MitgliedschaftTabTest, ClosingTheTabMidRequestTouchesNothing)
{
    FakeResponse slow = FakeResponse::json(R"({"success":true,"status":"active"})");
    // Holds the answer back long enough for the tab to be closed first.
    slow.delayMs = 300;
    backend.setRoute("POST", QString::fromLatin1(kProfile), slow);
    QPointer<MitgliedschaftTab> tab = new MitgliedschaftTab(QStringLiteral("M12345"));
    QPointer<TabHostDialog> shown = host(tab);
    // Waits until the request has arrived at the backend. Closing earlier could mean that no
    // request was under way and nothing was tested.
    ASSERT_TRUE(waitUntil(
        [this] { return !backend.requestsTo(QString::fromLatin1(kProfile)).isEmpty(); }, 5s));
    shown->reject();
    // Carries out pending deleteLater calls now, so that the tab is really gone before the answer
    // comes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tab.isNull());
    // Runs past the 300 ms delay, so the late answer arrives with the tab already destroyed. There
    // is nothing left to compare; the test fails by crashing if the answer still touches the tab.
    spinFor(500ms);
}
