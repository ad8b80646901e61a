#include "services/core/request_profiles.h"

#include "services/core/platform_identity.h"

namespace {

const QByteArray profileJsonType = QByteArrayLiteral("application/json");

HeaderProfile profileJsonWith(const char *userAgent,
                              HeaderProfile::Order order = HeaderProfile::Order::FixedFirst)
{
    return {{{"Content-Type", profileJsonType}, {"User-Agent", userAgent}}, order};
}

} // namespace

namespace RequestProfiles {

const HeaderProfile &json()
{
    static const HeaderProfile profile = profileJsonWith(PlatformIdentity::userAgent);
    return profile;
}

const HeaderProfile &plain()
{
    static const HeaderProfile profile{{{"User-Agent", PlatformIdentity::userAgent}}};
    return profile;
}

const HeaderProfile &androidUpload()
{
    static const HeaderProfile profile{{{"User-Agent", PlatformIdentity::uploadUserAgent}}};
    return profile;
}

const HeaderProfile &androidJson()
{
    static const HeaderProfile profile = profileJsonWith(PlatformIdentity::uploadUserAgent);
    return profile;
}

const HeaderProfile &ticketsJson()
{
    static const HeaderProfile profile =
        profileJsonWith(PlatformIdentity::ticketsUserAgent, HeaderProfile::Order::OwnFirst);
    return profile;
}

const HeaderProfile &ticketUpload()
{
    static const HeaderProfile profile{{{"User-Agent", PlatformIdentity::uploadUserAgent}},
                                       HeaderProfile::Order::OwnFirst};
    return profile;
}

const HeaderProfile &updateManifest()
{
    static const HeaderProfile profile{{{"User-Agent", PlatformIdentity::Update::userAgent}}};
    return profile;
}

const HeaderProfile &diagnostics()
{
    static const HeaderProfile profile = profileJsonWith(PlatformIdentity::diagnosticsUserAgent);
    return profile;
}

HeaderProfile securityEvents(const QString &appVersion)
{
    const QByteArray userAgent =
        QByteArray(PlatformIdentity::securityEventsUserAgentPrefix) + appVersion.toUtf8();
    return {{{"Content-Type", profileJsonType}, {"User-Agent", userAgent}}};
}

const HeaderProfile &logUpload()
{
    static const HeaderProfile profile{{{"Content-Type", profileJsonType}}};
    return profile;
}

const HeaderProfile &pushStream()
{
    static const HeaderProfile profile{{{"Accept", "application/x-ndjson"}}};
    return profile;
}

} // namespace RequestProfiles
