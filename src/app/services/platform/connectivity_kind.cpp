#include "services/platform/connectivity_kind.h"

QString connectivityKindName(ConnectivityKind kind)
{
    switch (kind) {
    case ConnectivityKind::bluetooth:
        return QStringLiteral("bluetooth");
    case ConnectivityKind::wifi:
        return QStringLiteral("wifi");
    case ConnectivityKind::ethernet:
        return QStringLiteral("ethernet");
    case ConnectivityKind::mobile:
        return QStringLiteral("mobile");
    case ConnectivityKind::vpn:
        return QStringLiteral("vpn");
    case ConnectivityKind::satellite:
        return QStringLiteral("satellite");
    case ConnectivityKind::other:
        return QStringLiteral("other");
    case ConnectivityKind::none:
        return QStringLiteral("none");
    }
    return QStringLiteral("other");
}
