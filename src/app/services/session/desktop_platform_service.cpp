#include "services/session/desktop_platform_service.h"

#include "services/core/platform_identity.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/platform_registry.h"
#include "services/session/notification_service.h"
#include "utils/console.h"
#include "utils/exception_text.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

class DesktopPlatformService::TrayClickListener : public SystemTray::Listener
{
public:
    explicit TrayClickListener(DesktopPlatformService *service)
        : m_service(service)
    {}

    void onTrayIconMouseDown() override
    {
        m_service->runDetached(&DesktopPlatformService::restoreFromTray, "restore from tray");
    }

    void onTrayIconRightMouseDown() override
    {
        if (m_service->m_tray)
            m_service->m_tray->popUpContextMenu();
    }

    void onTrayMenuItemClick(const QString &key) override
    {
        if (key == QLatin1String("open"))
            m_service->runDetached(&DesktopPlatformService::restoreFromTray, "restore from tray");
        else if (key == QLatin1String("exit"))
            m_service->quitFromTray();
    }

private:
    DesktopPlatformService *m_service;
};

QStringList DesktopPlatformService::defaultIconCandidates()
{
    return {
        QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/app_icon.png"),
        QStringLiteral("src/host/resources/app_icon_256.png"),
        QStringLiteral(":/kalvoro/icons/app_icon.png"),
    };
}

WindowManager::Options DesktopPlatformService::windowOptions()
{
    WindowManager::Options options;
    options.normalTitleBar = true;
    options.leaveSpecialStates = true;
    options.size = QSize(1280, 800);
    options.center = true;
    options.minimumSize = QSize(800, 600);
    options.backgroundColor = QColor(26, 26, 46, 255);
    options.skipTaskbar = false;
    options.title = QString::fromUtf8(PlatformIdentity::appTitle);
    return options;
}

QList<SystemTray::MenuItem> DesktopPlatformService::trayMenu()
{
    return {
        SystemTray::MenuItem::item(QStringLiteral("open"), QStringLiteral("Öffnen")),
        SystemTray::MenuItem::separatorItem(),
        SystemTray::MenuItem::item(QStringLiteral("exit"), QStringLiteral("Beenden")),
    };
}

DesktopPlatformService::DesktopPlatformService(QStringList iconCandidates)
    : m_iconCandidates(std::move(iconCandidates))
{}

DesktopPlatformService::~DesktopPlatformService()
{
    if (m_windowManager)
        m_windowManager->removeListener(this);
    if (m_tray && m_trayListener)
        m_tray->removeListener(m_trayListener.get());
}

QCoro::Task<> DesktopPlatformService::initialize()
{
    if (m_initialized)
        co_return;
    co_await initializeNotifications();
    co_await initializeWindowManager();
    co_await initializeTray();
    m_initialized = true;
    Console::line(QStringLiteral("[DesktopPlatformService] Initialized"));
}

QCoro::Task<> DesktopPlatformService::initializeNotifications()
{
    co_await NotificationService::instance().initialize();
    Console::line(QStringLiteral("[DesktopPlatformService] Notifications initialized"));
}

QCoro::Task<> DesktopPlatformService::initializeWindowManager()
{
    auto windowManager = PlatformRegistry::instance().get<WindowManager>();
    windowManager->ensureInitialized();
    windowManager->waitUntilReadyToShow(windowOptions());
    windowManager->show();
    windowManager->focus();
    windowManager->setPreventClose(true);
    if (m_windowManager && m_windowManager != windowManager)
        m_windowManager->removeListener(this);
    m_windowManager = windowManager;
    windowManager->addListener(this);
    co_return;
}

QCoro::Task<std::optional<QString>> DesktopPlatformService::getIconPath()
{
    for (const QString &candidate : m_iconCandidates) {
        if (QFileInfo(candidate).isFile())
            co_return candidate;
    }
    co_return std::nullopt;
}

QCoro::Task<> DesktopPlatformService::initializeTray()
{
    if (m_trayReady)
        co_return;
    const std::optional<QString> iconPath = co_await getIconPath();
    if (!iconPath) {
        Console::line(QStringLiteral(
            "[DesktopPlatformService] Tray icon not found in any expected location"));
        Console::line(QStringLiteral("[DesktopPlatformService] Skipping tray - no icon found"));
        co_return;
    }
    try {
        auto tray = PlatformRegistry::instance().get<SystemTray>();
        // An icon in a tray that is not there could never bring the window back. A desktop
        // without a tray is an ordinary case: logged here, not thrown to the catch below.
        if (!tray->isAvailable()) {
            Console::line(QStringLiteral("[DesktopPlatformService] Tray initialization failed: "
                                         "the desktop has no system tray"));
            co_return;
        }
        tray->setIcon(*iconPath);
        tray->setToolTip(QString::fromUtf8(PlatformIdentity::appTitle));
        tray->setContextMenu(trayMenu());
        if (!m_trayListener)
            m_trayListener = std::make_unique<TrayClickListener>(this);
        tray->addListener(m_trayListener.get());
        m_tray = tray;
        m_trayReady = true;
        Console::line(QStringLiteral("[DesktopPlatformService] System tray initialized with icon: ")
                      + *iconPath);
    } catch (...) {
        Console::line(QStringLiteral("[DesktopPlatformService] Tray initialization failed: ")
                      + exceptionText(std::current_exception()));
    }
}

void DesktopPlatformService::onWindowEvent(WindowManager::Event event)
{
    // Focus, size and position changes need nothing from us; minimising pauses the app like
    // hiding it to the tray, and bringing the window back resumes it.
    switch (event) {
    case WindowManager::Event::Close:
        runDetached(&DesktopPlatformService::onWindowClose, "window close");
        break;
    case WindowManager::Event::Minimize:
        AppLifecycle::instance().setState(AppLifecycle::State::Paused);
        break;
    case WindowManager::Event::Restore:
        AppLifecycle::instance().setState(AppLifecycle::State::Resumed);
        break;
    default:
        break;
    }
}

QCoro::Task<> DesktopPlatformService::onWindowClose()
{
    // A tray that has gone since (its panel quit) could not bring the window back either.
    if (m_trayReady && m_tray && m_tray->isAvailable()) {
        co_await minimizeToTray();
        co_return;
    }
    auto windowManager = PlatformRegistry::instance().get<WindowManager>();
    windowManager->setPreventClose(false);
    windowManager->destroy();
}

QCoro::Task<> DesktopPlatformService::minimizeToTray()
{
    PlatformRegistry::instance().get<WindowManager>()->hide();
    Console::line(QStringLiteral("[DesktopPlatformService] Minimized to tray"));
    AppLifecycle::instance().setState(AppLifecycle::State::Paused);
    co_return;
}

QCoro::Task<> DesktopPlatformService::restoreFromTray()
{
    auto windowManager = PlatformRegistry::instance().get<WindowManager>();
    if (windowManager->isMinimized())
        windowManager->restore();
    windowManager->show();
    windowManager->focus();
    Console::line(QStringLiteral("[DesktopPlatformService] Restored from tray"));
    AppLifecycle::instance().setState(AppLifecycle::State::Resumed);
    co_return;
}

void DesktopPlatformService::quitFromTray()
{
    auto windowManager = PlatformRegistry::instance().get<WindowManager>();
    windowManager->setPreventClose(false);
    windowManager->destroy();
}

namespace {
QCoro::Task<> desktopPlatformRunLogged(QCoro::Task<> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        Console::line("DesktopPlatformService", QString::fromLatin1(what)
                                                    + QStringLiteral(" failed: ")
                                                    + exceptionText(std::current_exception()));
    }
}
} // namespace

void DesktopPlatformService::runDetached(QCoro::Task<> (DesktopPlatformService::*operation)(),
                                         const char *what)
{
    // Platform events arrive as plain calls; the reaction runs on without being awaited.
    auto running = desktopPlatformRunLogged((this->*operation)(), what);
}
