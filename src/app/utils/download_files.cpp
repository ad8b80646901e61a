#include "utils/download_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough for any folder a person fills by hand; past it something is wrong.
constexpr int kMaxNumberedNames = 10000;

std::runtime_error downloadFileError(const QString &what, const QString &path, int error)
{
    return std::runtime_error((QStringLiteral("FileSystemException: ") + what
                               + QStringLiteral(", path = '") + path + QStringLiteral("' (")
                               + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char(')'))
                                  .toStdString());
}

qsizetype downloadUtf8Length(QStringView text)
{
    return text.toUtf8().size();
}

// The longest start of `text` that fits in `bytes` bytes of UTF-8, never splitting a
// character in two.
QString downloadCutToBytes(const QString &text, qsizetype bytes)
{
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const qsizetype width = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const qsizetype size = downloadUtf8Length(QStringView(text).mid(end, width));
        if (used + size > bytes)
            break;
        used += size;
        end += width;
    }
    return text.left(end);
}

// Where the extension starts (its dot), or -1 when the name has none.
qsizetype downloadExtensionAt(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
}

} // namespace

QString DownloadFiles::safeName(const QString &name)
{
    QString safe = name;
    const qsizetype separator =
        std::max(safe.lastIndexOf(QLatin1Char('/')), safe.lastIndexOf(QLatin1Char('\\')));
    if (separator >= 0)
        safe = safe.mid(separator + 1);
    safe.replace(QStringLiteral(".."), QString());
    safe.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    qsizetype dots = 0;
    while (dots < safe.size() && safe.at(dots) == QLatin1Char('.'))
        ++dots;
    safe.remove(0, dots);

    if (downloadUtf8Length(safe) > maxNameBytes) {
        const qsizetype dot = downloadExtensionAt(safe);
        const QString extension = dot >= 0 ? safe.mid(dot) : QString();
        const qsizetype extensionBytes = downloadUtf8Length(extension);
        if (dot >= 0 && extensionBytes < maxNameBytes)
            safe = downloadCutToBytes(safe.left(dot), maxNameBytes - extensionBytes) + extension;
        else
            safe = downloadCutToBytes(safe, maxNameBytes);
    }
    return safe.isEmpty() ? QString::fromLatin1(fallbackName) : safe;
}

QString DownloadFiles::numberedName(const QString &name, int n)
{
    const QString suffix = QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    const qsizetype dot = downloadExtensionAt(name);
    if (dot < 0)
        return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

QString DownloadFiles::downloadFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder;
}

QString DownloadFiles::privateFolder()
{
    return downloadFolder() + QLatin1Char('/') + QLatin1String(privateFolderName);
}

void DownloadFiles::prepareFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return;
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw downloadFileError(QStringLiteral("Cannot create the folder"), parent, errno);
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw downloadFileError(QStringLiteral("Cannot create the folder"), path, errno);
    if (!QFileInfo(path).isDir())
        throw downloadFileError(QStringLiteral("Not a folder"), path, ENOTDIR);
}

void DownloadFiles::preparePrivateFolder(const QString &path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw downloadFileError(QStringLiteral("Cannot create the folder"), parent, errno);
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw downloadFileError(QStringLiteral("Cannot create the folder"), path, errno);
    struct stat status
    {
    };
    if (::lstat(native.constData(), &status) != 0)
        throw downloadFileError(QStringLiteral("Cannot inspect the folder"), path, errno);
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        throw downloadFileError(QStringLiteral("Not a private folder"), path, ENOTDIR);
    if ((status.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        throw downloadFileError(QStringLiteral("Cannot make the folder private"), path, errno);
}

int DownloadFiles::createExclusive(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw downloadFileError(QStringLiteral("Cannot create the file"), path, errno);
    return fd;
}

QString DownloadFiles::saveNew(const QString &folder, const QString &name, const QByteArray &bytes)
{
    prepareFolder(folder);
    const QString safe = safeName(name);
    for (int n = 0; n < kMaxNumberedNames; ++n) {
        const QString path = folder + QLatin1Char('/') + (n == 0 ? safe : numberedName(safe, n));
        const QByteArray native = QFile::encodeName(path);
        const int fd =
            ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Taken by a file, a folder or a link (which is never followed): the next name.
            if (errno == EEXIST)
                continue;
            throw downloadFileError(QStringLiteral("Cannot create the file"), path, errno);
        }
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t step =
                ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0) {
                const int error = step < 0 ? errno : EIO;
                ::close(fd);
                ::unlink(native.constData());
                throw downloadFileError(QStringLiteral("Cannot write the file"), path, error);
            }
            written += step;
        }
        if (::close(fd) != 0) {
            const int error = errno;
            ::unlink(native.constData());
            throw downloadFileError(QStringLiteral("Cannot write the file"), path, error);
        }
        return path;
    }
    throw downloadFileError(QStringLiteral("No free file name"), folder + QLatin1Char('/') + safe,
                            EEXIST);
}

QString DownloadFiles::saveDocument(const QString &name, const QByteArray &bytes)
{
    return saveNew(downloadFolder(), name, bytes);
}

QString DownloadFiles::saveAttachment(const QString &name, const QByteArray &bytes)
{
    const QString folder = privateFolder();
    preparePrivateFolder(folder);
    return saveNew(folder, name, bytes);
}

std::optional<QByteArray> DownloadFiles::decodeBase64(const QByteArray &text)
{
    for (const auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
            text, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (result)
            return *result;
    }
    return std::nullopt;
}
