#include "services/diagnostics/startup_diagnostics.h"
#include "services/core/request_profiles.h"

#include "services/core/app_settings.h"
#include "services/core/http_client_factory.h"
#include "services/core/platform_identity.h"
#include "services/net/http_client.h"
#include "services/net/json_exchange.h"
#include "utils/aes_gcm.h"
#include "utils/console.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto kFallbackFile = "/tmp/kalvoroev-mitglieder-startup.log";
constexpr std::chrono::milliseconds reportTimeout{10'000};
// A failed step's stack lines: enough to see where it broke, few enough to read.
constexpr qsizetype kStackLines = 8;

const char *const kEnvironmentHints[] = {
    "XDG_SESSION_TYPE",
    "XDG_CURRENT_DESKTOP",
    "WAYLAND_DISPLAY",
    "DISPLAY",
    "GDK_BACKEND",
    "QT_QPA_PLATFORM",
    "LIBGL_ALWAYS_SOFTWARE",
    "GALLIUM_DRIVER",
    "MESA_LOADER_DRIVER_OVERRIDE",
    "FLATPAK_ID",
    "container",
};

struct DiagnosticsState
{
    QStringList entries;
    QString filePath;
    int fd = -1;
    bool fileChosen = false;
    bool stepFailed = false;
};

DiagnosticsState &state()
{
    static DiagnosticsState s;
    return s;
}

// Opens the log for writing without following a symbolic link, private to this user. The
// fall-back file lies in the shared /tmp, so an existing file there is only reused when it is
// a plain file of our own; anything else could be a trap laid by another user.
int openPrivateLog(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_APPEND, 0600);
    if (fd < 0)
        return -1;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || info.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void chooseLogFile()
{
    auto &s = state();
    s.fileChosen = true;
    QString folder = StartupDiagnostics::resolveDir();
    QString path;
    if (!folder.isEmpty() && QDir().mkpath(folder))
        path = folder + QStringLiteral("/startup.log");
    int fd = path.isEmpty() ? -1 : openPrivateLog(path);
    if (fd < 0) {
        path = QString::fromLatin1(kFallbackFile);
        fd = openPrivateLog(path);
    }
    s.filePath = path;
    s.fd = fd;
    if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
        // Keep the file chosen; later writes append to what is there.
    }
}

void writeToFile(const QString &line)
{
    auto &s = state();
    if (s.fd < 0)
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const ssize_t n = ::write(s.fd, bytes.constData() + offset, bytes.size() - offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // a failed write is ignored; the line stays in memory
        }
        offset += n;
    }
}

QString buildModeLine()
{
#if defined(NDEBUG)
    return QStringLiteral("inDebug: false  inProfile: false  inRelease: true");
#else
    return QStringLiteral("inDebug: true  inProfile: false  inRelease: false");
#endif
}

bool isTimeoutText(const QString &text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("timeout")) || lower.contains(QLatin1String("timed out"));
}

} // namespace

QString StartupDiagnostics::timestamp(const QDateTime &local)
{
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // QDateTime keeps milliseconds only, so the microsecond digits never apply here.
    return text;
}

QString StartupDiagnostics::timestampNow()
{
    return timestamp(QDateTime::currentDateTime());
}

QString StartupDiagnostics::resolveDir()
{
    const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
    if (!xdg.isEmpty())
        return QFile::decodeName(xdg) + QStringLiteral("/kalvoroev/mitglieder");
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return QFile::decodeName(home) + QStringLiteral("/.cache/kalvoroev/mitglieder");
    if (qEnvironmentVariableIsSet("TMPDIR"))
        return QFile::decodeName(qgetenv("TMPDIR"));
    return QStringLiteral("/tmp");
}

void StartupDiagnostics::log(const QString &text)
{
    const QString line = QLatin1Char('[') + timestampNow() + QStringLiteral("] ") + text;
    state().entries.append(line);
    Console::line(line);
    writeToFile(line);
}

void StartupDiagnostics::init()
{
    ServiceHolder::enter(QStringLiteral("StartupDiagnostics"), {},
                         &StartupDiagnostics::resetForTests);
    if (!state().fileChosen)
        chooseLogFile();
    const QString rule(50, QLatin1Char('='));
    log(rule);
    log(QStringLiteral("startup @ ") + timestampNow());
    log(rule);
    log(QStringLiteral("OS: ") + QString::fromLatin1(PlatformIdentity::platform) + QLatin1Char(' ')
        + PlatformIdentity::osVersionText());
    log(QStringLiteral("Qt runtime: ") + QString::fromLatin1(qVersion()));
    log(QStringLiteral("locale: ") + QLocale::system().name());
    log(QStringLiteral("executable: ")
        + QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    log(QStringLiteral("cwd: ") + QDir::currentPath());
    log(buildModeLine());
    log(QStringLiteral("-- environment hints --"));
    for (const char *name : kEnvironmentHints) {
        const QString value = qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name)
                                                              : QStringLiteral("<unset>");
        log(QStringLiteral("  ") + QString::fromLatin1(name) + QLatin1Char('=') + value);
    }
    log(QStringLiteral("-- end environment --"));
    const QString overrides = AppSettings::instance().overridesLine();
    if (!overrides.isEmpty())
        log(overrides);
}

void StartupDiagnostics::logStepStart(const QString &label, std::chrono::milliseconds budget)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(budget).count();
    log(QStringLiteral("→ START ") + label + QStringLiteral(" (budget ") + QString::number(seconds)
        + QStringLiteral("s)"));
}

void StartupDiagnostics::logStepDone(const QString &label, qint64 elapsedMs)
{
    log(QStringLiteral("  ← DONE  ") + label + QStringLiteral("  (") + QString::number(elapsedMs)
        + QStringLiteral("ms)"));
}

void StartupDiagnostics::logStepFailure(const QString &label, qint64 elapsedMs,
                                        std::chrono::milliseconds budget, std::exception_ptr error,
                                        const StackTrace &caughtAt)
{
    state().stepFailed = true;
    QString text;
    bool timeout = false;
    if (!error) {
        text = QStringLiteral("TimeoutException after %1ms: step did not complete in time")
                   .arg(budget.count());
        timeout = true;
    } else {
        text = exceptionText(error);
        timeout = isTimeoutText(text);
    }
    log(QStringLiteral("  ✗ ") + (timeout ? QStringLiteral("TIMEOUT") : QStringLiteral("FAIL"))
        + QStringLiteral("  ") + label + QStringLiteral("  (") + QString::number(elapsedMs)
        + QStringLiteral("ms): ") + text);
    if (timeout)
        return;
    const QStringList stack = StackTrace::of(error, caughtAt).text().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::min<qsizetype>(kStackLines, stack.size()); ++i) {
        if (!stack.at(i).trimmed().isEmpty())
            log(QStringLiteral("     ") + stack.at(i));
    }
}

void StartupDiagnostics::logLateFailure(const QString &label, std::exception_ptr error)
{
    log(QStringLiteral("  ✗ late failure of ") + label + QStringLiteral(": ")
        + exceptionText(error));
}

QString StartupDiagnostics::reportAddress()
{
    const char *path = qEnvironmentVariableIsSet("FLATPAK_ID")
                           ? PlatformIdentity::Endpoint::startupReportFlatpak
                           : PlatformIdentity::Endpoint::startupReport;
    return AppSettings::instance().apiBase() + QString::fromLatin1(path);
}

QByteArray StartupDiagnostics::buildReport(const QString &appVersion, const QString &deviceId)
{
    nlohmann::ordered_json entry;
    entry["timestamp"] = timestampNow().toStdString();
    entry["message"] = state().entries.join(QLatin1Char('\n')).toStdString();
    entry["level"] = state().stepFailed ? "error" : "info";
    entry["tag"] = "STARTUP";
    nlohmann::ordered_json report;
    report["mitgliedernummer"] = "";
    report["device_id"] = deviceId.toStdString();
    report["platform"] = PlatformIdentity::platform;
    report["app_version"] = appVersion.toStdString();
    report["logs"] = nlohmann::ordered_json::array({entry});
    return JsonExchange::dump(report);
}

QByteArray StartupDiagnostics::sealReport(const QByteArray &plainText, const QByteArray &key)
{
    const AesGcm::Sealed sealed = AesGcm::seal(key, plainText);
    nlohmann::ordered_json envelope;
    envelope["v"] = 1;
    envelope["iv"] = sealed.nonce.toBase64().toStdString();
    envelope["data"] = sealed.ciphertextAndTag.toBase64().toStdString();
    return JsonExchange::dump(envelope);
}

QCoro::Task<> StartupDiagnostics::uploadToServer(QString appVersion, QString deviceId)
{
    if (state().entries.isEmpty())
        co_return;
    const QString address = reportAddress();
    log(QStringLiteral("→ uploadToServer (") + address + QLatin1Char(')'));
    try {
        const auto key = AesGcm::keyFromHex(AppSettings::instance().startupReportKeyHex());
        if (!key)
            throw std::runtime_error("the start-up report key is not 64 hexadecimal digits");
        const QByteArray envelope = sealReport(buildReport(appVersion, deviceId), *key);

        // A client of its own with the system's trust, gone with the report; the content type
        // without a charset, as the report has always been sent.
        const std::unique_ptr<HttpClient> client = HttpClientFactory::createDefaultHttpClient();
        const HttpRequest request = JsonExchange::jsonRequest(
            QUrl(address), RequestProfiles::logUpload().with(), envelope, reportTimeout);
        const JsonExchange::Answer answer =
            co_await JsonExchange::exchange(*client, request, JsonExchange::Decode::Lenient);
        client->close();
        // Any answer means the report arrived; its status is all there is to log.
        log(QStringLiteral("  ← uploadToServer status=") + QString::number(answer.status));
    } catch (...) {
        log(QStringLiteral("  ✗ uploadToServer failed: ")
            + exceptionText(std::current_exception()));
    }
}

QStringList StartupDiagnostics::entries()
{
    return state().entries;
}

QString StartupDiagnostics::logFilePath()
{
    return state().filePath;
}

bool StartupDiagnostics::stepFailed()
{
    return state().stepFailed;
}

void StartupDiagnostics::resetForTests()
{
    auto &s = state();
    if (s.fd >= 0)
        ::close(s.fd);
    s = DiagnosticsState{};
}
