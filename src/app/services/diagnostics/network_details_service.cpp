#include "services/diagnostics/network_details_service.h"

#include "services/core/logger_service.h"
#include "services/platform/network_details.h"
#include "services/platform/platform_registry.h"
#include "utils/exception_text.h"

NetworkDetailsService &NetworkDetailsService::instance()
{
    static NetworkDetailsService service;
    return service;
}

QCoro::Task<bool> NetworkDetailsService::hasSsidAccess()
{
    co_return true;
}

QCoro::Task<WifiDetails> NetworkDetailsService::requestSsidAccess()
{
    co_return co_await read();
}

QCoro::Task<WifiDetails> NetworkDetailsService::collectIfGranted()
{
    const bool granted = co_await hasSsidAccess();
    if (granted)
        co_return co_await read();
    WifiDetails denied;
    denied.ssidDenied = true;
    co_return denied;
}

QCoro::Task<WifiDetails> NetworkDetailsService::read()
{
    const QString securityTag = QStringLiteral("SECURITY");
    WifiDetails details;
    try {
        auto reader = PlatformRegistry::instance().get<NetworkDetails>();
        const std::optional<QString> name = co_await reader->wifiName();
        if (name) {
            // Some platforms hand the name over in double quotes.
            const QString ssid = QString(*name).remove(QLatin1Char('"')).trimmed();
            if (!ssid.isEmpty() && ssid != QLatin1String("<unknown ssid>"))
                details.ssid = ssid;
        }
    } catch (...) {
        LoggerService::instance().debug(QStringLiteral("SSID read failed: ")
                                            + exceptionText(std::current_exception()),
                                        securityTag);
    }
    try {
        auto reader = PlatformRegistry::instance().get<NetworkDetails>();
        const std::optional<QString> address = co_await reader->wifiBssid();
        if (address) {
            const QString bssid = address->trimmed();
            if (!bssid.isEmpty() && bssid != QLatin1String("00:00:00:00:00:00"))
                details.bssid = bssid;
        }
    } catch (...) {
        LoggerService::instance().debug(QStringLiteral("BSSID read failed: ")
                                            + exceptionText(std::current_exception()),
                                        securityTag);
    }
    co_return details;
}
