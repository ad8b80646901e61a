#include "services/core/app_settings.h"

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

} // namespace

AppSettings::AppSettings()
{
    load();
}

AppSettings &AppSettings::mutableInstance()
{
    // Made once, by whichever thread asks first (the start-up warm-up may).
    static AppSettings *settings = new AppSettings();
    return *settings;
}

const AppSettings &AppSettings::instance()
{
    return mutableInstance();
}

void AppSettings::reload()
{
    mutableInstance().load();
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

    m_iceLocalAddress = pick("KALVORO_ICE_LOCAL_ADDRESS", "");
    const QString testCamera = qEnvironmentVariable("KALVORO_TEST_CAMERA");
    m_testCameraPattern = testCamera == QLatin1String("pattern");
    if (!testCamera.isEmpty())
        m_activeOverrides << QStringLiteral("KALVORO_TEST_CAMERA");

    const QString pinnedCa = qEnvironmentVariable("KALVORO_PINNED_CA");
    if (!pinnedCa.isEmpty()) {
        m_activeOverrides << QStringLiteral("KALVORO_PINNED_CA");
        m_pinnedRootFiles = {pinnedCa};
    } else {
        m_pinnedRootFiles = {QStringLiteral(":/certs/isrg-root-x1.pem"),
                             QStringLiteral(":/certs/isrg-root-x2.pem")};
    }
    m_extraSystemRootFile = qEnvironmentVariable("KALVORO_SYSTEM_CA");
    if (!m_extraSystemRootFile.isEmpty())
        m_activeOverrides << QStringLiteral("KALVORO_SYSTEM_CA");
    const std::lock_guard lock(m_rootsMutex);
    m_pinnedRoots.reset();
    m_extraSystemRoots.reset();
}

QList<QSslCertificate> AppSettings::pinnedRoots() const
{
    const std::lock_guard lock(m_rootsMutex);
    if (!m_pinnedRoots) {
        QList<QSslCertificate> roots;
        for (const QString &file : m_pinnedRootFiles)
            roots += certificatesFromFile(file);
        m_pinnedRoots = roots;
    }
    return *m_pinnedRoots;
}

QList<QSslCertificate> AppSettings::extraSystemRoots() const
{
    const std::lock_guard lock(m_rootsMutex);
    if (!m_extraSystemRoots) {
        m_extraSystemRoots = m_extraSystemRootFile.isEmpty()
                                 ? QList<QSslCertificate>()
                                 : certificatesFromFile(m_extraSystemRootFile);
    }
    return *m_extraSystemRoots;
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
    return QStringLiteral("development overrides active: ")
           + m_activeOverrides.join(QStringLiteral(", "));
}
