#pragma once

#include "services/platform/system_tray.h"

#include <QList>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;

// The tray icon over QSystemTrayIcon (StatusNotifierItem or the XEmbed tray, whichever the
// desktop offers). Nothing is created until the icon is set.
class LinuxSystemTray : public QObject, public SystemTray
{
    Q_OBJECT
public:
    explicit LinuxSystemTray(QObject *parent = nullptr);
    ~LinuxSystemTray() override;

    bool isAvailable() const override;
    void setIcon(const QString &path) override;
    void setToolTip(const QString &text) override;
    void setContextMenu(const QList<MenuItem> &items) override;
    void popUpContextMenu() override;

    void addListener(Listener *listener) override;
    void removeListener(Listener *listener) override;

    // The Qt objects behind the facility; null until set up.
    QSystemTrayIcon *trayIcon() const { return m_icon; }
    QMenu *menu() const { return m_menu.get(); }

private:
    QSystemTrayIcon *ensureIcon();
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void onMenuItem(const QString &key);
    // Widgets must go while the application object still exists.
    void release();

    QSystemTrayIcon *m_icon = nullptr;
    std::unique_ptr<QMenu> m_menu;
    QList<Listener *> m_listeners;
};
