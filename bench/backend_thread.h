#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class FakeBackend;

// The fake backend on a thread of its own, as a server would run, for the benchmarks that time
// a client of this process against it. Everything that touches the backend goes through
// onServer (blocking) or post (queued), on the backend's own thread.
class BackendThread
{
public:
    BackendThread();
    ~BackendThread();
    BackendThread(const BackendThread &) = delete;
    BackendThread &operator=(const BackendThread &) = delete;

    // Starts the backend; false when it could not listen.
    bool start();
    // Points the app's clients at the backend: its host and its authority as the pinned and
    // the system roots.
    void pointAppAtIt() const;

    void onServer(const std::function<void(FakeBackend &)> &work);
    void post(std::function<void(FakeBackend &)> work);

    // The number of distinct connections that carried the recorded requests from `first` on.
    int connectionsFrom(int first);

    QString baseUrl() const { return m_baseUrl; }
    QString caPemPath() const { return m_caPemPath; }

    // Lets the backend go and ends its thread; the destructor does it too.
    void stop();

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<FakeBackend> m_backend;
    QString m_baseUrl;
    QString m_hostAndPort;
    QString m_caPemPath;
    bool m_stopped = false;
};
