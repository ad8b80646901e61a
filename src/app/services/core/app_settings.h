#pragma once

#include "services/platform/call_engine_overrides.h"
#include "utils/exported.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <mutex>
#include <optional>

// The fixed values of the app, with development overrides read from the environment.
// Everything the association could change on its side lives here, not in the code.
//
// The overrides are a build option (KALVORO_DEVELOPMENT_OVERRIDES): on in the builds of the
// tests, the demo and the benchmarks, off in the build users run, which ignores them and says
// so in one console line.
class AppSettings
{
public:
    KALVORO_EXPORT static const AppSettings &instance();
    // Re-reads the environment; tests that change overrides call this.
    static void reload();

    // "host" or "host:port" of the association's backend (REST, chat socket, push, logs).
    QString apiHost() const { return m_apiHost; }
    // "https://" + apiHost, without a trailing slash.
    QString apiBase() const;
    // The address of `path` (for example "/api/auth/get_profile.php") under the API base, so
    // the development overrides move every client at once.
    QUrl apiUrl(const char *path) const { return QUrl(apiBase() + QLatin1String(path)); }
    QUrl apiUrl(const QString &path) const { return QUrl(apiBase() + path); }
    // "wss://" + apiHost + "/wss/".
    QString chatSocketUrl() const;
    QString releaseBase() const { return m_releaseBase; }
    QString webDomain() const { return m_webDomain; }
    // The domain of the members' own e-mail addresses (number@domain). Not a development
    // override: a test server must not change the address an applicant is promised.
    QString memberMailDomain() const { return QStringLiteral("kalvoro-ev.de"); }
    // The association's documents that an applicant accepts at the application's last stages,
    // on its web domain: the statutes, the privacy policy and the revocation notice.
    QString statutesUrl() const;
    QString privacyUrl() const;
    QString revocationUrl() const;
    // The association's phone number in international digit form ("+49..."), for links.
    QString phoneNumber() const { return m_phoneNumber; }
    // The same number spaced for reading ("+49 30 ..."); both come from one setting.
    QString phoneNumberDisplay() const { return m_phoneNumberDisplay; }
    // The 32-byte AES key of the start-up report, as 64 hexadecimal digits.
    QString startupReportKeyHex() const { return m_startupReportKeyHex; }

    // Roots the pinned clients trust (ISRG Root X1 and X2, or KALVORO_PINNED_CA). Parsed when
    // first asked for, on any thread: parsing loads the TLS backend, which nothing before the
    // first client needs, so the start-up warm-up parses them beside the GUI thread.
    KALVORO_EXPORT QList<QSslCertificate> pinnedRoots() const;
    // Extra roots added to the system's for unpinned clients (KALVORO_SYSTEM_CA).
    QList<QSslCertificate> extraSystemRoots() const;

    // Development only: the one local address the call engine gathers ICE candidates on
    // (KALVORO_ICE_LOCAL_ADDRESS; tests use 127.0.0.1), or an empty text for every address.
    QString iceLocalAddress() const { return m_iceLocalAddress; }
    // Development only: two moving test patterns stand in for the cameras
    // (KALVORO_TEST_CAMERA=pattern); with "pattern,unlinkable=N" the Nth of them (1 or 2) cannot
    // be linked into the call, as a camera whose pictures the pipeline does not take.
    bool testCameraPattern() const { return m_testCameraPattern; }
    // The pattern camera that fails to link (1 or 2), or 0.
    int testCameraUnlinkable() const { return m_testCameraUnlinkable; }
    // Development only: while the file this names exists, the teardown of a call's pipeline
    // hangs, as a wedged device's would (KALVORO_TEST_TEARDOWN_HOLD); empty for none.
    QString testTeardownHold() const { return m_testTeardownHold; }
    // The four above, as the call engine is handed them.
    CallEngineOverrides callEngineOverrides() const;

    // Names of the development overrides in effect, empty in a normal run.
    const QStringList &activeOverrides() const { return m_activeOverrides; }
    // Names of overrides that were set but ignored (a build without them).
    const QStringList &ignoredOverrides() const { return m_ignoredOverrides; }
    // Whether this build lets the environment replace settings.
    static bool overridesAllowed();
    // Test seam: behaves as a build without overrides (it can never turn them on); reloads.
    static void setOverridesIgnoredForTests(bool ignored);
    // One line naming the overrides in effect, or an empty text.
    QString overridesLine() const;

    // Business constants.
    static constexpr double monthlyFeeEuro = 25.0;
    static constexpr int minimumAge = 16;
    static constexpr int adultAge = 18;
    static constexpr qint64 maxUploadBytes = 10LL * 1024 * 1024;
    // The association's founding day: the earliest start of a membership and of a retroactive
    // fee.
    static QDate foundingDate() { return QDate(2025, 8, 1); }
    // Benefits notices of one application: how many, and how large each file may be (the
    // server alone checks the 100 MB of all notices together).
    static constexpr int maxLeistungsbescheidFiles = 20;
    static constexpr qint64 maxLeistungsbescheidBytes = 10LL * 1024 * 1024;
    // The shortest problem report, in UTF-16 code units of the trimmed text.
    static constexpr int problemReportMinimumLength = 20;

private:
    AppSettings();
    static AppSettings &mutableInstance();
    void load();
    static bool &overridesIgnoredForTests();

    QString m_apiHost;
    QString m_releaseBase;
    QString m_webDomain;
    QString m_phoneNumber;
    QString m_phoneNumberDisplay;
    QString m_startupReportKeyHex;
    QString m_iceLocalAddress;
    bool m_testCameraPattern = false;
    int m_testCameraUnlinkable = 0;
    QString m_testTeardownHold;
    QStringList m_pinnedRootFiles;
    QString m_extraSystemRootFile;
    mutable std::mutex m_rootsMutex;
    mutable std::optional<QList<QSslCertificate>> m_pinnedRoots;
    mutable std::optional<QList<QSslCertificate>> m_extraSystemRoots;
    QStringList m_activeOverrides;
    QStringList m_ignoredOverrides;
};
