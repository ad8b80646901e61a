#include "services/core/app_settings.h"

#include "utils/console.h"

#include <QFile>
#include <QtGlobal>

namespace {

constexpr auto kDefaultApiHost = "api.kalvoro-ev.de";
constexpr auto kDefaultReleaseBase = "https://releases.kalvoro-ev.de/mitglieder";
constexpr auto kDefaultWebDomain = "kalvoro-ev.de";
// From the Berlin block (030 23125 000 to 999) that the Federal Network Agency keeps free for
// films and books: no real line ever rings. Written spaced for reading; links drop the blanks.
constexpr auto kDefaultPhoneNumber = "+49 30 23125 640";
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

bool &AppSettings::overridesIgnoredForTests()
{
    static bool ignored = false;
    return ignored;
}

bool AppSettings::overridesAllowed()
{
#ifdef KALVORO_DEVELOPMENT_OVERRIDES
    return !overridesIgnoredForTests();
#else
    return false;
#endif
}

void AppSettings::setOverridesIgnoredForTests(bool ignored)
{
    overridesIgnoredForTests() = ignored;
    reload();
}

void AppSettings::load()
{
    m_activeOverrides.clear();
    m_ignoredOverrides.clear();
    // A build for users trusts only its own settings: the environment must not swap the pinned
    // roots or point the app at another host.
    const bool allowed = overridesAllowed();
    auto fromEnvironment = [this, allowed](const char *variable) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            return QString();
        if (!allowed) {
            m_ignoredOverrides << QString::fromLatin1(variable);
            return QString();
        }
        m_activeOverrides << QString::fromLatin1(variable);
        return value;
    };
    auto pick = [&fromEnvironment](const char *variable, const char *fallback) {
        const QString value = fromEnvironment(variable);
        return value.isEmpty() ? QString::fromUtf8(fallback) : value;
    };
    m_apiHost = pick("KALVORO_API_HOST", kDefaultApiHost);
    m_releaseBase = pick("KALVORO_RELEASE_BASE", kDefaultReleaseBase);
    while (m_releaseBase.endsWith(QLatin1Char('/')))
        m_releaseBase.chop(1);
    m_webDomain = pick("KALVORO_WEB_DOMAIN", kDefaultWebDomain);
    m_phoneNumberDisplay = QString::fromUtf8(kDefaultPhoneNumber);
    m_phoneNumber = m_phoneNumberDisplay;
    m_phoneNumber.remove(QLatin1Char(' '));
    m_startupReportKeyHex = QString::fromUtf8(kDefaultStartupReportKey);

    m_iceLocalAddress = fromEnvironment("KALVORO_ICE_LOCAL_ADDRESS");
    const QStringList camera = fromEnvironment("KALVORO_TEST_CAMERA").split(QLatin1Char(','));
    m_testCameraPattern = camera.first() == QLatin1String("pattern");
    m_testCameraUnlinkable = 0;
    for (const QString &option : camera.mid(1)) {
        if (m_testCameraPattern && option.startsWith(QLatin1String("unlinkable=")))
            m_testCameraUnlinkable = option.mid(11).toInt();
    }
    m_testTeardownHold = fromEnvironment("KALVORO_TEST_TEARDOWN_HOLD");

    const QString pinnedCa = fromEnvironment("KALVORO_PINNED_CA");
    if (!pinnedCa.isEmpty()) {
        m_pinnedRootFiles = {pinnedCa};
    } else {
        m_pinnedRootFiles = {QStringLiteral(":/certs/isrg-root-x1.pem"),
                             QStringLiteral(":/certs/isrg-root-x2.pem")};
    }
    m_extraSystemRootFile = fromEnvironment("KALVORO_SYSTEM_CA");
    if (!m_ignoredOverrides.isEmpty()) {
        Console::line("Settings", QStringLiteral("Development overrides are off in this build; "
                                                 "ignored: ")
                                      + m_ignoredOverrides.join(QStringLiteral(", ")));
    }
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

QString AppSettings::statutesUrl() const
{
    return QStringLiteral("https://") + m_webDomain + QStringLiteral("/satzungzevro/");
}

QString AppSettings::privacyUrl() const
{
    return QStringLiteral("https://") + m_webDomain + QStringLiteral("/datenschutz/");
}

QString AppSettings::revocationUrl() const
{
    return QStringLiteral("https://") + m_webDomain + QStringLiteral("/widerrufsrecht/");
}

CallEngineOverrides AppSettings::callEngineOverrides() const
{
    CallEngineOverrides overrides;
    overrides.iceLocalAddress = m_iceLocalAddress;
    overrides.testCameraPatterns = m_testCameraPattern;
    overrides.unlinkableTestCamera = m_testCameraUnlinkable;
    overrides.teardownHold = m_testTeardownHold;
    return overrides;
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
