#include "plugins/linux_system_tray.h"
#include "services/session/desktop_platform_service.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace linux_system_tray_test {

class RecordingTrayListener : public SystemTray::Listener
{
public:
    void onTrayIconMouseDown() override { events << "left down"; }
    void onTrayIconRightMouseDown() override { events << "right down"; }
    void onTrayMenuItemClick(const QString &key) override { events << "item " + key; }
    QStringList events;
};

TEST(LinuxSystemTrayTest, OffscreenThereIsNoTray)
{
    LinuxSystemTray tray;
    EXPECT_FALSE(tray.isAvailable());
    EXPECT_EQ(tray.trayIcon(), nullptr); // nothing is created before the icon is set
}

TEST(LinuxSystemTrayTest, AnUnreadableIconIsRefused)
{
    QTemporaryDir folder;
    const QString notAnImage = folder.filePath("app_icon.png");
    QFile file(notAnImage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    LinuxSystemTray tray;
    EXPECT_ANY_THROW(tray.setIcon(notAnImage));
    EXPECT_ANY_THROW(tray.setIcon(folder.filePath("missing.png")));
    tray.setIcon(DesktopPlatformService::defaultIconCandidates().last());
    ASSERT_NE(tray.trayIcon(), nullptr);
    EXPECT_FALSE(tray.trayIcon()->icon().isNull());
}

TEST(LinuxSystemTrayTest, MenuTooltipAndClicksReachTheListener)
{
    LinuxSystemTray tray;
    RecordingTrayListener listener;
    tray.setIcon(DesktopPlatformService::defaultIconCandidates().last());
    tray.setToolTip("KALVORO e.V - Mitgliederportal");
    tray.setContextMenu(DesktopPlatformService::trayMenu());
    tray.addListener(&listener);

    EXPECT_EQ(tray.trayIcon()->toolTip(), "KALVORO e.V - Mitgliederportal");
    ASSERT_EQ(tray.trayIcon()->contextMenu(), tray.menu());
    const QList<QAction *> actions = tray.menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Öffnen");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Beenden");

    actions[0]->trigger();
    actions[2]->trigger();
    Q_EMIT tray.trayIcon()->activated(QSystemTrayIcon::Trigger);
    Q_EMIT tray.trayIcon()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(listener.events, (QStringList{"item open", "item exit", "left down", "right down"}));

    tray.removeListener(&listener);
    actions[0]->trigger();
    EXPECT_EQ(listener.events.size(), 4);
}

} // namespace linux_system_tray_test
