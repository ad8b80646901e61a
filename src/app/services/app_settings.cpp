#include "services/app_settings.h"

#include <QFile>
#include <QtGlobal>

namespace {

constexpr auto kDefaultApiHost = "api.kalvoro-ev.de";
constexpr auto kDefaultReleaseBase = "https://releases.kalvoro-ev.de/mitglieder";
constexpr auto kDefaultWebDomain = "kalvoro-ev.de";
constexpr auto kDefaultPhoneNumber = "+4930123456780";
constexpr auto kDefaultPhoneNumberDisplay = "+49 30 123456780";
// Shared with the backend, which decrypts the start-up reports with it.
constexpr auto kDefaultStartupReportKey =
    "5f3a9c1e7b2d4f6081a3c5e7092b4d6f8a1c3e5f7092b4d6e8f0a2c4e6081a3c";

QList<QSslCertificate> certificatesFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

AppSettings *s_instance = nullptr;

} // namespace

AppSettings::AppSettings()
{
    load();
}

const AppSettings &AppSettings::instance()
{
    if (!s_instance)
        s_instance = new AppSettings();
    return *s_instance;
}

void AppSettings::reload()
{
    if (!s_instance)
        s_instance = new AppSettings();
    else
        s_instance->load();
}

void AppSettings::load()
{
    m_activeOverrides.clear();
    auto pick = [this](const char *variable, const char *fallback) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            return QString::fromUtf8(fallback);
        m_activeOverrides << QString::fromLatin1(variable);
        return value;
    };
    m_apiHost = pick("KALVORO_API_HOST", kDefaultApiHost);
    m_releaseBase = pick("KALVORO_RELEASE_BASE", kDefaultReleaseBase);
    while (m_releaseBase.endsWith(QLatin1Char('/')))
        m_releaseBase.chop(1);
    m_webDomain = pick("KALVORO_WEB_DOMAIN", kDefaultWebDomain);
    m_phoneNumber = QString::fromUtf8(kDefaultPhoneNumber);
    m_phoneNumberDisplay = QString::fromUtf8(kDefaultPhoneNumberDisplay);
    m_startupReportKeyHex = QString::fromUtf8(kDefaultStartupReportKey);

    const QString pinnedCa = qEnvironmentVariable("KALVORO_PINNED_CA");
    if (!pinnedCa.isEmpty()) {
        m_activeOverrides << QStringLiteral("KALVORO_PINNED_CA");
        m_pinnedRoots = certificatesFromFile(pinnedCa);
    } else {
        m_pinnedRoots = certificatesFromFile(QStringLiteral(":/certs/isrg-root-x1.pem"))
                        + certificatesFromFile(QStringLiteral(":/certs/isrg-root-x2.pem"));
    }
    const QString systemCa = qEnvironmentVariable("KALVORO_SYSTEM_CA");
    m_extraSystemRoots.clear();
    if (!systemCa.isEmpty()) {
        m_activeOverrides << QStringLiteral("KALVORO_SYSTEM_CA");
        m_extraSystemRoots = certificatesFromFile(systemCa);
    }
}

QString AppSettings::apiBase() const
{
    return QStringLiteral("https://") + m_apiHost;
}

QString AppSettings::chatSocketUrl() const
{
    return QStringLiteral("wss://") + m_apiHost + QStringLiteral("/wss/");
}

QString AppSettings::overridesLine() const
{
    if (m_activeOverrides.isEmpty())
        return {};
    return QStringLiteral("development overrides active: ") + m_activeOverrides.join(QStringLiteral(", "));
}
