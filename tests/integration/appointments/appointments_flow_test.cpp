#include "demo_termine.h"
#include "fake_backend.h"
#include "plugins/linux_secure_key_store.h"
#include "support/backend_environment.h"
#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "support/scoped_time_zone.h"

#include "services/api/api_service.h"
#include "services/appointments/termin_service.h"
#include "services/core/device_key_service.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/net/network_resilience.h"
#include "services/platform/platform_registry.h"
#include "utils/clock.h"
#include "widgets/appointments/member_calendar_view.h"
#include "widgets/appointments/termin_card.h"
#include "widgets/appointments/termin_details_dialog.h"
#include "widgets/appointments/termin_reschedule_dialog.h"
#include "widgets/appointments/termin_tag.h"
#include "widgets/kit/chip.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/snackbar.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

const QString kListPath = QString::fromLatin1(TerminService::myTerminePath);
const QString kRespondPath = QString::fromLatin1(TerminService::respondPath);
const QString kRefreshPath = QStringLiteral("/api/auth/refresh.php");

// The dashboard's appointments section, reduced to the view.
class AppointmentsSection : public Page
{
public:
    explicit AppointmentsSection(MemberCalendarView *view)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    }
};

} // namespace

// The appointments page end to end: the member's tokens in the Secret Service of the private
// session, the client over real TLS to the fake backend, whose appointments change with the
// member's answers. The minute's reload runs on a virtual clock; the clock and the zone are
// pinned, and the backend's "now" is the same moment.
class AppointmentsFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setFixed(kNow);
        ASSERT_TRUE(backend.start());
        termine = DemoTermine::install(backend, kNow);
        environment.emplace(backend, BackendEnvironment::Trust::Pinned);
        PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
        NetworkResilience::resetForTests();
        DeviceKeyService::resetForTests();
        DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("dk-4711"));
        // Signed in earlier: the tokens wait in the Secret Service.
        ApiService::resetForTests();
        runTask(ApiService::instance().saveTokens(QStringLiteral("at-1"), QStringLiteral("rt-1"),
                                                  QStringLiteral("M10001")),
                20s);
        ApiService::resetForTests();
        runTask(ApiService::instance().loadTokens(), 20s);
        TerminService::resetForTests();
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {900, 800}, new Page());
    }

    void TearDown() override
    {
        window.reset();
        spinFor(20ms);
        runTask(ApiService::instance().clearTokens(), 20s);
        TerminService::resetForTests();
        ApiService::resetForTests();
        DeviceKeyService::resetForTests();
        NetworkResilience::resetForTests();
        PlatformRegistry::instance().remove<SecureKeyStore>();
        environment.reset();
        Clock::reset();
    }

    void open()
    {
        view = new MemberCalendarView(QStringLiteral("M10001"));
        navigator->push(new AppointmentsSection(view));
        ASSERT_TRUE(waitUntil([this] { return !view->isLoading(); }, 20s));
    }

    static std::optional<QString> stored(const QString &key)
    {
        return runTask(SecureStorage().read(key), 20s);
    }

    TerminDetailsDialog *details(qint64 id)
    {
        for (TerminCard *card : view->cards()) {
            if (card->termin().id == id) {
                card->click();
                return qobject_cast<TerminDetailsDialog *>(navigator->top());
            }
        }
        return nullptr;
    }

    TerminCard *card(qint64 id) const
    {
        for (TerminCard *shown : view->cards()) {
            if (shown->termin().id == id)
                return shown;
        }
        return nullptr;
    }

    int listRequests() const { return int(backend.requestsTo(kListPath).size()); }
    Snackbar *snackbar() const { return navigator->snackbar(); }

    // Waits for the notice of an answer and the reload that follows it.
    bool answered(int listsBefore)
    {
        return waitUntil([&] { return listRequests() > listsBefore && !view->isLoading(); }, 20s);
    }

    const QDateTime kNow{QDate(2025, 3, 10), QTime(12, 0)};
    ScopedTimeZone zone{"Europe/Berlin"};
    ScopedCatalogue catalogue{QStringLiteral("de")};
    ManualTimers timers;
    FakeBackend backend;
    std::shared_ptr<DemoTermine> termine;
    std::optional<BackendEnvironment> environment;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QPointer<MemberCalendarView> view;
};

TEST_F(AppointmentsFlowTest, TheMemberAnswersAndTheListFollowsTheServer)
{
    // The stored access token has expired; the refresh brings one the server takes.
    termine->setAcceptedToken(QStringLiteral("at-2"));
    backend.setRoute("POST", kRefreshPath,
                     FakeResponse::json(R"({"success":true,"token":"at-2"})"));
    open();

    const auto lists = backend.requestsTo(kListPath);
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0].header("Authorization"), "Bearer at-1");
    EXPECT_EQ(lists[1].header("Authorization"), "Bearer at-2");
    EXPECT_EQ(lists[1].query.toString(), QStringLiteral("filter=upcoming"));
    EXPECT_EQ(lists[1].header("X-Device-Key"), "dk-4711");
    EXPECT_EQ(stored(SecureKeys::accessToken), QStringLiteral("at-2"));

    // Due first; the child's appointment with its badge; two still open.
    ASSERT_EQ(view->cards().size(), 4);
    EXPECT_EQ(view->cards().at(0)->termin().id, 104);
    EXPECT_EQ(view->cards().at(0)->kindBadge()->text(), QStringLiteral("Mia Neumann"));
    EXPECT_EQ(view->cards().at(0)->timeText(), QStringLiteral("16:00 - 16:45"));
    EXPECT_TRUE(view->cards().at(1)->kindBadge()->isHidden());
    EXPECT_EQ(view->pendingPill()->text(), QStringLiteral("2 offen"));

    // Confirmed: sent, noted by the server, and the reloaded card says so.
    TerminDetailsDialog *dialog = details(101);
    ASSERT_NE(dialog, nullptr);
    int before = listRequests();
    dialog->confirmButton()->click();
    ASSERT_TRUE(answered(before));
    EXPECT_EQ(snackbar()->text(), QStringLiteral("Termin bestätigt"));
    EXPECT_EQ(termine->responseOf(101), QStringLiteral("confirmed"));
    EXPECT_EQ(backend.requestsTo(kRespondPath).last().body,
              R"({"termin_id":101,"response":"confirmed"})");
    EXPECT_EQ(card(101)->responseTag()->text(), QStringLiteral("Bestätigt"));
    EXPECT_EQ(view->pendingPill()->text(), QStringLiteral("1 offen"));

    // The child's appointment is to move; the reason goes out trimmed.
    dialog = details(104);
    ASSERT_NE(dialog, nullptr);
    dialog->rescheduleButton()->click();
    auto *reschedule = qobject_cast<TerminRescheduleDialog *>(navigator->top());
    ASSERT_NE(reschedule, nullptr);
    reschedule->reasonField()->setPlainText(QStringLiteral("  Klassenfahrt  "));
    before = listRequests();
    reschedule->requestButton()->click();
    ASSERT_TRUE(answered(before));
    EXPECT_EQ(snackbar()->text(), QStringLiteral("Verschiebung angefragt"));
    EXPECT_EQ(termine->reasonOf(104), QStringLiteral("Klassenfahrt"));
    EXPECT_EQ(card(104)->responseTag()->text(), QStringLiteral("Verschiebung"));
    EXPECT_TRUE(view->pendingPill()->isHidden());
    dialog = details(104);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->reasonLabel()->text(), QStringLiteral("Grund: Klassenfahrt"));
    EXPECT_EQ(dialog->rescheduleButton(), nullptr);
    dialog->closeButton()->click();

    // The past ones, latest first, take no answers.
    view->filterChips().at(1)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }, 20s));
    ASSERT_EQ(view->cards().size(), 2);
    EXPECT_EQ(view->cards().at(0)->termin().id, 91);
    EXPECT_EQ(view->cards().at(1)->termin().id, 90);
    dialog = details(91);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->buttons().size(), 1);
    dialog->closeButton()->click();
}

TEST_F(AppointmentsFlowTest, AnEndedSessionShowsTheFailureAndTheMinuteReloadStopsWithThePage)
{
    // The server takes no token of this device any more, and refuses the refresh.
    termine->setAcceptedToken(QStringLiteral("at-other"));
    backend.setRoute("POST", kRefreshPath,
                     FakeResponse::json(R"({"success":false,"message":"abgelaufen"})", 401));
    open();

    EXPECT_EQ(view->loadState()->state(), LoadStateView::State::Error);
    EXPECT_EQ(view->loadState()->errorMessage(), QStringLiteral("Fehler beim Laden"));
    EXPECT_EQ(backend.requestsTo(kRefreshPath).size(), 1);
    EXPECT_EQ(listRequests(), 1);
    // A refused refresh ends the session: the tokens are gone from the Secret Service.
    EXPECT_EQ(stored(SecureKeys::refreshToken).value_or(QString()), QString());

    // The minute's reload asks again without a token, and without a further refresh.
    timers.advance(60s);
    ASSERT_TRUE(waitUntil([&] { return listRequests() == 2; }, 20s));
    spinFor(100ms);
    EXPECT_FALSE(backend.requestsTo(kListPath).last().hasHeader("Authorization"));
    EXPECT_EQ(backend.requestsTo(kRefreshPath).size(), 1);
    EXPECT_EQ(view->loadState()->state(), LoadStateView::State::Error);

    navigator->pop();
    timers.advance(180s);
    spinFor(200ms);
    EXPECT_EQ(listRequests(), 2);
}
