/*
 * Drives the warnings tab against a fake backend, from the HTTP answer to the chips, cards and
 * error text on screen. A test sets the route's answer, opens a tab in a host dialog and waits for
 * loading to end before it looks. Loads run asynchronously, so a check made without that wait
 * could see an unfinished tab. Opening and reloading each ask the backend again, which the request
 * count in the failure test relies on.
 */
#include "support/records_tab_fixture.h"

#include "support/scoped_time_zone.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/pill.h"
#include "widgets/records/verwarnung_card.h"
#include "widgets/records/verwarnungen_tab.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

using namespace std::chrono_literals;

namespace {
constexpr const char *kWarnings = "/api/auth/my_verwarnungen.php";
}

class VerwarnungenTabTest : public RecordsTabFixture
{
protected:
    // Set the route's answer before calling this, because opening the tab starts the load. The
    // wait is an EXPECT, as ASSERT cannot be used in a function that returns a value, so the tab
    // is returned even after a timeout.
    VerwarnungenTab *open()
    {
        auto *tab = new VerwarnungenTab();
        dialog = host(tab);
        EXPECT_TRUE(waitUntil([tab] { return !tab->isLoading(); }, 10s));
        return tab;
    }

    // The chips shown, as their texts.
    static QStringList chips(VerwarnungenTab *tab)
    {
        QStringList shown;
        for (Pill *chip : tab->statChips()) {
            // isVisibleTo() does not depend on the windows above the tab being shown, so only
            // chips hidden within the tab are left out.
            if (chip->isVisibleTo(tab))
                shown << chip->text();
        }
        return shown;
    }

    QPointer<TabHostDialog> dialog;
};

TEST_F(VerwarnungenTabTest, ChipsCountOnlyWhatTheServerCountsAboveZero)
{
    const struct
    {
        const char *answer;
        QStringList chips;
        int cards;
    } cases[] = {
        {R"({"success":true})", {QStringLiteral("Gesamt: 0")}, 0},
        {R"({"success":true,"stats":{"total":2,"ermahnung":2,"abmahnung":0,"letzte_abmahnung":0}})",
         {QStringLiteral("Gesamt: 2"), QStringLiteral("Ermahnung: 2")},
         0},
        {R"({"success":true,"data":{"warnings":[{"typ":"abmahnung"}],
            "stats":{"total":"6","ermahnung":1,"abmahnung":2,"letzte_abmahnung":3}}})",
         {QStringLiteral("Gesamt: 6"), QStringLiteral("Ermahnung: 1"),
          QStringLiteral("Abmahnung: 2"), QStringLiteral("Letzte: 3")},
         1},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        answer("GET", kWarnings, row.answer);
        VerwarnungenTab *tab = open();
        EXPECT_FALSE(tab->error());
        EXPECT_EQ(chips(tab), row.chips);
        EXPECT_EQ(tab->cards().size(), row.cards);
        // The empty state follows the cards and not the counts: the second row has a total of 2
        // but no entries, and still shows it.
        EXPECT_EQ(tab->showsEmptyState(), row.cards == 0);
        if (row.cards == 0) {
            EXPECT_TRUE(labelShown(tab, l10n->noWarnings()));
            EXPECT_TRUE(labelShown(tab, l10n->noWarningsDescription()));
        }
        dialog->reject();
    }
}

TEST_F(VerwarnungenTabTest, EachGradeHasItsLookAndUnknownOnesStayGrey)
{
    answer("GET", kWarnings, R"({"success":true,"warnings":[
        {"typ":"ermahnung","datum":"2024-11-02","grund":"Verspätete Zahlung",
         "beschreibung":"Zweite Mahnung","created_by_name":"Kassierer"},
        {"typ":"abmahnung","datum":"2024-03-05T23:30:00Z","grund":"<i>Störung</i>"},
        {"typ":"letzte_abmahnung","datum":"2024-03-05T00:30:00+02:00","grund":"Wiederholt",
         "beschreibung":""},
        {"typ":"rüge","datum":"bald","grund":"Neu","beschreibung":42},
        {}
    ]})");
    const struct
    {
        const char *badge;
        const char *icon;
        QRgb outline;
        QRgb badgeText;
        // A timestamp is shown by its UTC day: 23:30Z on 5 March stays the 5th although it is
        // already the 6th in Berlin, and 00:30 at +02:00 is 22:30Z on the 4th. Text that is no
        // date, such as bald, is shown as it came.
        const char *date;
        const char *reason;
    } rows[] = {
        {"Ermahnung", "info_outline", 0xFFFFC107, 0xFFFF6F00, "02.11.2024", "Verspätete Zahlung"},
        {"Abmahnung", "warning_amber", 0xFFFF9800, 0xFFE65100, "05.03.2024", "<i>Störung</i>"},
        {"Letzte Abmahnung", "gavel", 0xFFF44336, 0xFFB71C1C, "04.03.2024", "Wiederholt"},
        {"rüge", "help_outline", 0xFF9E9E9E, 0xFF212121, "bald", "Neu"},
        {"", "help_outline", 0xFF9E9E9E, 0xFF212121, "", ""},
    };
    // One zone is ahead of UTC and one behind it, with the same dates expected in both; a
    // conversion to local time would fail in Berlin.
    for (const char *zone : {"Europe/Berlin", "America/New_York"}) {
        SCOPED_TRACE(zone);
        ScopedTimeZone timeZone(zone);
        VerwarnungenTab *tab = open();
        const auto cards = tab->cards();
        ASSERT_EQ(cards.size(), int(std::size(rows)));
        for (int i = 0; i < cards.size(); ++i) {
            SCOPED_TRACE(i);
            VerwarnungCard *card = cards[i];
            EXPECT_EQ(card->badge()->text(), QString::fromUtf8(rows[i].badge));
            EXPECT_EQ(card->iconName(), QString::fromLatin1(rows[i].icon));
            EXPECT_EQ(VerwarnungCard::gradeOf(card->warning().typ).color, rows[i].outline);
            EXPECT_EQ(VerwarnungCard::gradeOf(card->warning().typ).shade900, rows[i].badgeText);
            EXPECT_TRUE(card->badge()->isVisibleTo(tab));
            if (*rows[i].date) {
                EXPECT_TRUE(labelShown(card, QString::fromLatin1(rows[i].date)));
            }
            // Markup in a reason is shown as the characters it is.
            if (*rows[i].reason) {
                EXPECT_TRUE(labelShown(card, QString::fromUtf8(rows[i].reason)));
            }
        }
        EXPECT_TRUE(labelShown(cards[0], QStringLiteral("Zweite Mahnung")));
        EXPECT_TRUE(labelShown(cards[0], QStringLiteral("Erstellt von: Kassierer")));
        EXPECT_TRUE(labelShown(cards[3], QStringLiteral("42")));
        // An empty description adds no line, an absent issuer none either.
        EXPECT_EQ(cards[2]->findChildren<QLabel *>().size(),
                  cards[4]->findChildren<QLabel *>().size());
        // The search for the label's text would succeed for rich text as well, because text()
        // returns the markup either way. Only the format shows that it is not interpreted.
        for (const QLabel *label : cards[1]->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("<i>Störung</i>")) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
        }
        dialog->reject();
    }
}

// A server message is shown as it is; a refusal without one, or a success that is not the boolean
// true, gives the general load error. An entry of the wrong kind counts as unexpected, and a body
// that is not JSON as a server error.
TEST_F(VerwarnungenTabTest, FailuresShowWhyAndReloadingWorksThreeWays)
{
    const struct
    {
        const char *body;
        QString shown;
    } cases[] = {
        {R"({"success":false,"message":"Gesperrt"})", QStringLiteral("Gesperrt")},
        {R"({"success":false})", l10n->errorLoading()},
        {R"({"success":"true","warnings":[]})", l10n->errorLoading()},
        {R"({"success":true,"warnings":["x"]})", l10n->errorUnexpected()},
        {"<html>", l10n->errorServer()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.body);
        answer("GET", kWarnings, row.body);
        VerwarnungenTab *tab = open();
        ASSERT_TRUE(tab->error());
        EXPECT_EQ(*tab->error(), row.shown);
        EXPECT_EQ(tab->loadState()->state(), LoadStateView::State::Error);
        dialog->reject();
    }

    // Retry, the wheel past the top, and F5 each load again.
    answer("GET", kWarnings, R"({"success":false})");
    VerwarnungenTab *tab = open();
    answer("GET", kWarnings, R"({"success":true,"warnings":[{"typ":"ermahnung"}]})");
    tab->loadState()->retryButton()->click();
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }, 10s));
    EXPECT_EQ(tab->cards().size(), 1);

    answer("GET", kWarnings, R"({"success":true,"warnings":[{},{}]})");
    QWidget *viewport = tab->scrollArea()->viewport();
    // Each event is one wheel notch upwards, 120 units. The three together start a single load, as
    // the request count at the end confirms.
    for (int step = 0; step < 3; ++step) {
        const QPointF at(100, 40);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    // The second card has to be part of the condition, since isLoading() is false before a reload
    // starts as well as after it.
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading() && tab->cards().size() == 2; }, 10s));

    // A failed reload shows the failure; the list stays in memory until a good load.
    answer("GET", kWarnings, R"({"success":false,"message":"Wartung"})");
    // Qt matches window shortcuts only in the active window, so the window is activated before it
    // gets the key.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_F5);
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading() && tab->error(); }, 10s));
    EXPECT_EQ(tab->list().warnings.size(), 2);
    // Five failing openings, one more before the retry, then retry, wheel and F5: 5 + 1 + 3 = 9. A
    // reload started twice would raise the count.
    EXPECT_EQ(backend.requestsTo(QString::fromLatin1(kWarnings)).size(), 9);
}

TEST_F(VerwarnungenTabTest, ClosingTheTabMidRequestTouchesNothing)
{
    FakeResponse slow = FakeResponse::json(R"({"success":true,"warnings":[{}]})");
    slow.delayMs = 300;
    backend.setRoute("GET", QString::fromLatin1(kWarnings), slow);
    QPointer<VerwarnungenTab> tab = new VerwarnungenTab();
    QPointer<TabHostDialog> shown = host(tab);
    ASSERT_TRUE(waitUntil(
        [this] { return !backend.requestsTo(QString::fromLatin1(kWarnings)).isEmpty(); }, 5s));
    shown->reject();
    // deleteLater() only queues a deletion, so queued ones are carried out here; the check below
    // then shows that the tab is gone before the wait begins.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tab.isNull());
    // 500 ms outlast the 300 ms delay, so the answer falls due with the tab already gone, and a
    // handler still using it would be caught here.
    spinFor(500ms);
}
