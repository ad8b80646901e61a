#include "fake_backend.h"
#include "l10n/app_localizations.h"
#include "services/api/api_service.h"
#include "services/appointments/termin_service.h"
#include "services/core/device_key_service.h"
#include "services/core/storage_keys.h"
#include "services/net/network_resilience.h"
#include "support/backend_environment.h"
#include "support/fake_storage.h"
#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "support/scoped_time_zone.h"
#include "utils/clock.h"
#include "widgets/appointments/member_calendar_view.h"
#include "widgets/appointments/termin_card.h"
#include "widgets/appointments/termin_details_dialog.h"
#include "widgets/appointments/termin_format.h"
#include "widgets/appointments/termin_reschedule_dialog.h"
#include "widgets/appointments/termin_tag.h"
#include "widgets/kit/chip.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/language_switch.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/snackbar.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

const QString kListPath = QString::fromLatin1(TerminService::myTerminePath);
const QString kRespondPath = QString::fromLatin1(TerminService::respondPath);

// One appointment element as the server writes it.
QByteArray calendarElement(int id, const char *date, const char *extra = "")
{
    return QByteArray(R"({"id":)") + QByteArray::number(id) + R"(,"created_by":9,"title":"Termin )"
           + QByteArray::number(id) + R"(","termin_date":")" + date + '"' + extra + '}';
}

QByteArray calendarAnswer(const QList<QByteArray> &elements, const char *pending = "0")
{
    return R"({"success":true,"pending_count":)" + QByteArray(pending) + R"(,"termine":[)"
           + elements.join(',') + "]}";
}

// A page holding the view, as the dashboard does.
class CalendarHostPage : public Page
{
public:
    explicit CalendarHostPage(MemberCalendarView *view)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    }
};

// One of the sentences a member may read about a failed request (never the raw error).
bool calendarFriendly(const AppLocalizations *l10n, const QString &text)
{
    return QStringList{l10n->errorNoInternet(), l10n->errorTimeout(), l10n->errorServer(),
                       l10n->errorConnection(), l10n->errorUnexpected()}
        .contains(text);
}

} // namespace

class MemberCalendarViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        NetworkResilience::resetForTests();
        DeviceKeyService::resetForTests();
        DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("dk-4711"));
        storage.keyStore->items.insert(SecureKeys::accessToken, QStringLiteral("at-1"));
        storage.keyStore->items.insert(SecureKeys::refreshToken, QStringLiteral("rt-1"));
        ApiService::resetForTests();
        runTask(ApiService::instance().loadTokens());
        TerminService::resetForTests();
        TerminService::instance().setSendLimitForTests(3s);
        // The server answers by filter.
        backend.setHandler("GET", kListPath, [this](const RecordedRequest &request) {
            const QString filter = request.query.queryItemValue(QStringLiteral("filter"));
            return answers.value(filter, FakeResponse::json(calendarAnswer({})));
        });
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {900, 800}, new Page());
    }

    void TearDown() override
    {
        window.reset();
        spinFor(20ms);
        TerminService::resetForTests();
        ApiService::resetForTests();
        DeviceKeyService::resetForTests();
        NetworkResilience::resetForTests();
        environment.reset();
        Clock::reset();
    }

    // Opens the view on a page and waits for its first load.
    MemberCalendarView *open(bool waitForLoad = true)
    {
        view = new MemberCalendarView(QStringLiteral("M-1"));
        navigator->push(new CalendarHostPage(view));
        if (waitForLoad) {
            EXPECT_TRUE(waitUntil([this] { return !view->isLoading(); }));
        }
        return view;
    }

    int listRequests() const { return int(backend.requestsTo(kListPath).size()); }
    Snackbar *snackbar() const { return navigator->snackbar(); }

    TerminDetailsDialog *details(int card)
    {
        view->cards().at(card)->click();
        return qobject_cast<TerminDetailsDialog *>(navigator->top());
    }

    ScopedTimeZone zone{"Europe/Berlin"};
    ScopedCatalogue catalogue{QStringLiteral("de")};
    ManualTimers timers;
    FakeStorage storage;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    QHash<QString, FakeResponse> answers;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QPointer<MemberCalendarView> view;
};

TEST_F(MemberCalendarViewTest, ThePillShowsTheCountOfOpenAppointments)
{
    const struct
    {
        const char *pending;
        std::optional<const char *> pill;
    } cases[] = {
        {"3", "3 offen"},       {R"("3")", "3 offen"},    {"0", std::nullopt},
        {"null", std::nullopt}, {R"("x")", std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.pending);
        answers[QStringLiteral("upcoming")] = FakeResponse::json(calendarAnswer({}, row.pending));
        open();
        EXPECT_EQ(view->pendingPill()->isVisibleTo(view), row.pill.has_value());
        if (row.pill) {
            EXPECT_EQ(view->pendingPill()->text(), QString::fromUtf8(*row.pill));
        }
        navigator->pop();
    }
}

TEST_F(MemberCalendarViewTest, CardsShowDateTimeBadgeCategoryAndAnswer)
{
    answers[QStringLiteral("upcoming")] = FakeResponse::json(calendarAnswer({
        calendarElement(1, "2025-03-15T17:30:00Z",
                        R"(,"category":"schulung","location":"Vereinsheim")"),
        calendarElement(2, "2025-03-20 23:00:00",
                        R"(,"duration_minutes":90,"response":"declined",
                           "participant_mitgliedernummer":"M-2","participant_vorname":" Lena ")"),
        calendarElement(3, "2025-12-01 09:00:00",
                        R"(,"participant_mitgliedernummer":"M-1","response":"confirmed",
                           "title":"<b>Fett</b>","category":"grillfest")"),
    }));
    open();
    const QList<TerminCard *> cards = view->cards();
    ASSERT_EQ(cards.size(), 3);

    // A date in UTC on the member's own clock.
    EXPECT_EQ(cards[0]->dayText(), QStringLiteral("15"));
    EXPECT_EQ(cards[0]->monthText(), QStringLiteral("Mär"));
    EXPECT_EQ(cards[0]->timeText(), QStringLiteral("18:30 - 19:30"));
    EXPECT_EQ(cards[0]->locationLabel()->text(), QStringLiteral("Vereinsheim"));
    EXPECT_EQ(cards[0]->categoryTag()->text(), QStringLiteral("Schulung"));
    EXPECT_EQ(cards[0]->categoryTag()->foreground(), QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(cards[0]->categoryTag()->background(), QColor(0x4C, 0xAF, 0x50, 25));
    EXPECT_EQ(cards[0]->responseTag()->text(), QStringLiteral("Ausstehend"));
    EXPECT_EQ(cards[0]->responseTag()->foreground(), QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(cards[0]->responseTag()->border(), QColor(0xFF, 0x98, 0x00, 100));
    EXPECT_FALSE(cards[0]->kindBadge()->isVisibleTo(cards[0]));

    // Across midnight, for another member.
    EXPECT_EQ(cards[1]->timeText(), QStringLiteral("23:00 - 00:30"));
    EXPECT_TRUE(cards[1]->kindBadge()->isVisibleTo(cards[1]));
    EXPECT_EQ(cards[1]->kindBadge()->text(), QStringLiteral("Lena"));
    EXPECT_EQ(cards[1]->kindBadge()->background(), QColor(0xFC, 0xE4, 0xEC));
    EXPECT_EQ(cards[1]->responseTag()->text(), QStringLiteral("Abgelehnt"));
    EXPECT_FALSE(cards[1]->locationLabel()->isVisibleTo(cards[1]));

    // The viewer's own, an unknown category, a title that looks like markup.
    EXPECT_FALSE(cards[2]->kindBadge()->isVisibleTo(cards[2]));
    EXPECT_EQ(cards[2]->monthText(), QStringLiteral("Dez"));
    EXPECT_EQ(cards[2]->categoryTag()->text(), QStringLiteral("grillfest"));
    EXPECT_EQ(cards[2]->categoryTag()->foreground(), QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(cards[2]->titleLabel()->text(), QStringLiteral("<b>Fett</b>"));
    EXPECT_EQ(cards[2]->responseTag()->text(), QStringLiteral("Bestätigt"));
}

TEST_F(MemberCalendarViewTest, DetailsOfferTheOpenAnswersAndTheirRows)
{
    answers[QStringLiteral("upcoming")] = FakeResponse::json(calendarAnswer({
        calendarElement(1, "2025-03-15T17:30:00Z",
                        R"(,"location":"Vereinsheim","created_by_name":"Anna Vorstand",
                           "description":"Bitte <i>pünktlich</i>","ticket_id":12,
                           "ticket_subject":"Betreff")"),
        calendarElement(2, "2025-03-16 10:00:00",
                        R"(,"response":"confirmed","ticket_id":"5","rescheduling_reason":"")"),
        calendarElement(3, "2025-03-01 10:00:00",
                        R"(,"response":"rescheduling","rescheduling_reason":"Krank")"),
        calendarElement(4, "2025-03-17 10:00:00", R"(,"status":"cancelled")"),
    }));
    open();
    const struct
    {
        int card;
        QStringList buttons;
        QStringList rows;
        std::optional<QString> reason;
    } cases[] = {
        {0,
         {"Bestätigen", "Ablehnen", "Verschieben", "Schließen"},
         {"Datum: 15. März 2025", "Uhrzeit: 18:30 - 19:30 (60 Min)", "Ort: Vereinsheim",
          "Erstellt von: Anna Vorstand", "Beschreibung", "Ticket: #12 Betreff"},
         std::nullopt},
        {1,
         {"Ablehnen", "Verschieben", "Schließen"},
         {"Datum: 16. März 2025", "Uhrzeit: 10:00 - 11:00 (60 Min)", "Ticket: #5"},
         std::nullopt},
        {2,
         {"Schließen"},
         {"Datum: 01. März 2025", "Uhrzeit: 10:00 - 11:00 (60 Min)"},
         QStringLiteral("Grund: Krank")},
        {3,
         {"Schließen"},
         {"Datum: 17. März 2025", "Uhrzeit: 10:00 - 11:00 (60 Min)"},
         std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.card);
        TerminDetailsDialog *dialog = details(row.card);
        ASSERT_NE(dialog, nullptr);
        QStringList buttons;
        for (QPushButton *button : dialog->buttons())
            buttons << button->text();
        EXPECT_EQ(buttons, row.buttons);
        EXPECT_EQ(dialog->rowTexts(), row.rows);
        EXPECT_EQ(dialog->reasonLabel()->isVisibleTo(dialog), row.reason.has_value());
        if (row.reason) {
            EXPECT_EQ(dialog->reasonLabel()->text(), *row.reason);
        }
        dialog->closeButton()->click();
        EXPECT_TRUE(waitUntil([&] { return navigator->top() != dialog; }));
    }
    EXPECT_TRUE(backend.requestsTo(kRespondPath).isEmpty());
}

TEST_F(MemberCalendarViewTest, AnAcceptedAnswerShowsItsNoticeAndReloads)
{
    answers[QStringLiteral("upcoming")] =
        FakeResponse::json(calendarAnswer({calendarElement(17, "2025-03-15 18:00:00")}, "1"));
    backend.setRoute("POST", kRespondPath, FakeResponse::json(R"({"success":true})"));
    open();
    const struct
    {
        const char *name;
        QByteArray body;
        const char *notice;
        Snackbar::Kind kind;
    } cases[] = {
        {"confirm", R"({"termin_id":17,"response":"confirmed"})", "Termin bestätigt",
         Snackbar::Kind::Success},
        {"decline", R"({"termin_id":17,"response":"declined"})", "Termin abgelehnt",
         Snackbar::Kind::Warning},
        {"reschedule", R"({"termin_id":17,"response":"rescheduling","reason":"Krank"})",
         "Verschiebung angefragt", Snackbar::Kind::Warning},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        backend.clearRequests();
        TerminDetailsDialog *dialog = details(0);
        ASSERT_NE(dialog, nullptr);
        if (row.kind == Snackbar::Kind::Success) {
            dialog->confirmButton()->click();
        } else if (QByteArray(row.name) == "decline") {
            dialog->declineButton()->click();
        } else {
            dialog->rescheduleButton()->click();
            auto *reschedule = qobject_cast<TerminRescheduleDialog *>(navigator->top());
            ASSERT_NE(reschedule, nullptr);
            reschedule->reasonField()->setPlainText(QStringLiteral("  Krank  "));
            reschedule->requestButton()->click();
        }
        ASSERT_TRUE(waitUntil([&] { return listRequests() == 1; }));
        const auto sent = backend.requestsTo(kRespondPath);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].body, row.body);
        EXPECT_EQ(snackbar()->text(), QString::fromUtf8(row.notice));
        EXPECT_EQ(snackbar()->kind(), row.kind);
        EXPECT_TRUE(waitUntil([&] { return !view->isLoading(); }));
        EXPECT_FALSE(qobject_cast<AppDialog *>(navigator->top()));
    }
}

TEST_F(MemberCalendarViewTest, ABlankReasonIsRefusedAndNothingIsSent)
{
    answers[QStringLiteral("upcoming")] =
        FakeResponse::json(calendarAnswer({calendarElement(17, "2025-03-15 18:00:00")}));
    open();
    TerminRescheduleDialog *dialog = view->showRescheduleDialog(view->termine().at(0));
    ASSERT_NE(dialog, nullptr);
    dialog->reasonField()->setPlainText(QStringLiteral("  \n "));
    dialog->requestButton()->click();
    spinFor(100ms);
    EXPECT_EQ(snackbar()->text(), QStringLiteral("Bitte geben Sie einen Grund an"));
    EXPECT_EQ(snackbar()->kind(), Snackbar::Kind::Warning);
    EXPECT_EQ(navigator->top(), dialog);
    EXPECT_TRUE(backend.requestsTo(kRespondPath).isEmpty());
}

TEST_F(MemberCalendarViewTest, ARefusedOrFailedAnswerSaysSoAndReloadsNothing)
{
    answers[QStringLiteral("upcoming")] = FakeResponse::json(
        calendarAnswer({calendarElement(17, "2025-03-15 18:00:00", R"(,"response":"declined")")}));
    FakeResponse dropped;
    dropped.drop = true;
    const struct
    {
        const char *name;
        FakeResponse response;
        QString notice;
    } cases[] = {
        {"refused with message",
         FakeResponse::json(R"({"success":false,"message":"Termin ist gesperrt"})"),
         QStringLiteral("Termin ist gesperrt")},
        {"refused without message", FakeResponse::json(R"({"success":false})"),
         QStringLiteral("Fehler beim Senden")},
        {"success as a number", FakeResponse::json(R"({"success":1})"),
         QStringLiteral("Fehler beim Senden")},
        {"connection dropped", dropped, QString()},
    };
    open();
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        backend.setRoute("POST", kRespondPath, row.response);
        backend.clearRequests();
        snackbar()->dismiss();
        details(0)->confirmButton()->click();
        ASSERT_TRUE(waitUntil([&] { return snackbar()->isShowing(); }));
        if (row.notice.isEmpty()) {
            const QString text = snackbar()->text();
            EXPECT_TRUE(text.startsWith(QStringLiteral("Fehler: ")));
            EXPECT_TRUE(calendarFriendly(catalogue.texts(), text.mid(8))) << text.toStdString();
        } else {
            EXPECT_EQ(snackbar()->text(), row.notice);
        }
        EXPECT_EQ(snackbar()->kind(), Snackbar::Kind::Error);
        spinFor(100ms);
        EXPECT_EQ(listRequests(), 0);
        EXPECT_EQ(view->cards().at(0)->responseTag()->text(), QStringLiteral("Abgelehnt"));
    }
}

TEST_F(MemberCalendarViewTest, AnAnswerForAFilterNoLongerSelectedIsDropped)
{
    FakeResponse slowUpcoming =
        FakeResponse::json(calendarAnswer({calendarElement(1, "2025-03-15 18:00:00")}, "4"));
    slowUpcoming.delayMs = 700;
    answers[QStringLiteral("upcoming")] = slowUpcoming;
    answers[QStringLiteral("past")] =
        FakeResponse::json(calendarAnswer({calendarElement(2, "2025-02-01 18:00:00")}, "0"));
    open(false);
    EXPECT_TRUE(view->isLoading());
    view->filterChips().at(1)->click();
    EXPECT_EQ(view->filter(), QStringLiteral("past"));
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 2; }));
    // Both answers in: the slow one last.
    spinFor(1200ms);
    EXPECT_FALSE(view->isLoading());
    ASSERT_EQ(view->termine().size(), 1);
    EXPECT_EQ(view->termine().at(0).id, 2);
    EXPECT_EQ(view->pendingCount(), 0);

    // An empty past list shows its own empty view.
    answers[QStringLiteral("all")] = FakeResponse::json(calendarAnswer({}));
    view->filterChips().at(2)->click();
    EXPECT_EQ(view->loadState()->state(), LoadStateView::State::Loading);
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    EXPECT_TRUE(view->isShowingEmptyView());
    EXPECT_EQ(view->emptyTitle()->text(), QStringLiteral("Keine Termine vorhanden"));
    // The selected chip does nothing.
    const int before = listRequests();
    view->filterChips().at(2)->click();
    spinFor(50ms);
    EXPECT_EQ(listRequests(), before);
}

TEST_F(MemberCalendarViewTest, AFailedLoadIsShownAsAFailure)
{
    FakeResponse dropped;
    dropped.drop = true;
    FakeResponse html = FakeResponse::json("<html>Bad Gateway</html>", 502);
    html.contentType = "text/html";
    const struct
    {
        const char *name;
        FakeResponse response;
        QString text;
    } cases[] = {
        {"refused", FakeResponse::json(R"({"success":false,"message":"DB"})", 500),
         QStringLiteral("Fehler beim Laden")},
        {"not JSON", html, QStringLiteral("Fehler beim Laden")},
        // Error bodies without a list are failures, never "no appointments".
        {"error body", FakeResponse::json(R"({"error":"Datenbankfehler"})", 500),
         QStringLiteral("Fehler beim Laden")},
        {"error body with 200", FakeResponse::json(R"({"error":"Nicht angemeldet"})"),
         QStringLiteral("Fehler beim Laden")},
        {"empty object", FakeResponse::json("{}"), QStringLiteral("Fehler beim Laden")},
        {"null list", FakeResponse::json(R"({"termine":null,"pending_count":0})"),
         QStringLiteral("Fehler beim Laden")},
        {"dropped", dropped, QString()},
        {"element without created_by",
         FakeResponse::json(R"({"success":true,"termine":[{"id":1,"created_by":2},{"id":2}]})"),
         catalogue.texts()->errorUnexpected()},
        {"id x", FakeResponse::json(R"({"success":true,"termine":[{"id":"x","created_by":2}]})"),
         catalogue.texts()->errorUnexpected()},
    };
    const FakeResponse good =
        FakeResponse::json(calendarAnswer({calendarElement(1, "2025-03-15 18:00:00")}, "2"));
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // First load: the error view with retry instead of the empty view.
        answers[QStringLiteral("upcoming")] = row.response;
        open();
        EXPECT_EQ(view->loadState()->state(), LoadStateView::State::Error);
        const auto expectText = [&](const QString &shown) {
            if (row.text.isEmpty())
                EXPECT_TRUE(calendarFriendly(catalogue.texts(), shown)) << shown.toStdString();
            else
                EXPECT_EQ(shown, row.text);
        };
        expectText(view->loadState()->errorMessage());

        // Retry succeeds, the next load fails: the list and count stay, with a red notice.
        answers[QStringLiteral("upcoming")] = good;
        view->loadState()->retryButton()->click();
        ASSERT_TRUE(waitUntil([&] { return view->cards().size() == 1 && !view->isLoading(); }));
        answers[QStringLiteral("upcoming")] = row.response;
        snackbar()->dismiss();
        view->refreshButton()->click();
        ASSERT_TRUE(waitUntil([&] { return snackbar()->isShowing(); }));
        expectText(snackbar()->text());
        EXPECT_EQ(snackbar()->kind(), Snackbar::Kind::Error);
        EXPECT_EQ(view->loadState()->state(), LoadStateView::State::Content);
        EXPECT_EQ(view->cards().size(), 1);
        EXPECT_EQ(view->pendingCount(), 2);
        navigator->pop();
        snackbar()->dismiss();
    }
}

TEST_F(MemberCalendarViewTest, ASilentReloadRunsEveryMinuteNeverTwiceAndNotAfterClosing)
{
    answers[QStringLiteral("upcoming")] =
        FakeResponse::json(calendarAnswer({calendarElement(1, "2025-03-15 18:00:00")}, "1"));
    open();
    ASSERT_EQ(listRequests(), 1);

    answers[QStringLiteral("upcoming")] = FakeResponse::json(calendarAnswer(
        {calendarElement(1, "2025-03-15 18:00:00"), calendarElement(2, "2025-03-16 18:00:00")},
        "2"));
    timers.advance(60s);
    EXPECT_FALSE(view->isLoading()); // no spinner
    EXPECT_EQ(view->loadState()->state(), LoadStateView::State::Content);
    ASSERT_TRUE(waitUntil([&] { return view->cards().size() == 2; }));
    EXPECT_EQ(listRequests(), 2);
    EXPECT_EQ(view->pendingCount(), 2);

    // A slow answer: the next tick is skipped while it is out. The send limit runs on the same
    // manual timers, so it must outlast that tick.
    TerminService::instance().setSendLimitForTests(5min);
    FakeResponse slow = FakeResponse::json(calendarAnswer({}, "0"));
    slow.delayMs = 600;
    answers[QStringLiteral("upcoming")] = slow;
    timers.advance(60s);
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 3; }));
    timers.advance(60s);
    spinFor(100ms);
    EXPECT_EQ(listRequests(), 3);
    ASSERT_TRUE(waitUntil([&] { return view->cards().isEmpty(); }));

    // A failing silent reload changes nothing and shows nothing.
    answers[QStringLiteral("upcoming")] = FakeResponse::json(R"({"success":false})", 500);
    snackbar()->dismiss();
    timers.advance(60s);
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 4; }));
    spinFor(100ms);
    EXPECT_FALSE(snackbar()->isShowing());
    EXPECT_TRUE(view->isShowingEmptyView());

    // Closed: no further loads.
    navigator->pop();
    timers.advance(180s);
    spinFor(100ms);
    EXPECT_EQ(listRequests(), 4);
}

TEST_F(MemberCalendarViewTest, PullingTheListPastItsTopReloadsWithSpinner)
{
    answers[QStringLiteral("upcoming")] =
        FakeResponse::json(calendarAnswer({calendarElement(1, "2025-03-15 18:00:00")}));
    open();
    QWidget *viewport = view->listArea()->viewport();
    for (int step = 0; step < 3; ++step) {
        const QPointF at(100, 40);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 2 && !view->isLoading(); }));
    EXPECT_EQ(view->cards().size(), 1);
}

TEST_F(MemberCalendarViewTest, ALanguageSwitchTranslatesThePageInPlace)
{
    answers[QStringLiteral("upcoming")] =
        FakeResponse::json(calendarAnswer({calendarElement(1, "2025-03-15 18:00:00")}, "2"));
    open();
    TerminCard *card = view->cards().at(0);
    {
        ScopedCatalogue english(QStringLiteral("en"));
        LanguageSwitch::retranslateTree(window.get());
        EXPECT_EQ(view->pendingPill()->text(), QStringLiteral("2 open"));
        EXPECT_EQ(view->filterChips().at(1)->text(), QStringLiteral("Past"));
        EXPECT_EQ(card->monthText(), QStringLiteral("Mar"));
        EXPECT_EQ(card->responseTag()->text(), QStringLiteral("Pending"));
        EXPECT_EQ(view->cards().at(0), card);
    }
    LanguageSwitch::retranslateTree(window.get());
    EXPECT_EQ(card->monthText(), QStringLiteral("Mär"));
}

TEST_F(MemberCalendarViewTest, AClosedPageIsNotTouchedByALateAnswer)
{
    FakeResponse slow = FakeResponse::json(calendarAnswer({calendarElement(1, "2025-03-15")}));
    slow.delayMs = 300;
    answers[QStringLiteral("upcoming")] = slow;
    open(false);
    navigator->pop();
    spinFor(600ms);
    ASSERT_EQ(listRequests(), 1);
    // Dropped unseen: the closed view still shows the state it was closed in.
    EXPECT_TRUE(view.isNull() || (view->isLoading() && view->termine().isEmpty()));
}

TEST(TerminFormatTest, LongDatesTakeTheMonthOfTheLanguageAndAsciiDigits)
{
    const QDate date(2025, 3, 15);
    {
        ScopedCatalogue german(QStringLiteral("de"));
        EXPECT_EQ(TerminFormat::longDate(date, german.texts()), QStringLiteral("15. März 2025"));
        EXPECT_EQ(TerminFormat::shortMonth(3, german.texts()), QStringLiteral("Mär"));
    }
    {
        ScopedCatalogue arabic(QStringLiteral("ar"));
        const QString text = TerminFormat::longDate(date, arabic.texts());
        EXPECT_TRUE(text.startsWith(QStringLiteral("15. "))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" 2025"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("March")));
        for (const QChar c : text)
            EXPECT_FALSE(c.isDigit() && c.unicode() > 0x7F) << text.toStdString();
    }
}
