#include "support/fake_system_tray.h"

#include <stdexcept>

namespace {
void fakeTrayMaybeFail(const QString &failing, const QString &call)
{
    if (failing == call)
        throw std::runtime_error(call.toStdString() + " refused");
}
} // namespace

void FakeSystemTray::setIcon(const QString &path)
{
    calls << QStringLiteral("setIcon");
    fakeTrayMaybeFail(failingCall, QStringLiteral("setIcon"));
    iconPath = path;
}

void FakeSystemTray::setToolTip(const QString &text)
{
    calls << QStringLiteral("setToolTip");
    fakeTrayMaybeFail(failingCall, QStringLiteral("setToolTip"));
    toolTip = text;
}

void FakeSystemTray::setContextMenu(const QList<MenuItem> &items)
{
    calls << QStringLiteral("setContextMenu");
    fakeTrayMaybeFail(failingCall, QStringLiteral("setContextMenu"));
    menu = items;
}

void FakeSystemTray::popUpContextMenu()
{
    ++popUps;
}

void FakeSystemTray::addListener(Listener *listener)
{
    calls << QStringLiteral("addListener");
    if (!listeners.contains(listener))
        listeners << listener;
}

void FakeSystemTray::removeListener(Listener *listener)
{
    listeners.removeAll(listener);
}

void FakeSystemTray::pressLeft()
{
    for (Listener *listener : QList<Listener *>(listeners))
        listener->onTrayIconMouseDown();
}

void FakeSystemTray::releaseLeft()
{
    for (Listener *listener : QList<Listener *>(listeners))
        listener->onTrayIconMouseUp();
}

void FakeSystemTray::pressRight()
{
    for (Listener *listener : QList<Listener *>(listeners))
        listener->onTrayIconRightMouseDown();
}

void FakeSystemTray::releaseRight()
{
    for (Listener *listener : QList<Listener *>(listeners))
        listener->onTrayIconRightMouseUp();
}

void FakeSystemTray::clickItem(const QString &key)
{
    for (Listener *listener : QList<Listener *>(listeners))
        listener->onTrayMenuItemClick(key);
}
