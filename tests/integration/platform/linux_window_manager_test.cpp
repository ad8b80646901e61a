#include "plugins/linux_window_manager.h"
#include "services/platform/host_window.h"
#include "services/session/desktop_platform_service.h"
#include "support/run_task.h"

#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace linux_window_manager_test {

class RecordingListener : public WindowManager::Listener
{
public:
    void onWindowEvent(WindowManager::Event event) override { events << event; }
    QList<WindowManager::Event> events;
};

class LinuxWindowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QMainWindow>();
        window->resize(400, 300);
        window->show();
        HostWindow::set(window.get());
        manager.addListener(&listener);
    }
    void TearDown() override
    {
        manager.removeListener(&listener);
        HostWindow::set(nullptr);
    }

    std::unique_ptr<QMainWindow> window;
    LinuxWindowManager manager;
    RecordingListener listener;
};

TEST_F(LinuxWindowManagerTest, AppliesTheWindowOptions)
{
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    window->showMaximized();
    manager.ensureInitialized();
    manager.waitUntilReadyToShow(DesktopPlatformService::windowOptions());
    manager.show();
    manager.focus();

    EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->windowType(), Qt::Window);
    EXPECT_EQ(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(1280, 800));
    EXPECT_EQ(window->minimumSize(), QSize(800, 600));
    EXPECT_EQ(window->windowTitle(), "KALVORO e.V - Mitgliederportal");
    const QPoint centre = window->screen()->availableGeometry().center();
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 1);

    // It cannot be made smaller than the minimum.
    window->resize(500, 400);
    EXPECT_EQ(window->size(), QSize(800, 600));

    // The window's own surface carries the colour; its pages keep their palette.
    const QImage surface = window->grab().toImage();
    EXPECT_EQ(QColor(surface.pixel(5, 5)), QColor(0x1A, 0x1A, 0x2E));
    EXPECT_NE(window->palette().color(QPalette::Window), QColor(0x1A, 0x1A, 0x2E));
}

TEST_F(LinuxWindowManagerTest, PreventCloseReportsTheRequestInsteadOfClosing)
{
    manager.setPreventClose(true);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // Reported from the event loop, never inside the close itself.
    EXPECT_FALSE(listener.events.contains(WindowManager::Event::Close));
    ASSERT_TRUE(
        waitUntil([&] { return listener.events.contains(WindowManager::Event::Close); }, 2s));
    EXPECT_EQ(listener.events.count(WindowManager::Event::Close), 1);

    manager.setPreventClose(false);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(LinuxWindowManagerTest, AListenerCanCloseTheWindowInReplyToACloseRequest)
{
    // The service's reaction without a tray: prevent-close off, then destroy.
    struct Closer : WindowManager::Listener
    {
        LinuxWindowManager *manager = nullptr;
        void onWindowEvent(WindowManager::Event event) override
        {
            if (event == WindowManager::Event::Close) {
                manager->setPreventClose(false);
                manager->destroy();
            }
        }
    } closer;
    closer.manager = &manager;
    manager.addListener(&closer);
    manager.setPreventClose(true);
    window->close();
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, 2s));
    manager.removeListener(&closer);
}

TEST_F(LinuxWindowManagerTest, HideRestoreAndDestroy)
{
    manager.setPreventClose(true);
    manager.hide();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(manager.isVisible());

    window->showMinimized();
    EXPECT_TRUE(manager.isMinimized());
    manager.restore();
    manager.show();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());

    // Destroying closes the window even with prevent-close on.
    manager.destroy();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(manager.isPreventClose());
}

TEST_F(LinuxWindowManagerTest, WithoutAWindowTheSetUpFails)
{
    HostWindow::set(nullptr);
    EXPECT_ANY_THROW(manager.ensureInitialized());
    EXPECT_FALSE(manager.isVisible());
    manager.destroy(); // nothing to do, and no crash
}

} // namespace linux_window_manager_test
