#pragma once

#include "services/platform/connectivity.h"

#include <chrono>
#include <optional>

// A connectivity reader whose answer the test sets: a list, a failure, or a hang.
class FakeConnectivity : public Connectivity
{
    Q_OBJECT
public:
    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override;

    // Reports a change, as the platform would.
    void report(const QList<ConnectivityKind> &kinds) { Q_EMIT connectivityChanged(kinds); }

    QList<ConnectivityKind> current{ConnectivityKind::wifi};
    bool fail = false;
    // Answers only after this long.
    std::optional<std::chrono::milliseconds> delay;
    int checks = 0;
};
