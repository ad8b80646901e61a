#include "support/fake_window_manager.h"

#include <stdexcept>

void FakeWindowManager::ensureInitialized()
{
    calls << QStringLiteral("ensureInitialized");
    if (failSetUp)
        throw std::runtime_error("no window");
}

void FakeWindowManager::waitUntilReadyToShow(const Options &options)
{
    calls << QStringLiteral("waitUntilReadyToShow");
    appliedOptions = options;
}

void FakeWindowManager::show()
{
    calls << QStringLiteral("show");
    visible = true;
}

void FakeWindowManager::focus()
{
    calls << QStringLiteral("focus");
}

void FakeWindowManager::hide()
{
    calls << QStringLiteral("hide");
    visible = false;
}

void FakeWindowManager::restore()
{
    calls << QStringLiteral("restore");
    minimized = false;
}

void FakeWindowManager::setPreventClose(bool prevent)
{
    calls << (prevent ? QStringLiteral("preventClose(on)") : QStringLiteral("preventClose(off)"));
    preventClose = prevent;
}

void FakeWindowManager::destroy()
{
    calls << QStringLiteral("destroy");
    destroyed = true;
    visible = false;
}

void FakeWindowManager::addListener(Listener *listener)
{
    calls << QStringLiteral("addListener");
    if (!listeners.contains(listener))
        listeners << listener;
}

void FakeWindowManager::removeListener(Listener *listener)
{
    listeners.removeAll(listener);
}

void FakeWindowManager::raise(Event event)
{
    const QList<Listener *> current = listeners;
    for (Listener *listener : current)
        listener->onWindowEvent(event);
}
