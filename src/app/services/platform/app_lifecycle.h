#pragma once

#include <QObject>

// Whether the app is in front of the user. The desktop's platform service says paused when the
// main window is hidden to the tray or minimised, resumed when it is shown again; focus changes
// are no pause. Pages that run timers only for the eye (counts, lists) stop them while paused.
class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    enum class State { Resumed, Paused };

    static AppLifecycle &instance();

    State state() const { return m_state; }
    bool isPaused() const { return m_state == State::Paused; }

    // Reports a change; the same state again is no change and emits nothing.
    void setState(State state);

    // Back to resumed without telling anyone; for tests.
    static void resetForTests();

Q_SIGNALS:
    void stateChanged(AppLifecycle::State state);

private:
    AppLifecycle() = default;

    State m_state = State::Resumed;
};
