#include "support/fake_desktop_notifications.h"

#include <stdexcept>

QCoro::Task<> FakeDesktopNotifications::initialize(Settings newSettings, TapHandler handler)
{
    ++initializeCalls;
    if (failingInitializations > 0) {
        --failingInitializations;
        throw std::runtime_error("notification set-up failed");
    }
    settings = std::move(newSettings);
    onTap = std::move(handler);
    co_return;
}

QCoro::Task<> FakeDesktopNotifications::show(Notice notice)
{
    if (failShow)
        throw std::runtime_error("notification server refused the notice");
    posted << std::move(notice);
    co_return;
}

QList<DesktopNotifications::Notice> FakeDesktopNotifications::visible() const
{
    QList<Notice> onScreen;
    for (const Notice &notice : posted) {
        for (qsizetype i = 0; i < onScreen.size(); ++i) {
            if (onScreen[i].id == notice.id) {
                onScreen.removeAt(i);
                break;
            }
        }
        onScreen << notice;
    }
    return onScreen;
}

void FakeDesktopNotifications::tap(int id)
{
    for (const Notice &notice : visible()) {
        if (notice.id == id && onTap)
            onTap(notice.payload);
    }
}
