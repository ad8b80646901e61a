#include "services/updates/update_service.h"
#include "services/core/request_profiles.h"

#include "services/core/app_settings.h"
#include "services/core/http_client_factory.h"
#include "services/core/platform_identity.h"
#include "services/core/storage_keys.h"
#include "services/net/http_client.h"
#include "services/net/json_exchange.h"
#include "services/platform/app_version.h"
#include "services/platform/installer_image.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "services/updates/update_manifest.h"
#include "utils/console.h"
#include "utils/download_files.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString &updateCurrentVersionRef()
{
    static QString version = QStringLiteral("unknown");
    return version;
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

// Whether `name` is one the image file of a download gets: the image's name or a numbered
// one ("kalvoroev_mitglied_update (3).dmg").
bool updateIsImageName(const QString &name)
{
    const QString image = QString::fromLatin1(PlatformIdentity::Update::imageFileName);
    if (name == image)
        return true;
    // "name (0).ext" split around its number.
    const QString probe = DownloadFiles::numberedName(image, 0);
    const qsizetype zero = probe.indexOf(QStringLiteral("(0)"));
    const QString head = probe.left(zero + 1);
    const QString tail = probe.mid(zero + 2);
    if (name.size() <= head.size() + tail.size() || !name.startsWith(head) || !name.endsWith(tail))
        return false;
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,3}$"));
    return number.match(name.mid(head.size(), name.size() - head.size() - tail.size())).hasMatch();
}

// Removes the images earlier downloads left in `folder`, so a new download starts afresh and
// at most one image is ever kept. Only regular files of the user's under an image name go
// (links, folders and other downloads stay), and never a file a download is still writing:
// that one is locked for as long as it is written.
void updateRemoveEarlierImages(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!updateIsImageName(name))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info = {};
        const bool ours =
            ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
        if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(path.constData()) == 0)
                Console::line(QStringLiteral("[Update] Removed an earlier image: ") + name);
        }
        ::close(fd);
    }
}

} // namespace

UpdateService &UpdateService::instance()
{
    static UpdateService *service = new UpdateService();
    static const bool held =
        ServiceHolder::enter(QStringLiteral("UpdateService"), {QStringLiteral("LoggerService")},
                             &UpdateService::resetForTests);
    Q_UNUSED(held);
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
        const JsonExchange::Answer answer = co_await JsonExchange::get(
            *client, QUrl(manifestUrl()), RequestProfiles::updateManifest().with(), checkLimit,
            JsonExchange::Decode::Lenient);
        if (answer.status != 200)
            co_return check;
        const std::optional<UpdateManifest> manifest = UpdateManifest::read(answer.json);
        if (!manifest)
            co_return check;
        const std::optional<bool> newer =
            isNewerVersion(currentVersion(), manifest->info.version, manifest->buildNumber);
        if (!newer)
            co_return check;
        check.outcome =
            *newer ? UpdateCheck::Outcome::UpdateAvailable : UpdateCheck::Outcome::UpToDate;
        if (*newer)
            check.info = manifest->info;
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
        Console::line(QStringLiteral("[Update] Download failed: not an https address: ")
                      + address.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        co_return std::nullopt;
    }
    const QString expected = expectedSha256.value_or(QString()).trimmed().toLower();
    if (expected.isEmpty()) {
        Console::line(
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
        updateRemoveEarlierImages(folder);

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
        // Held until the file is closed: a download started meanwhile leaves it alone.
        ::flock(fd, LOCK_EX | LOCK_NB);
        Console::line(QStringLiteral("[Update] Downloading to: ") + path);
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
            Console::line(QStringLiteral("[Update] SHA-256 mismatch: expected ") + expected
                          + QStringLiteral(", got ") + computed);
            QFile::remove(path);
            co_return std::nullopt;
        }
        Console::line(QStringLiteral("[Update] SHA-256 verified"));
        Console::line(QStringLiteral("[Update] Download complete: ") + path);
        co_return path;
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // A partial image is of no use to anyone.
    if (!path.isEmpty())
        QFile::remove(path);
    Console::line(QStringLiteral("[Update] Download failed: ") + failure);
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
    Console::line(QStringLiteral("[Update] Error launching installer: ") + failure);
    co_return false;
}

QCoro::Task<bool> UpdateService::isAutoUpdateEnabled()
{
    const auto store = PlatformRegistry::instance().get<PreferencesStore>();
    const std::optional<bool> enabled = co_await store->getBool(PreferenceKeys::autoUpdateEnabled);
    co_return enabled.value_or(false);
}

namespace {

QCoro::Task<> updateStoreAutoUpdateChoice(bool enabled)
{
    const auto store = PlatformRegistry::instance().get<PreferencesStore>();
    co_await store->setBool(PreferenceKeys::autoUpdateAsked, true);
    co_await store->setBool(PreferenceKeys::autoUpdateEnabled, enabled);
}

} // namespace

QCoro::Task<ServiceAnswer<void>> UpdateService::setAutoUpdateEnabled(bool enabled)
{
    return serviceAnswerOf(updateStoreAutoUpdateChoice(enabled));
}
