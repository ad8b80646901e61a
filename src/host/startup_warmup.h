#pragma once

#include <array>
#include <thread>

// Loads, on worker threads, the libraries that the first start-up steps would otherwise load
// one after the other on the GUI thread: the system's font list (the theme asks for its font
// family), the Secret Service client library (the first key-store read) and the TLS backend
// with OpenSSL (the first pinned client). Each of these guards its own initialisation, so the
// GUI thread finds the work done or waits for the rest of it; nothing is read, decided or kept
// here. Starts when constructed, after the window is shown; joins when destroyed, before the
// application object goes.
class StartupWarmup
{
public:
    StartupWarmup();
    ~StartupWarmup();
    StartupWarmup(const StartupWarmup &) = delete;
    StartupWarmup &operator=(const StartupWarmup &) = delete;

private:
    std::array<std::thread, 3> m_threads;
};
