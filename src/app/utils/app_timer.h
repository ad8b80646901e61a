#pragma once

#include <QObject>

#include <chrono>
#include <functional>

// The timers of pages and dialogs whose waits are part of their behaviour (a poll, a countdown,
// a delayed reveal). They come from one replaceable source, so a test can run five minutes of
// a countdown in a moment instead of waiting for them. Outside tests they are plain QTimers.
class AppTimer : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<AppTimer *(QObject *parent)>;

    // A stopped, repeating timer owned by `parent`.
    static AppTimer *create(QObject *parent);
    // Runs `action` once after `delay`, unless `context` is gone by then.
    static void singleShot(std::chrono::milliseconds delay, QObject *context,
                           std::function<void()> action);
    // Replaces the source of new timers; an empty factory restores the Qt timers.
    static void setFactory(Factory factory);

    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }
    // (Re)starts the timer; a running one begins a new interval.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();

protected:
    explicit AppTimer(QObject *parent)
        : QObject(parent)
    {}

private:
    bool m_singleShot = false;
};
