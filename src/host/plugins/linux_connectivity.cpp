#include "plugins/linux_connectivity.h"

#include <QNetworkInformation>

#include <cstdio>
#include <stdexcept>

bool LinuxConnectivity::ensureBackend()
{
    if (m_tried)
        return m_loaded;
    m_tried = true;
    m_loaded =
        QNetworkInformation::loadDefaultBackend()
        || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!m_loaded || !info) {
        m_loaded = false;
        std::fputs("[Connectivity] no network information backend; connectivity changes are "
                   "not reported\n",
                   stdout);
        std::fflush(stdout);
        return false;
    }
    auto report = [this] { Q_EMIT connectivityChanged(currentKinds()); };
    connect(info, &QNetworkInformation::reachabilityChanged, this, report);
    connect(info, &QNetworkInformation::transportMediumChanged, this, report);
    return true;
}

QList<ConnectivityKind> LinuxConnectivity::currentKinds() const
{
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return {ConnectivityKind::none};
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {ConnectivityKind::none};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet: return {ConnectivityKind::ethernet};
    case QNetworkInformation::TransportMedium::WiFi: return {ConnectivityKind::wifi};
    case QNetworkInformation::TransportMedium::Cellular: return {ConnectivityKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth: return {ConnectivityKind::bluetooth};
    default: return {ConnectivityKind::other};
    }
}

QCoro::Task<QList<ConnectivityKind>> LinuxConnectivity::checkConnectivity()
{
    if (!ensureBackend())
        throw std::runtime_error("connectivity cannot be read: no network information backend");
    co_return currentKinds();
}
