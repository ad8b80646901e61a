#pragma once

#include "services/platform/connectivity.h"

#include <QDBusConnection>

#include <chrono>

// Connectivity from QNetworkInformation: NetworkManager where it runs, else GLib's network
// monitor. The backend is loaded on first use. Where none loads, the check fails and no change
// is ever reported.
//
// Both backends read NetworkManager's properties with a blocking D-Bus call while they load, on
// the calling (GUI) thread (GLib's monitor does so whenever the manager is on the bus). So the
// manager is first asked, asynchronously and with a time limit, whether it answers: one that
// does is used through Qt's backend; without one on the bus GLib's monitor is used; a manager
// that is there but does not answer in time gets no backend loaded, the check fails, and the
// next check asks again.
class LinuxConnectivity : public Connectivity
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds managerProbeLimit{1000};

    // The system bus by default; a named connection for tests.
    explicit LinuxConnectivity(QString connectionName = {});

    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override;

Q_SIGNALS:
    // Internal: the backend is loaded or known to be missing; wakes concurrent first checks.
    void backendSettled();

private:
    enum class Backend { Untried, Loading, Loaded, Missing };
    enum class Manager { Answers, Absent, Unresponsive };

    QDBusConnection bus() const;
    QCoro::Task<bool> ensureBackend();
    QCoro::Task<Manager> probeNetworkManager();
    bool loadBackend(bool networkManager);
    QList<ConnectivityKind> currentKinds() const;

    QString m_connectionName;
    Backend m_backend = Backend::Untried;
};
