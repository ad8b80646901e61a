#include "services/net/network_error_category.h"

#include <array>

namespace {
constexpr std::array kNetworkErrorCategories = {
    NetworkErrorCategory::tlsInterception, NetworkErrorCategory::dnsFailure,
    NetworkErrorCategory::timeout, NetworkErrorCategory::connectionRefused,
    NetworkErrorCategory::unknown};
}

QString networkErrorCategoryName(NetworkErrorCategory category)
{
    switch (category) {
    case NetworkErrorCategory::tlsInterception:
        return QStringLiteral("tlsInterception");
    case NetworkErrorCategory::dnsFailure:
        return QStringLiteral("dnsFailure");
    case NetworkErrorCategory::timeout:
        return QStringLiteral("timeout");
    case NetworkErrorCategory::connectionRefused:
        return QStringLiteral("connectionRefused");
    case NetworkErrorCategory::unknown:
        return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

QString networkErrorCategoryText(NetworkErrorCategory category)
{
    return QStringLiteral("NetworkErrorCategory.") + networkErrorCategoryName(category);
}

std::optional<NetworkErrorCategory> networkErrorCategoryFromName(const QString &name)
{
    for (NetworkErrorCategory category : kNetworkErrorCategories) {
        if (networkErrorCategoryName(category) == name)
            return category;
    }
    return std::nullopt;
}
