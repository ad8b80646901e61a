#pragma once

#include "services/platform/connectivity.h"

// Connectivity from QNetworkInformation: NetworkManager where it runs, else GLib's network
// monitor. The backend is loaded on first use. Where none loads, the check fails and no change
// is ever reported.
class LinuxConnectivity : public Connectivity
{
    Q_OBJECT
public:
    using Connectivity::Connectivity;

    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override;

private:
    bool ensureBackend();
    QList<ConnectivityKind> currentKinds() const;

    bool m_tried = false;
    bool m_loaded = false;
};
