#include "services/updates/update_service.h"

#include "services/core/app_settings.h"
#include "services/core/platform_identity.h"
#include "services/core/storage_keys.h"
#include "services/net/http_client.h"
#include "services/net/http_client_factory.h"
#include "services/platform/app_version.h"
#include "services/platform/installer_image.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "utils/download_files.h"
#include "utils/exception_text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString &updateCurrentVersionRef()
{
    static QString version = QStringLiteral("unknown");
    return version;
}

void updateConsole(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

std::runtime_error updateFileError(const QString &what, const QString &path)
{
    return std::runtime_error((QStringLiteral("FileSystemException: ") + what
                               + QStringLiteral(", path = '") + path + QStringLiteral("' (")
                               + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')'))
                                  .toStdString());
}

// A whole number written in decimal digits only ("3-beta" and "v1" are not).
std::optional<qint64> updateVersionPart(const QString &part)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(part).hasMatch())
        return std::nullopt;
    return part.toLongLong();
}

// The image file of one download: created exclusively and private to the user, under the
// image's name or, when that is taken (an earlier image, a download still under way, a link
// laid there), under "name (1)", "name (2)" and so on. Nothing that exists is overwritten or
// followed, so each download writes and hands over its own file.
int updateCreateImageFile(const QString &folder, QString *path)
{
    const QString name = QString::fromLatin1(PlatformIdentity::Update::imageFileName);
    constexpr int kMaxImageNames = 1000;
    for (int n = 0; n < kMaxImageNames; ++n) {
        *path = folder + QLatin1Char('/') + (n == 0 ? name : DownloadFiles::numberedName(name, n));
        const int fd = ::open(QFile::encodeName(*path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            throw updateFileError(QStringLiteral("Cannot create the image file"), *path);
    }
    throw updateFileError(QStringLiteral("No free name for the image file"), folder);
}

// The manifest request's only header.
HttpHeaders updateManifestHeaders()
{
    return {{"User-Agent", PlatformIdentity::Update::userAgent}};
}

} // namespace

UpdateService &UpdateService::instance()
{
    static UpdateService *service = new UpdateService();
    return *service;
}

UpdateService::UpdateService()
    : m_client(HttpClientFactory::createDefaultHttpClient())
{}

void UpdateService::resetForTests()
{
    UpdateService &service = instance();
    service = UpdateService();
    updateCurrentVersionRef() = QStringLiteral("unknown");
}

void UpdateService::setCurrentVersionForTests(const QString &version)
{
    updateCurrentVersionRef() = version;
}

QString UpdateService::currentVersion()
{
    return updateCurrentVersionRef();
}

qint64 UpdateService::currentBuildNumber()
{
    return buildNumberOf(currentVersion());
}

qint64 UpdateService::buildNumberOf(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return 0;
    qint64 number = 0;
    const qint64 weights[] = {10000, 100, 1};
    for (int i = 0; i < 3; ++i) {
        const std::optional<qint64> part = updateVersionPart(parts.at(i));
        if (!part)
            return 0;
        number += *part * weights[i];
    }
    return number;
}

QCoro::Task<> UpdateService::initVersion()
{
    const QString version = co_await PlatformRegistry::instance().get<AppVersion>()->version();
    updateCurrentVersionRef() = version;
}

std::optional<bool> UpdateService::isNewerVersion(const QString &current, const QString &version,
                                                  qint64 buildNumber)
{
    if (buildNumberOf(current) < buildNumber)
        return true;
    QList<qint64> mine;
    QList<qint64> theirs;
    for (const QString &part : current.split(QLatin1Char('.'))) {
        const auto number = updateVersionPart(part);
        if (!number)
            return std::nullopt;
        mine << *number;
    }
    for (const QString &part : version.split(QLatin1Char('.'))) {
        const auto number = updateVersionPart(part);
        if (!number)
            return std::nullopt;
        theirs << *number;
    }
    const qsizetype common = std::min(mine.size(), theirs.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (theirs[i] != mine[i])
            return theirs[i] > mine[i];
    }
    // Equal as far as both go: 1.4.2.1 is not newer than 1.4.2.
    return false;
}

std::optional<UpdateInfo> UpdateService::parseManifest(const nlohmann::ordered_json &manifest,
                                                       qint64 *buildNumber)
{
    if (!manifest.is_object())
        return std::nullopt;
    const auto field = [&manifest](const char *key) -> const nlohmann::ordered_json * {
        const auto it = manifest.find(key);
        return it == manifest.end() ? nullptr : &*it;
    };
    const auto *version = field("version");
    const auto *build = field("build_number");
    const auto *url = field("download_url");
    if (!version || !version->is_string() || !build || !build->is_number_integer() || !url
        || !url->is_string())
        return std::nullopt;
    const auto optionalOf = [&field](const char *key,
                                     bool (nlohmann::ordered_json::*is)() const noexcept) {
        const auto *value = field(key);
        return !value || value->is_null() || (value->*is)();
    };
    if (!optionalOf("changelog", &nlohmann::ordered_json::is_string)
        || !optionalOf("min_version", &nlohmann::ordered_json::is_string)
        || !optionalOf("force_update", &nlohmann::ordered_json::is_boolean)
        || !optionalOf("sha256", &nlohmann::ordered_json::is_string))
        return std::nullopt;

    UpdateInfo info;
    info.version = QString::fromStdString(version->get<std::string>());
    info.downloadUrl = QString::fromStdString(url->get<std::string>());
    if (const auto *changelog = field("changelog"); changelog && changelog->is_string())
        info.changelog = QString::fromStdString(changelog->get<std::string>());
    if (const auto *force = field("force_update"); force && force->is_boolean())
        info.forceUpdate = force->get<bool>();
    if (const auto *sha = field("sha256"); sha && sha->is_string())
        info.sha256 = QString::fromStdString(sha->get<std::string>());
    if (buildNumber)
        *buildNumber = build->get<qint64>();
    return info;
}

QString UpdateService::manifestUrl()
{
    return AppSettings::instance().releaseBase()
           + QLatin1String(PlatformIdentity::Update::manifestPath);
}

QString UpdateService::downloadDirectory() const
{
    if (!m_downloadDirectory.isEmpty())
        return m_downloadDirectory;
    return DownloadFiles::privateFolder();
}

QCoro::Task<UpdateCheck> UpdateService::checkForUpdateDetailed()
{
    const std::shared_ptr<HttpClient> client = m_client;
    UpdateCheck check;
    try {
        const HttpResponse response =
            co_await client->get(QUrl(manifestUrl()), updateManifestHeaders(), checkLimit);
        if (response.statusCode != 200)
            co_return check;
        qint64 buildNumber = 0;
        const std::optional<UpdateInfo> info = parseManifest(response.decodeJson(), &buildNumber);
        if (!info)
            co_return check;
        const std::optional<bool> newer =
            isNewerVersion(currentVersion(), info->version, buildNumber);
        if (!newer)
            co_return check;
        check.outcome =
            *newer ? UpdateCheck::Outcome::UpdateAvailable : UpdateCheck::Outcome::UpToDate;
        if (*newer)
            check.info = info;
    } catch (...) {
        check = UpdateCheck();
    }
    co_return check;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::checkForUpdate()
{
    const UpdateCheck check = co_await checkForUpdateDetailed();
    co_return check.info;
}

QCoro::Task<std::optional<QString>>
UpdateService::downloadUpdate(QString url, Progress onProgress,
                              std::optional<QString> expectedSha256)
{
    const QUrl address(url);
    if (address.scheme() != QLatin1String("https") || !address.isValid()) {
        updateConsole(QStringLiteral("[Update] Download failed: not an https address: ")
                      + address.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        co_return std::nullopt;
    }
    const QString expected = expectedSha256.value_or(QString()).trimmed().toLower();
    if (expected.isEmpty()) {
        updateConsole(
            QStringLiteral("[Update] Download failed: the release names no SHA-256 digest"));
        co_return std::nullopt;
    }

    const QString folder = downloadDirectory();
    const std::shared_ptr<HttpClient> client = m_client;
    // The file this download created, once it did: removed again unless it is handed over.
    QString path;
    QString failure;
    try {
        DownloadFiles::preparePrivateFolder(folder);

        HttpRequest request;
        request.method = "GET";
        request.url = address;
        // A host that stops sending must not hold the dialog (a forced update cannot be
        // closed) for ever.
        request.stallTimeout = HttpRequest::stallLimit();
        std::unique_ptr<HttpStreamedResponse> response = co_await client->send(request);
        if (response->statusCode() != 200)
            co_return std::nullopt;

        const qint64 total = std::max<qint64>(0, response->contentLength());
        QString created;
        const int fd = updateCreateImageFile(folder, &created);
        path = created;
        updateConsole(QStringLiteral("[Update] Downloading to: ") + path);
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw updateFileError(QStringLiteral("Cannot write the image file"), path);
        }
        QCryptographicHash digest(QCryptographicHash::Sha256);
        qint64 received = 0;
        while (true) {
            const std::optional<QByteArray> chunk = co_await response->nextChunk();
            if (!chunk)
                break;
            if (file.write(*chunk) != chunk->size())
                throw updateFileError(QStringLiteral("Cannot write the image file"), path);
            digest.addData(*chunk);
            received += chunk->size();
            if (total > 0 && onProgress)
                onProgress(std::min(1.0, double(received) / double(total)));
        }
        if (!file.flush())
            throw updateFileError(QStringLiteral("Cannot write the image file"), path);
        file.close();

        const QString computed = QString::fromLatin1(digest.result().toHex());
        if (computed != expected) {
            updateConsole(QStringLiteral("[Update] SHA-256 mismatch: expected ") + expected
                          + QStringLiteral(", got ") + computed);
            QFile::remove(path);
            co_return std::nullopt;
        }
        updateConsole(QStringLiteral("[Update] SHA-256 verified"));
        updateConsole(QStringLiteral("[Update] Download complete: ") + path);
        co_return path;
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // A partial image is of no use to anyone.
    if (!path.isEmpty())
        QFile::remove(path);
    updateConsole(QStringLiteral("[Update] Download failed: ") + failure);
    co_return std::nullopt;
}

QCoro::Task<bool> UpdateService::launchInstaller(QString path)
{
    QString failure;
    try {
        const auto installer = PlatformRegistry::instance().get<InstallerImage>();
        co_return co_await installer->open(path);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    updateConsole(QStringLiteral("[Update] Error launching installer: ") + failure);
    co_return false;
}

QCoro::Task<bool> UpdateService::isAutoUpdateEnabled()
{
    const auto store = PlatformRegistry::instance().get<PreferencesStore>();
    const std::optional<bool> enabled = co_await store->getBool(PreferenceKeys::autoUpdateEnabled);
    co_return enabled.value_or(false);
}

QCoro::Task<> UpdateService::setAutoUpdateEnabled(bool enabled)
{
    const auto store = PlatformRegistry::instance().get<PreferencesStore>();
    co_await store->setBool(PreferenceKeys::autoUpdateAsked, true);
    co_await store->setBool(PreferenceKeys::autoUpdateEnabled, enabled);
}
