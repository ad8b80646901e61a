#pragma once

#include <QString>

#include <optional>

// What a breaker-opening failure points to; the banner picks its warning by it and the security
// events carry it by name.
enum class NetworkErrorCategory {
    tlsInterception,
    dnsFailure,
    timeout,
    connectionRefused,
    unknown,
};

// "tlsInterception", "dnsFailure", ...
QString networkErrorCategoryName(NetworkErrorCategory category);
// "NetworkErrorCategory.timeout" and so on.
QString networkErrorCategoryText(NetworkErrorCategory category);
// The category of that name; nullopt for any other text.
std::optional<NetworkErrorCategory> networkErrorCategoryFromName(const QString &name);
