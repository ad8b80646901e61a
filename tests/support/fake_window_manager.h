#pragma once

#include "services/platform/window_manager.h"

#include <QList>
#include <QStringList>

#include <optional>

// A window manager that records what it was asked to do, in order, and lets a test raise the
// window's events.
class FakeWindowManager : public WindowManager
{
public:
    bool excludeFromCapture(QWidget *) override { return false; }
    void ensureInitialized() override;
    void waitUntilReadyToShow(const Options &options) override;
    void show() override;
    void focus() override;
    void hide() override;
    void restore() override;
    bool isMinimized() const override { return minimized; }
    bool isVisible() const override { return visible; }
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return preventClose; }
    void destroy() override;
    void addListener(Listener *listener) override;
    void removeListener(Listener *listener) override;

    // Delivers an event to the listeners as the platform would.
    void raise(Event event);

    QStringList calls;
    std::optional<Options> appliedOptions;
    QList<Listener *> listeners;
    bool minimized = false;
    bool visible = false;
    bool preventClose = false;
    bool destroyed = false;
    // When set, ensureInitialized throws (no window).
    bool failSetUp = false;
};
