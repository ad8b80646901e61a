#pragma once

#include "services/platform/system_tray.h"

#include <QList>
#include <QString>
#include <QStringList>

// A tray that records how it was set up and lets a test press its icon and click its menu.
class FakeSystemTray : public SystemTray
{
public:
    bool isAvailable() const override { return available; }
    void setIcon(const QString &path) override;
    void setToolTip(const QString &text) override;
    void setContextMenu(const QList<MenuItem> &items) override;
    void popUpContextMenu() override;
    void addListener(Listener *listener) override;
    void removeListener(Listener *listener) override;

    void pressLeft();
    void releaseLeft();
    void pressRight();
    void releaseRight();
    void clickItem(const QString &key);

    bool available = true;
    // The call that throws ("setIcon", "setToolTip", "setContextMenu"), if any.
    QString failingCall;
    QStringList calls;
    QString iconPath;
    QString toolTip;
    QList<MenuItem> menu;
    QList<Listener *> listeners;
    int popUps = 0;
};
