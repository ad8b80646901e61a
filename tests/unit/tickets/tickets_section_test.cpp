/*
 * Shows the tickets section in a real window against the scripted backend and moves its timers by
 * hand. A test sets the list answer, starts or reloads the section, waits until the load has
 * ended, and then looks at the face, the cards and the chips. Start, poll, manual reload and a
 * closed details dialog all lead to the same list request, so their effect is read from the number
 * of those requests. That number grows through a whole test, which makes the order of the steps
 * part of each expectation.
 */
#include "ticket_backend_fixture.h"

#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/scoped_catalogue.h"
#include "support/scoped_time_zone.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/tickets/member_ticket_details_dialog.h"
#include "widgets/tickets/ticket_filter_chip.h"
#include "widgets/tickets/ticket_list_model.h"
#include "widgets/tickets/ticket_relative_time.h"
#include "widgets/tickets/tickets_section.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <ctime>

using namespace std::chrono_literals;

namespace {

// Joins finished JSON objects with commas and sets "total" to their number, so the answer passes
// the service's checks. Two tickets give [a,b] and 2, none gives [] and 0.
QByteArray ticketsAnswer(const QList<QByteArray> &tickets)
{
    QByteArray list;
    for (const QByteArray &ticket : tickets)
        list += (list.isEmpty() ? "" : ",") + ticket;
    return R"({"success":true,"tickets":[)" + list + R"(],"total":)"
           + QByteArray::number(tickets.size()) + "}";
}

// The id also appears in the subject, as in "Ticket 4". The status is inserted without escaping,
// so it must be a plain word.
QByteArray ticketWith(int id, const char *status)
{
    return QByteArray(R"({"id":)") + QByteArray::number(id) + R"(,"subject":"Ticket )"
           + QByteArray::number(id) + R"(","status":")" + status
           + R"(","created_at":"2025-03-07T23:30:00Z"})";
}

} // namespace

// Places the section in a page under a navigator, because the details dialog is opened on that
// navigator.
class TicketsSectionTest : public TicketBackendFixture
{
protected:
    void SetUp() override
    {
        TicketBackendFixture::SetUp();
        // In place before the section is built, since the tests expect its labels in the
        // catalogue's language.
        catalogue.emplace();
        auto *page = new Page();
        auto *layout = new QVBoxLayout(page);
        section = new TicketsSection(QStringLiteral("M12345"), page);
        layout->addWidget(section);
        navigator = showNavigator(window, {900, 800}, page);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the widgets go while the catalogue and the backend they use
        // still exist.
        delete navigator;
        catalogue.reset();
        TicketBackendFixture::TearDown();
    }

    void answerList(const QByteArray &body, int status = 200)
    {
        // A standing answer that a later call replaces. A single exception to it is queued with
        // enqueue instead.
        backend.setRoute("POST", listPath, FakeResponse::json(body, status));
    }

    int listRequests() const { return int(requestsTo(listPath).size()); }

    // Starts the section (as the dashboard does when it shows it) and waits for the load.
    void startAndLoad()
    {
        // isLoading() is false before a load as well as after it. Only together with a higher
        // request count does it mean that this load has come and gone.
        const int before = listRequests();
        section->startPolling();
        ASSERT_TRUE(waitUntil([&] { return !section->isLoading() && listRequests() > before; }));
    }

    void reloadAndWait()
    {
        bool finished = false;
        // Connected before reload(), so the signal cannot be missed. The single shot matters
        // because the lambda refers to a local variable: a later load must not write to it after
        // this function has returned.
        QObject::connect(
            section, &TicketsSection::loadFinished, section, [&finished] { finished = true; },
            Qt::SingleShotConnection);
        section->reload();
        ASSERT_TRUE(waitUntil([&] { return finished; }));
    }

    QList<int> bubbleCounts() const
    {
        QList<int> counts;
        // A hidden bubble counts as 0 here, so a bubble that showed a zero would look the same;
        // one test therefore asks showsCount() directly.
        for (TicketFilterChip *chip : section->chips())
            counts.append(chip->showsCount() ? chip->count() : 0);
        return counts;
    }

    // Members exist before SetUp runs, so the section's timers are created with the manual ones
    // already in force. Declared first, this one is also destroyed last.
    ManualTimers timers;
    std::optional<ScopedCatalogue> catalogue;
    QWidget window;
    Navigator *navigator = nullptr;
    TicketsSection *section = nullptr;
};

TEST_F(TicketsSectionTest, ChipsCountTheWholeListAndFilterTheCards)
{
    // The statuses are chosen so that the chips do not add up: 3 open and 1 done make 4, while
    // "Alle" shows 5 because the "waiting_staff" ticket counts only there.
    answerList(ticketsAnswer({ticketWith(1, "open"), ticketWith(2, "open"), ticketWith(3, "open"),
                              ticketWith(4, "done"), ticketWith(5, "waiting_staff")}));
    startAndLoad();

    QStringList labels;
    for (TicketFilterChip *chip : section->chips())
        labels.append(chip->text());
    EXPECT_EQ(labels,
              (QStringList{"Alle", "Offen", "In Bearbeitung", "Warten auf mich", "Erledigt"}));
    // Alle, Offen, In Bearbeitung, Warten auf mich, Erledigt: no bubble at zero.
    EXPECT_EQ(bubbleCounts(), (QList<int>{5, 3, 0, 0, 1}));
    EXPECT_FALSE(section->chip("in_progress")->showsCount());
    EXPECT_EQ(section->face(), TicketsSection::Face::List);
    EXPECT_EQ(section->listView()->model()->rowCount(), 5);

    struct Case
    {
        const char *filter;
        QList<int> ids;
    };
    // "all" comes last, so the loop ends with the full list and that chip selected for the final
    // check.
    const QList<Case> cases = {{"done", {4}},
                               {"open", {1, 2, 3}},
                               {"in_progress", {}},
                               {"waiting_member", {}},
                               {"all", {1, 2, 3, 4, 5}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        QTest::mouseClick(section->chip(QString::fromLatin1(c.filter)), Qt::LeftButton);
        EXPECT_EQ(section->filter(), QString::fromLatin1(c.filter));
        EXPECT_TRUE(section->chip(QString::fromLatin1(c.filter))->isChecked());
        // The cast is unchecked and relies on the list view using this model directly, without a
        // proxy in between.
        const auto *model = static_cast<const TicketListModel *>(section->listView()->model());
        QList<int> ids;
        for (int row = 0; row < model->rowCount(); ++row)
            ids.append(int(model->ticketAt(row).id));
        EXPECT_EQ(ids, c.ids);
        // "waiting_staff" has no chip of its own; counts never follow the filter.
        EXPECT_EQ(bubbleCounts(), (QList<int>{5, 3, 0, 0, 1}));
        // A filter without tickets after a good load is "all is well".
        EXPECT_EQ(section->face(),
                  c.ids.isEmpty() ? TicketsSection::Face::Empty : TicketsSection::Face::List);
    }
    // Pressing the selected chip keeps it selected.
    QTest::mouseClick(section->chip("all"), Qt::LeftButton);
    EXPECT_TRUE(section->chip("all")->isChecked());
}

TEST_F(TicketsSectionTest, AnEmptyListIsAllWellWithoutBubbles)
{
    answerList(ticketsAnswer({}));
    startAndLoad();
    EXPECT_EQ(section->face(), TicketsSection::Face::Empty);
    EXPECT_EQ(bubbleCounts(), (QList<int>{0, 0, 0, 0, 0}));
}

TEST_F(TicketsSectionTest, DatesShowTheDayAsWrittenAndSubjectsAsPlainText)
{
    // In Tokyo 23:30 UTC on 7 March is already 08:30 on the 8th, so a conversion to local time
    // would show 08.03.2025 there. The ticket has no status either and must still be listed.
    answerList(
        ticketsAnswer({R"({"id":1,"subject":"<b>x</b>","created_at":"2025-03-07T23:30:00Z"})"}));
    startAndLoad();
    const auto *model = static_cast<const TicketListModel *>(section->listView()->model());
    ASSERT_EQ(model->rowCount(), 1);
    for (const char *zone : {"America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        const ScopedTimeZone scoped(zone);
        EXPECT_EQ(TicketRelativeTime::date(model->ticketAt(0).createdAt),
                  QStringLiteral("07.03.2025"));
        EXPECT_TRUE(model->data(model->index(0), Qt::AccessibleTextRole)
                        .toString()
                        .contains(QStringLiteral("07.03.2025")));
    }
    // The model passes the markup on unchanged, neither stripped nor escaped.
    EXPECT_EQ(model->data(model->index(0)).toString(), QStringLiteral("<b>x</b>"));
}

TEST_F(TicketsSectionTest, ThePollRunsOnlyWhileTheSectionIsShown)
{
    answerList(ticketsAnswer({ticketWith(1, "open")}));
    startAndLoad();
    // Starting loads at once; no tick has passed yet.
    EXPECT_EQ(listRequests(), 1);
    EXPECT_TRUE(section->isPolling());

    // The interval is 30 s of manual time, but the answer still travels in real time, hence the
    // wait that follows.
    timers.advance(30s);
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 2 && !section->isLoading(); }));

    // Another section: no more list requests.
    section->stopPolling();
    // Long enough for three ticks. The short real wait gives a stray request time to arrive before
    // the count is read.
    timers.advance(90s);
    spinFor(100ms);
    EXPECT_EQ(listRequests(), 2);

    // Back to the section: a load at once, then the poll again.
    startAndLoad();
    EXPECT_EQ(listRequests(), 3);
    timers.advance(30s);
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 4 && !section->isLoading(); }));

    // A pause stops it and a resume with the section shown brings it back.
    section->stopPolling();
    EXPECT_FALSE(section->isPolling());
    section->startPolling();
    EXPECT_TRUE(section->isPolling());
    // The restart itself brings request 5 and the next tick request 6; the pause must not leave a
    // second timer that would add one more.
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 5 && !section->isLoading(); }));
    timers.advance(30s);
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 6 && !section->isLoading(); }));
}

TEST_F(TicketsSectionTest, APollNeverOverlapsTheLoadStillOut)
{
    FakeResponse slow = FakeResponse::json(ticketsAnswer({ticketWith(1, "open")}));
    // This delay is real time, so both manual ticks fall well within it.
    slow.delayMs = 600;
    backend.setRoute("POST", listPath, slow);
    // The request limit runs on the same manual timers: keep it beyond the ticks below, so the
    // first answer is still out when they come.
    TicketService::instance().setRequestLimitForTests(5min);
    section->startPolling();
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 1; }));
    // Ticks while the first answer is still out are skipped.
    timers.advance(30s);
    timers.advance(30s);
    spinFor(100ms);
    // The ticks are dropped and not saved up: the count is still 1 once the answer has arrived.
    EXPECT_EQ(listRequests(), 1);
    ASSERT_TRUE(waitUntil([&] { return !section->isLoading(); }));
    EXPECT_EQ(listRequests(), 1);

    // A notice during a load reloads once more after it, never beside it.
    section->reload();
    // The first reload sends request 2 at once. The other two find it still out and merge into a
    // single follow-up, request 3; without the merging there would be four.
    section->reload();
    section->reload();
    // Two slow answers in a row take at least 1.2 s, so the wait gets a wider bound.
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 3 && !section->isLoading(); }, 5s));
    spinFor(200ms);
    EXPECT_EQ(listRequests(), 3);
}

TEST_F(TicketsSectionTest, FailedLoadsNeverReadAsNoTickets)
{
    // A first load that fails: the error view, never "all is well".
    answerList(R"({"success":false})", 500);
    // Waits for the end of the load, whatever its outcome, so it serves failures too.
    startAndLoad();
    EXPECT_EQ(section->face(), TicketsSection::Face::Error);

    // Retry brings the list.
    answerList(ticketsAnswer({ticketWith(1, "open"), ticketWith(2, "done")}));
    reloadAndWait();
    EXPECT_EQ(section->face(), TicketsSection::Face::List);
    EXPECT_FALSE(section->showsErrorLine());

    // A failed reload keeps the cards under the error line.
    for (const FakeResponse &failure :
         {FakeResponse::json(R"({"success":false})"), FakeResponse::json("<html>", 502)}) {
        // One failure is a refusal with status 200, the other a bad status with a body that is not
        // JSON. Each is used up by one reload, so the standing answer with two tickets is back
        // after the loop.
        backend.enqueue("POST", listPath, failure);
        reloadAndWait();
        EXPECT_EQ(section->face(), TicketsSection::Face::List);
        EXPECT_TRUE(section->showsErrorLine());
        EXPECT_EQ(section->tickets().size(), 2);
        // A filter without tickets shows no "all is well" while the last load failed.
        section->setFilter(QStringLiteral("in_progress"));
        // The kept tickets are open and done, so this filter matches none. With a failed load
        // behind it the section cannot claim that there are none, so it shows neither cards nor
        // the empty face.
        EXPECT_EQ(section->face(), TicketsSection::Face::Blank);
        // Back to the full list, so the next round can expect the cards again.
        section->setFilter(QStringLiteral("all"));
    }

    // The next good load clears the error line.
    reloadAndWait();
    EXPECT_FALSE(section->showsErrorLine());

    // A failure after an empty list: the error view again.
    answerList(ticketsAnswer({}));
    reloadAndWait();
    EXPECT_EQ(section->face(), TicketsSection::Face::Empty);
    backend.enqueue("POST", listPath, FakeResponse::json(R"({"success":false})"));
    reloadAndWait();
    // Unlike the failures above there are no kept cards to show, so the full error view takes over
    // from the error line.
    EXPECT_EQ(section->face(), TicketsSection::Face::Error);
}

TEST_F(TicketsSectionTest, PullingTheListOrF5Reloads)
{
    answerList(ticketsAnswer({ticketWith(1, "open")}));
    startAndLoad();
    // With the poll off, a new request can only come from the key or the wheel.
    section->stopPolling();

    // Shortcuts reach the active window only.
    QApplication::setActiveWindow(&window);
    section->listView()->setFocus();
    QTest::keyClick(section->listView(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 2 && !section->isLoading(); }));

    // Three notches of the wheel upwards at the top of the list.
    QWidget *viewport = section->listView()->viewport();
    const QPointF at(viewport->width() / 2.0, 20);
    for (int notch = 0; notch < 3; ++notch) {
        // One notch is an angle of 120, and a positive value turns upwards. The pixel delta stays
        // empty, as with a plain mouse wheel.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    // The three notches together make one pull: the count rises by exactly one.
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 3 && !section->isLoading(); }));
}

TEST_F(TicketsSectionTest, ACardOpensItsDetailsAndClosingThemReloads)
{
    answerList(ticketsAnswer({ticketWith(42, "open")}));
    // Opening the details loads the comments, so that path needs an answer too.
    backend.setRoute("POST", commentsPath,
                     FakeResponse::json(R"({"success":true,"comments":[],"attachments":[]})"));
    startAndLoad();
    section->stopPolling();

    QListView *list = section->listView();
    // visualRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the list view itself.
    const QRect card = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card.center());
    // The cast gives null for as long as another page is on top, so the wait ends only when the
    // dialog is there.
    ASSERT_TRUE(waitUntil(
        [&] { return qobject_cast<MemberTicketDetailsDialog *>(navigator->top()) != nullptr; }));
    auto *details = qobject_cast<MemberTicketDetailsDialog *>(navigator->top());
    EXPECT_EQ(details->ticket().id, 42);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(commentsPath).size() == 1; }));
    EXPECT_EQ(requestsTo(commentsPath).first().body,
              R"({"mitgliedernummer":"M12345","ticket_id":42})");

    // Taken while the dialog is open and with the poll stopped, so the one extra request can only
    // come from closing it.
    const int before = listRequests();
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return listRequests() == before + 1 && !section->isLoading(); }));
}
