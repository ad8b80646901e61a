#pragma once

#include <QPointer>
#include <QWidget>

// The "still shown" guard of a page's or dialog's coroutines. Take one before the first
// co_await and test it after every co_await, before touching the widget:
//
//     StillShown shown(this);
//     const auto answer = co_await ApiService::instance().getProfile();
//     if (!shown)
//         co_return; // page closed meanwhile: drop the late result
//
// It turns false when the widget was deleted and as soon as the Navigator closed it or one
// of its ancestors (popped, replaced or finished dialog), even before the deferred deletion.
class StillShown
{
public:
    explicit StillShown(const QWidget *widget)
        : m_widget(widget)
    {}

    bool isShown() const { return m_widget && !isClosed(m_widget); }
    explicit operator bool() const { return isShown(); }

    // Called by the Navigator when it removes a page or dialog.
    static void markClosed(QWidget *widget);
    // True when the widget or an ancestor was closed by the Navigator.
    static bool isClosed(const QWidget *widget);

private:
    QPointer<const QWidget> m_widget;
};
