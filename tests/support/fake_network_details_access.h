#pragma once

#include "services/diagnostics/network_details_access.h"

// Stands in for the Wi-Fi details (NetworkDetailsAccess) while it lives: access is as
// `granted` says, a request for access is counted and answers `details`, as does a read.
class FakeNetworkDetailsAccess : public NetworkDetailsAccess
{
public:
    FakeNetworkDetailsAccess();
    ~FakeNetworkDetailsAccess() override;

    QCoro::Task<bool> hasSsidAccess() override;
    QCoro::Task<WifiDetails> requestSsidAccess() override;
    QCoro::Task<WifiDetails> collectIfGranted() override;

    bool granted = true;
    WifiDetails details;
    int requests = 0;
};
