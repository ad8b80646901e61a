#pragma once

#include "services/platform/network_details.h"

#include <QDBusConnection>

#include <chrono>

// Network details on Linux: the interface listing from QNetworkInterface, the Wi-Fi network
// from NetworkManager over D-Bus (the access point of the primary connection). Without
// NetworkManager the Wi-Fi reads fail.
class LinuxNetworkDetails : public NetworkDetails
{
public:
    static constexpr std::chrono::milliseconds callLimit{3000};

    // The system bus, connected on first use; tests name a connection of their own to a
    // private bus with a stand-in service.
    explicit LinuxNetworkDetails(QString connectionName = {});

    QCoro::Task<QStringList> interfaceNames() override;
    QCoro::Task<std::optional<QString>> wifiName() override;
    QCoro::Task<std::optional<QString>> wifiBssid() override;

private:
    // The object path of the access point the primary connection uses, or nothing when that
    // connection is not a Wi-Fi one.
    QCoro::Task<std::optional<QString>> activeAccessPoint();
    QCoro::Task<QVariant> property(QString path, QString interface, QString name);

    QDBusConnection bus() const;

    QString m_connectionName;
};
