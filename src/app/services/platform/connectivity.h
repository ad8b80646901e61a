#pragma once

#include "services/platform/connectivity_kind.h"
#include "utils/exported.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

// The platform's connectivity reader: which kinds of connection the machine has now, and a
// report whenever that changes.
class KALVORO_EXPORT Connectivity : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kindName = "connectivity";
    using QObject::QObject;
    ~Connectivity() override = default;

    // The current kinds of connection ([none] when offline). Fails when the platform cannot
    // tell.
    virtual QCoro::Task<QList<ConnectivityKind>> checkConnectivity() = 0;

Q_SIGNALS:
    // The kinds of connection after a change the platform reported.
    void connectivityChanged(const QList<ConnectivityKind> &kinds);
};
