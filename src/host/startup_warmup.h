#pragma once

#include <QtGlobal>

#include <array>
#include <thread>

// Does, on worker threads, what the start-up steps and the first page would otherwise do one after
// the other on the GUI thread: load the system's font list (the theme asks for its font family) and
// read the language choice's flags (the first page of a first start), load the Secret Service
// client library (the first key-store read), open D-Bus and the network-information plug-ins (the
// connectivity step's first question and its answer), and load the TLS backend with the pinned
// roots (the first pinned client). Each of these guards its own state, so the GUI thread finds the
// work done or waits for the rest of it. All threads are made at once, before any of them opens a
// library: a thread cannot be created while another is inside dlopen() (D-Bus's own thread is made
// by a worker, which may wait there). Starts when constructed, after the window is shown; joins
// when destroyed, before the application object goes.
class StartupWarmup
{
public:
    explicit StartupWarmup(qreal devicePixelRatio);
    ~StartupWarmup();
    StartupWarmup(const StartupWarmup &) = delete;
    StartupWarmup &operator=(const StartupWarmup &) = delete;

private:
    std::array<std::thread, 3> m_threads;
};
