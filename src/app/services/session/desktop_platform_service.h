#pragma once

#include "services/platform/platform_service.h"
#include "services/platform/system_tray.h"
#include "services/platform/window_manager.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The desktop's platform service: sets up notifications, the main window and the tray icon
// during the last start-up step, then hides the window to the tray when the user closes it.
// Without a tray, closing the window quits.
class DesktopPlatformService : public PlatformService, public WindowManager::Listener
{
public:
    // The places looked at for the tray icon, in order: the installed application's resources,
    // the icon of a development checkout (relative to the working directory), and finally the
    // copy built into the app library.
    static QStringList defaultIconCandidates();
    static WindowManager::Options windowOptions();
    static QList<SystemTray::MenuItem> trayMenu();

    explicit DesktopPlatformService(QStringList iconCandidates = defaultIconCandidates());
    ~DesktopPlatformService() override;

    QCoro::Task<> initialize() override;
    QCoro::Task<> initializeNotifications() override;

    // The user asked to close the window.
    QCoro::Task<> onWindowClose();
    QCoro::Task<> minimizeToTray();
    QCoro::Task<> restoreFromTray();

    bool isTrayReady() const { return m_trayReady; }
    bool isInitialized() const { return m_initialized; }

    void onWindowEvent(WindowManager::Event event) override;

private:
    class TrayClickListener;

    QCoro::Task<> initializeWindowManager();
    QCoro::Task<> initializeTray();
    QCoro::Task<std::optional<QString>> getIconPath();
    // The tray's quit entry: the window goes for good and the host ends the process.
    void quitFromTray();
    // Runs a reaction to a platform event on its own; its failure is only logged.
    void runDetached(QCoro::Task<> (DesktopPlatformService::*operation)(), const char *what);

    QStringList m_iconCandidates;
    bool m_trayReady = false;
    bool m_initialized = false;
    std::unique_ptr<TrayClickListener> m_trayListener;
    // Kept so the listeners can be taken off again when the service goes (tests).
    std::shared_ptr<WindowManager> m_windowManager;
    std::shared_ptr<SystemTray> m_tray;
};
