/*
 * Opens the real wizard screen on a key store that is missing, refuses or stays silent, then
 * checks both what the applicant sees and what is logged. A test puts its store into the platform
 * registry before it opens the wizard, waits for the loading phase to end and uses the error
 * page's signals to retry or leave. The logger and the wizard service are shared by the whole
 * process, so the fixture and the case loop reset them to keep one case from seeing another's
 * state.
 */
#include "fake_backend.h"
#include "l10n/app_localizations.h"
#include "screens/wizard/wizard_error_page.h"
#include "screens/wizard/wizard_screen.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/wizard/wizard_service.h"
#include "support/backend_environment.h"
#include "support/fake_gate.h"
#include "support/fake_storage.h"
#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// A key store whose reads wait at a gate: a keyring waiting on an unlock prompt nobody answers.
class WaitingKeyStore : public FakeSecureKeyStore
{
public:
    // Suspends at the gate while it is closed. Once opened, the read continues into the ordinary
    // fake and returns what that holds, which makes it a late but regular answer.
    QCoro::Task<std::optional<QString>> read(QString key, KeyStoreOptions options) override
    {
        co_await gate.pass();
        co_return co_await FakeSecureKeyStore::read(key, options);
    }

    FakeGate gate;
};

} // namespace

// The application wizard on the real registration client when the key store that keeps the
// applicant's id fails: the error page with its retry, and a log line that names the store.
class WizardKeyStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Requests, should any be made, stay on loopback.
        ASSERT_TRUE(backend.start());
        // Built only after the backend has started, which is why it is an optional and not a plain
        // member.
        environment.emplace(backend);
        LoggerService::instance().resetForTests();
        WizardService::resetForTests();
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {480, 800}, new Page());
    }
    void TearDown() override
    {
        // The widgets go first, so no wizard screen is left when the service and the environment
        // beneath it are reset.
        window.reset();
        WizardService::resetForTests();
        LoggerService::instance().resetForTests();
        environment.reset();
    }

    WizardScreen *open()
    {
        wizard = new WizardScreen();
        navigator->push(wizard);
        return wizard;
    }

    // Joins the error entries tagged WIZ into one text, so a caller can search for a fragment.
    // Entries of a lower level or another tag do not count, even if they name the store.
    QString wizardErrors() const
    {
        QStringList lines;
        for (const auto &entry : LoggerService::instance().buffer()) {
            if (entry.tag == QLatin1String("WIZ") && entry.level == LogLevel::error)
                lines << entry.message;
        }
        return lines.join(QLatin1Char('\n'));
    }

    // Waits for loading to end, then checks the phase, the page's message and the log. A failed
    // ASSERT leaves only this helper and not the calling test, so callers that need the page cast
    // and check it again.
    void expectErrorPage(const char *named)
    {
        ASSERT_TRUE(waitUntil([this] { return wizard->phase() != WizardScreen::Phase::loading; }));
        EXPECT_EQ(wizard->phase(), WizardScreen::Phase::error);
        auto *page = qobject_cast<WizardErrorPage *>(wizard->currentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->message(), catalogue.texts()->wizardErrSaveFailed());
        const QString errors = wizardErrors();
        EXPECT_TRUE(errors.contains(QLatin1String(named))) << errors.toStdString();
    }

    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    ScopedCatalogue catalogue;
    FakeStorage storage;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QPointer<WizardScreen> wizard;
};

TEST_F(WizardKeyStoreTest, AFailingKeyStoreShowsTheErrorPageAndNamesTheStore)
{
    using Kind = KeyStoreError::Kind;
    const QString storedId = QStringLiteral("0123456789abcdef0123");
    // The first four cases fail on reading. The last lets the read through and fails the write
    // instead, yet must end on the same page.
    const struct
    {
        const char *name;
        std::function<void(FakeStorage &)> arrange;
        const char *logged;
    } cases[] = {
        {"missing", [](FakeStorage &) { PlatformRegistry::instance().remove<SecureKeyStore>(); },
         "not registered: key store"},
        {"locked", [](FakeStorage &s) { s.keyStore->readFailure = Kind::Locked; },
         "key store locked"},
        {"refusing", [](FakeStorage &s) { s.keyStore->readFailure = Kind::AccessDenied; },
         "key store access denied"},
        {"no service", [](FakeStorage &s) { s.keyStore->readFailure = Kind::Unavailable; },
         "key store unavailable"},
        {"refusing the new id",
         [](FakeStorage &s) { s.keyStore->writeFailure = Kind::AccessDenied; },
         "key store access denied"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the "access denied" line of the third case would still be in the
        // buffer and satisfy the fifth, which expects the same text.
        LoggerService::instance().resetForTests();
        WizardService::resetForTests();
        // A new store per case drops the failure set by the one before. It is registered before
        // arrange runs, because the "missing" case takes the registration away again.
        storage.keyStore = std::make_shared<FakeSecureKeyStore>();
        PlatformRegistry::instance().set<SecureKeyStore>(storage.keyStore);
        c.arrange(storage);
        open();
        expectErrorPage(c.logged);
        navigator->pop();
    }

    // Once the store answers, the retry goes on with the stored id.
    storage.keyStore = std::make_shared<FakeSecureKeyStore>();
    // The log still holds the last case's "access denied" line, which does not contain "key store
    // locked", so a match below has to come from this opening.
    storage.keyStore->readFailure = Kind::Locked;
    PlatformRegistry::instance().set<SecureKeyStore>(storage.keyStore);
    open();
    expectErrorPage("key store locked");
    storage.keyStore->readFailure.reset();
    // The id is put in only after the first attempt has failed, so finding it in the service
    // proves that the retry read the store again.
    storage.keyStore->items.insert(SecureKeys::wizardAnonymousId, storedId);
    auto *page = qobject_cast<WizardErrorPage *>(wizard->currentPage());
    ASSERT_NE(page, nullptr);
    Q_EMIT page->retryRequested();
    ASSERT_TRUE(waitUntil([this] { return WizardService::instance().anonymousId().has_value(); }));
    EXPECT_EQ(WizardService::instance().anonymousId(), storedId);
}

TEST_F(WizardKeyStoreTest, AKeyStoreThatDoesNotAnswerIsGivenUpAfterFifteenSeconds)
{
    // Must exist before the wizard opens, so that the wait for the store runs on manual time.
    ManualTimers timers;
    auto waiting = std::make_shared<WaitingKeyStore>();
    waiting->gate.close();
    PlatformRegistry::instance().set<SecureKeyStore>(waiting);
    open();
    // The read has to be at the gate before the clock moves, or the time would pass before the
    // wait had begun.
    ASSERT_TRUE(waitUntil([&] { return waiting->gate.waiting() == 1; }));
    // 14900 ms is just short of the limit and must still show loading; the next 100 ms make it
    // exactly 15000 ms.
    timers.advance(14900ms);
    EXPECT_EQ(wizard->phase(), WizardScreen::Phase::loading);
    timers.advance(100ms);
    expectErrorPage("key store unavailable: no answer within 15000 ms");
    // The error page lets the applicant leave.
    auto *page = qobject_cast<WizardErrorPage *>(wizard->currentPage());
    ASSERT_NE(page, nullptr);
    Q_EMIT page->leaveRequested();
    EXPECT_TRUE(waitUntil([this] { return navigator->top() != wizard; }));
    // The store answering late changes nothing and is not held against it.
    waiting->gate.open();
    // Gives the resumed read time to run to its end after the wizard has been left, while the
    // fixture is still up.
    spinFor(50ms);
}
