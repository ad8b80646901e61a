#include "main.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/platform_registry.h"
#include "services/session/desktop_platform_service.h"
#include "services/session/notification_service.h"
#include "services/session/platform_factory.h"
#include "support/fake_desktop_notifications.h"
#include "support/fake_system_tray.h"
#include "support/fake_window_manager.h"
#include "support/run_task.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace desktop_platform_service_test {

using Event = WindowManager::Event;

class DesktopPlatformServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        notifier = std::make_shared<FakeDesktopNotifications>();
        windows = std::make_shared<FakeWindowManager>();
        tray = std::make_shared<FakeSystemTray>();
        auto &registry = PlatformRegistry::instance();
        registry.set<DesktopNotifications>(notifier);
        registry.set<SystemTray>(tray);
        registry.set<WindowManager>(windows);
        NotificationService::resetForTests();
        installedIcon = folder.filePath("Resources/app_icon.png");
        checkoutIcon = folder.filePath("app_icon_256.png");
    }
    void TearDown() override
    {
        service.reset();
        PlatformFactory::resetForTests();
        auto &registry = PlatformRegistry::instance();
        registry.remove<DesktopNotifications>();
        registry.remove<SystemTray>();
        registry.remove<WindowManager>();
        NotificationService::resetForTests();
    }

    void createIcon(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }

    DesktopPlatformService &start()
    {
        service =
            std::make_unique<DesktopPlatformService>(QStringList{installedIcon, checkoutIcon});
        runTask(service->initialize());
        return *service;
    }

    // Initializes with a tray that is ready, and forgets the set-up calls.
    DesktopPlatformService &startWithTray()
    {
        createIcon(checkoutIcon);
        start();
        EXPECT_TRUE(service->isTrayReady());
        windows->calls.clear();
        return *service;
    }

    QTemporaryDir folder;
    QString installedIcon;
    QString checkoutIcon;
    std::shared_ptr<FakeDesktopNotifications> notifier;
    std::shared_ptr<FakeWindowManager> windows;
    std::shared_ptr<FakeSystemTray> tray;
    std::unique_ptr<DesktopPlatformService> service;
};

TEST_F(DesktopPlatformServiceTest, InitializeSetsUpNotificationsWindowAndTray)
{
    createIcon(checkoutIcon);
    testing::internal::CaptureStdout();
    start();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(notifier->initializeCalls, 1);
    EXPECT_EQ(windows->calls, (QStringList{"ensureInitialized", "waitUntilReadyToShow", "show",
                                           "focus", "preventClose(on)", "addListener"}));
    ASSERT_TRUE(windows->appliedOptions.has_value());
    const auto &options = *windows->appliedOptions;
    EXPECT_TRUE(options.normalTitleBar);
    EXPECT_TRUE(options.leaveSpecialStates);
    EXPECT_EQ(options.size, QSize(1280, 800));
    EXPECT_TRUE(options.center);
    EXPECT_EQ(options.minimumSize, QSize(800, 600));
    EXPECT_EQ(options.backgroundColor, QColor(0x1A, 0x1A, 0x2E, 255));
    EXPECT_FALSE(options.skipTaskbar);
    EXPECT_EQ(options.title, "KALVORO e.V - Mitgliederportal");

    EXPECT_EQ(tray->calls, (QStringList{"setIcon", "setToolTip", "setContextMenu", "addListener"}));
    EXPECT_EQ(tray->iconPath, checkoutIcon);
    EXPECT_EQ(tray->toolTip, "KALVORO e.V - Mitgliederportal");
    ASSERT_EQ(tray->menu.size(), 3);
    EXPECT_EQ(tray->menu[0].key, "open");
    EXPECT_EQ(tray->menu[0].label, "Öffnen");
    EXPECT_TRUE(tray->menu[1].separator);
    EXPECT_EQ(tray->menu[2].key, "exit");
    EXPECT_EQ(tray->menu[2].label, "Beenden");

    EXPECT_TRUE(service->isTrayReady());
    EXPECT_TRUE(service->isInitialized());
    const std::string expected = "[Notification] Service initialized for macos\n"
                                 "[DesktopPlatformService] Notifications initialized\n"
                                 "[DesktopPlatformService] System tray initialized with icon: "
                                 + checkoutIcon.toStdString()
                                 + "\n[DesktopPlatformService] Initialized\n";
    EXPECT_EQ(out, expected);
}

TEST_F(DesktopPlatformServiceTest, SecondInitializeChangesNothing)
{
    startWithTray();
    tray->calls.clear();
    runTask(service->initialize());
    EXPECT_TRUE(windows->calls.isEmpty());
    EXPECT_TRUE(tray->calls.isEmpty());
    EXPECT_EQ(notifier->initializeCalls, 1);
}

TEST_F(DesktopPlatformServiceTest, TrayIconIsTheFirstExistingFile)
{
    struct Case
    {
        bool installed;
        bool checkout;
        int expected; // 0 installed, 1 checkout, -1 none
    };
    for (const Case c : {Case{true, true, 0}, Case{false, true, 1}, Case{true, false, 0},
                         Case{false, false, -1}}) {
        SCOPED_TRACE(testing::Message() << c.installed << c.checkout);
        QFile::remove(installedIcon);
        QFile::remove(checkoutIcon);
        if (c.installed)
            createIcon(installedIcon);
        if (c.checkout)
            createIcon(checkoutIcon);
        tray = std::make_shared<FakeSystemTray>();
        PlatformRegistry::instance().set<SystemTray>(tray);

        testing::internal::CaptureStdout();
        start();
        const std::string out = testing::internal::GetCapturedStdout();

        if (c.expected < 0) {
            EXPECT_FALSE(service->isTrayReady());
            EXPECT_TRUE(tray->calls.isEmpty());
            EXPECT_NE(
                out.find("[DesktopPlatformService] Tray icon not found in any expected "
                         "location\n[DesktopPlatformService] Skipping tray - no icon found\n"),
                std::string::npos);
        } else {
            EXPECT_TRUE(service->isTrayReady());
            EXPECT_EQ(tray->iconPath, c.expected == 0 ? installedIcon : checkoutIcon);
        }
        // Without a tray the window still comes up.
        EXPECT_TRUE(service->isInitialized());
    }
}

TEST_F(DesktopPlatformServiceTest, TheBuiltInIconIsTheLastPlaceLookedAt)
{
    const QStringList candidates = DesktopPlatformService::defaultIconCandidates();
    ASSERT_EQ(candidates.size(), 3);
    EXPECT_TRUE(candidates[0].endsWith("/../Resources/app_icon.png"));
    EXPECT_EQ(candidates[1], "src/host/resources/app_icon_256.png");
    EXPECT_TRUE(QFileInfo(candidates[2]).isFile());
    EXPECT_FALSE(QImage(candidates[2]).isNull());
}

TEST_F(DesktopPlatformServiceTest, ClosingHidesToTheTrayAndIgnoresOtherWindowEvents)
{
    startWithTray();
    for (Event other :
         {Event::Focus, Event::Blur, Event::Maximize, Event::Unmaximize, Event::Minimize,
          Event::Restore, Event::EnterFullScreen, Event::LeaveFullScreen})
        windows->raise(other);
    EXPECT_TRUE(windows->calls.isEmpty());

    testing::internal::CaptureStdout();
    windows->raise(Event::Close);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(windows->calls, QStringList{"hide"});
    EXPECT_TRUE(windows->preventClose);
    EXPECT_FALSE(windows->destroyed);
    EXPECT_EQ(out, "[DesktopPlatformService] Minimized to tray\n");
}

TEST_F(DesktopPlatformServiceTest, WithoutAReadyTrayClosingQuits)
{
    struct Case
    {
        const char *what;
        bool iconExists;
        bool trayAvailable;
        const char *failingCall;
        const char *line;
    };
    const Case cases[] = {
        {"no icon file", false, true, "", "Skipping tray - no icon found"},
        {"desktop without a tray", true, false, "",
         "Tray initialization failed: the desktop has no system tray"},
        {"icon refused", true, true, "setIcon", "Tray initialization failed: setIcon refused"},
        {"tooltip refused", true, true, "setToolTip",
         "Tray initialization failed: setToolTip refused"},
        {"menu refused", true, true, "setContextMenu",
         "Tray initialization failed: setContextMenu refused"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(checkoutIcon);
        if (c.iconExists)
            createIcon(checkoutIcon);
        windows = std::make_shared<FakeWindowManager>();
        tray = std::make_shared<FakeSystemTray>();
        tray->available = c.trayAvailable;
        tray->failingCall = QString::fromLatin1(c.failingCall);
        PlatformRegistry::instance().set<WindowManager>(windows);
        PlatformRegistry::instance().set<SystemTray>(tray);

        testing::internal::CaptureStdout();
        start();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(std::string("[DesktopPlatformService] ") + c.line), std::string::npos)
            << out;
        EXPECT_FALSE(service->isTrayReady());
        EXPECT_TRUE(service->isInitialized());

        windows->calls.clear();
        windows->raise(Event::Close);
        EXPECT_EQ(windows->calls, (QStringList{"preventClose(off)", "destroy"}));
    }
}

TEST_F(DesktopPlatformServiceTest, ATrayThatWentAwayNoLongerHidesTheWindow)
{
    startWithTray();
    tray->available = false;
    windows->raise(Event::Close);
    EXPECT_EQ(windows->calls, (QStringList{"preventClose(off)", "destroy"}));
}

TEST_F(DesktopPlatformServiceTest, TrayEvents)
{
    struct Case
    {
        const char *what;
        std::function<void(FakeSystemTray &)> act;
        bool minimized;
        QStringList windowCalls;
        int popUps;
    };
    const QList<Case> cases = {
        {"left press", [](FakeSystemTray &t) { t.pressLeft(); }, false, {"show", "focus"}, 0},
        {"left press on a minimized window",
         [](FakeSystemTray &t) { t.pressLeft(); },
         true,
         {"restore", "show", "focus"},
         0},
        {"left release", [](FakeSystemTray &t) { t.releaseLeft(); }, false, {}, 0},
        {"right press", [](FakeSystemTray &t) { t.pressRight(); }, false, {}, 1},
        {"right release", [](FakeSystemTray &t) { t.releaseRight(); }, false, {}, 0},
        {"Öffnen", [](FakeSystemTray &t) { t.clickItem("open"); }, false, {"show", "focus"}, 0},
        {"Öffnen on a minimized window",
         [](FakeSystemTray &t) { t.clickItem("open"); },
         true,
         {"restore", "show", "focus"},
         0},
        {"Beenden",
         [](FakeSystemTray &t) { t.clickItem("exit"); },
         false,
         {"preventClose(off)", "destroy"},
         0},
        {"unknown item", [](FakeSystemTray &t) { t.clickItem("settings"); }, false, {}, 0},
    };
    startWithTray();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        windows->calls.clear();
        windows->minimized = c.minimized;
        windows->preventClose = true;
        tray->popUps = 0;
        c.act(*tray);
        EXPECT_EQ(windows->calls, c.windowCalls);
        EXPECT_EQ(tray->popUps, c.popUps);
        if (c.minimized) {
            EXPECT_FALSE(windows->minimized);
        }
    }
}

TEST_F(DesktopPlatformServiceTest, FailedNotificationSetUpEndsInitializeBeforeTheWindow)
{
    createIcon(checkoutIcon);
    notifier->failingInitializations = 1;
    service = std::make_unique<DesktopPlatformService>(QStringList{checkoutIcon});
    EXPECT_ANY_THROW(runTask(service->initialize()));
    EXPECT_TRUE(windows->calls.isEmpty());
    EXPECT_TRUE(tray->calls.isEmpty());
    EXPECT_FALSE(service->isInitialized());

    // Not initialized, so a later call does the whole set-up.
    runTask(service->initialize());
    EXPECT_TRUE(service->isInitialized());
    EXPECT_TRUE(service->isTrayReady());
}

TEST_F(DesktopPlatformServiceTest, FailedWindowSetUpLeavesTheCloseButtonClosing)
{
    createIcon(checkoutIcon);
    windows->failSetUp = true;
    service = std::make_unique<DesktopPlatformService>(QStringList{checkoutIcon});
    EXPECT_ANY_THROW(runTask(service->initialize()));
    EXPECT_FALSE(windows->preventClose);
    EXPECT_TRUE(windows->listeners.isEmpty());
    EXPECT_TRUE(tray->calls.isEmpty());
    EXPECT_FALSE(service->isInitialized());
}

TEST_F(DesktopPlatformServiceTest, TheStartUpStepInitializesTheOnePlatformService)
{
    createIcon(checkoutIcon);
    PlatformService &first = PlatformFactory::instance();
    EXPECT_EQ(&first, &PlatformFactory::instance());
    ASSERT_NE(dynamic_cast<DesktopPlatformService *>(&first), nullptr);

    const auto steps = kalvoro::defaultStartupSteps();
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps.back().label, "PlatformFactory.desktop.initialize");
    EXPECT_EQ(steps.back().budget, std::chrono::seconds(8));
    runTask(steps.back().run());
    EXPECT_TRUE(static_cast<DesktopPlatformService &>(first).isInitialized());
    EXPECT_TRUE(windows->preventClose);
}

TEST_F(DesktopPlatformServiceTest, HidingOrMinimisingPausesTheAppAndShowingResumesIt)
{
    startWithTray();
    QList<AppLifecycle::State> said;
    QObject::connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged,
                     &AppLifecycle::instance(),
                     [&](AppLifecycle::State state) { said.append(state); });
    using S = AppLifecycle::State;
    // Focus changes are no pause.
    windows->raise(Event::Blur);
    windows->raise(Event::Focus);
    EXPECT_TRUE(said.isEmpty());

    windows->raise(Event::Close); // hidden to the tray
    EXPECT_TRUE(AppLifecycle::instance().isPaused());
    tray->pressLeft(); // shown again
    EXPECT_FALSE(AppLifecycle::instance().isPaused());
    windows->raise(Event::Minimize);
    windows->raise(Event::Minimize); // no second pause
    windows->raise(Event::Restore);
    EXPECT_EQ(said, (QList<S>{S::Paused, S::Resumed, S::Paused, S::Resumed}));
    QObject::disconnect(&AppLifecycle::instance(), nullptr, &AppLifecycle::instance(), nullptr);
}

} // namespace desktop_platform_service_test
