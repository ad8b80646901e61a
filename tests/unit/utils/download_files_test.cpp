#include "support/scoped_user_dirs.h"
#include "utils/download_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray downloadRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

unsigned downloadMode(const QString &path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 0777;
}

} // namespace

TEST(DownloadFiles, NamesFromTheServerBecomeSafeBaseNames)
{
    const QString longStem(300, QLatin1Char('a'));
    const QString longUmlauts(150, QChar(0x00E4)); // two bytes each in UTF-8
    const struct
    {
        QString name;
        QString safe;
    } cases[] = {
        {QStringLiteral("Bescheid.pdf"), QStringLiteral("Bescheid.pdf")},
        {QStringLiteral("../../Bescheid.pdf"), QStringLiteral("Bescheid.pdf")},
        {QStringLiteral("..\\..\\Windows\\Bescheid.pdf"), QStringLiteral("Bescheid.pdf")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("a..b.pdf"), QStringLiteral("ab.pdf")},
        {QStringLiteral(".bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("...pdf"), QStringLiteral("pdf")},
        {QStringLiteral("Rech\nnung\t\x01\x7F.pdf"), QStringLiteral("Rechnung.pdf")},
        {QStringLiteral("Rechnung\u0085.pdf"), QStringLiteral("Rechnung.pdf")},
        {QStringLiteral("Zeugnis März 2024.pdf"), QStringLiteral("Zeugnis März 2024.pdf")},
        {QStringLiteral("....."), QStringLiteral("download")},
        {QStringLiteral("."), QStringLiteral("download")},
        {QStringLiteral("ordner/"), QStringLiteral("download")},
        {QString(), QStringLiteral("download")},
        {longStem + QStringLiteral(".pdf"),
         QString(196, QLatin1Char('a')) + QStringLiteral(".pdf")},
        {longUmlauts + QStringLiteral(".txt"), QString(98, QChar(0x00E4)) + QStringLiteral(".txt")},
        // An "extension" too long to keep is cut like the rest.
        {QStringLiteral("a.") + longStem, QStringLiteral("a.") + QString(198, QLatin1Char('a'))},
        // Characters outside the basic plane are never split.
        {QString(99, QLatin1Char('x')) + QStringLiteral("😀😀😀😀😀.pdf").repeated(10), QString()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name.toStdString());
        const QString safe = DownloadFiles::safeName(row.name);
        EXPECT_LE(safe.toUtf8().size(), DownloadFiles::maxNameBytes);
        EXPECT_EQ(QString::fromUtf8(safe.toUtf8()), safe); // no character split in two
        EXPECT_FALSE(safe.contains(QLatin1Char('/')) || safe.contains(QLatin1Char('\\')));
        EXPECT_FALSE(safe.startsWith(QLatin1Char('.')));
        if (!row.safe.isEmpty()) {
            EXPECT_EQ(safe, row.safe);
        }
    }
}

TEST(DownloadFiles, NumberedNamesGoBeforeTheExtension)
{
    EXPECT_EQ(DownloadFiles::numberedName(QStringLiteral("Bescheid.pdf"), 1),
              QStringLiteral("Bescheid (1).pdf"));
    EXPECT_EQ(DownloadFiles::numberedName(QStringLiteral("archiv.tar.gz"), 2),
              QStringLiteral("archiv.tar (2).gz"));
    EXPECT_EQ(DownloadFiles::numberedName(QStringLiteral("download"), 3),
              QStringLiteral("download (3)"));
}

TEST(DownloadFiles, SavesExactBytesPrivatelyAndNeverOverwrites)
{
    ScopedUserDirs dirs;
    EXPECT_EQ(DownloadFiles::downloadFolder(), dirs.downloads());
    const QByteArray first("%PDF-1.4 erster\0Inhalt", 22);
    const QByteArray second("zweiter Inhalt");

    const QString path = DownloadFiles::saveDocument(QStringLiteral("../../Bescheid.pdf"), first);
    EXPECT_EQ(path, dirs.downloads() + QStringLiteral("/Bescheid.pdf"));
    EXPECT_EQ(downloadRead(path), first);
    EXPECT_EQ(downloadMode(path), 0600u);

    const QString again = DownloadFiles::saveDocument(QStringLiteral("Bescheid.pdf"), second);
    EXPECT_EQ(again, dirs.downloads() + QStringLiteral("/Bescheid (1).pdf"));
    EXPECT_EQ(downloadRead(again), second);
    EXPECT_EQ(downloadRead(path), first);
    EXPECT_EQ(DownloadFiles::saveDocument(QStringLiteral("Bescheid.pdf"), second),
              dirs.downloads() + QStringLiteral("/Bescheid (2).pdf"));

    // A link laid where the file would go is neither followed nor replaced.
    const QString target = dirs.home() + QStringLiteral("/.profile");
    QFile profile(target);
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("echo unverändert\n");
    profile.close();
    ASSERT_TRUE(QFile::link(target, dirs.downloads() + QStringLiteral("/Profil.txt")));
    const QString beside = DownloadFiles::saveDocument(QStringLiteral("Profil.txt"), second);
    EXPECT_EQ(beside, dirs.downloads() + QStringLiteral("/Profil (1).txt"));
    EXPECT_EQ(downloadRead(target), QByteArray("echo unverändert\n"));

    // A name of only dots is saved, as "download".
    EXPECT_EQ(DownloadFiles::saveDocument(QStringLiteral(".."), second),
              dirs.downloads() + QStringLiteral("/download"));

    // No file is ever executable.
    for (const QFileInfo &info : QDir(dirs.downloads()).entryInfoList(QDir::Files)) {
        if (!info.isSymLink()) {
            EXPECT_FALSE(info.isExecutable()) << info.fileName().toStdString();
        }
    }
}

TEST(DownloadFiles, FoldersFollowTheUserDirsAndThePrivateOneIsTheUsersAlone)
{
    {
        // Without a download entry the desktop's default "Downloads" is used.
        ScopedUserDirs dirs{QString()};
        EXPECT_EQ(DownloadFiles::downloadFolder(), dirs.home() + QStringLiteral("/Downloads"));
    }
    ScopedUserDirs dirs;
    EXPECT_EQ(DownloadFiles::privateFolder(),
              dirs.downloads() + QStringLiteral("/KALVORO Mitglieder"));
    const QString saved = DownloadFiles::saveAttachment(QStringLiteral("foto.jpg"), "jpeg");
    EXPECT_EQ(saved, dirs.downloads() + QStringLiteral("/KALVORO Mitglieder/foto.jpg"));
    EXPECT_EQ(downloadMode(DownloadFiles::privateFolder()), 0700u);
    EXPECT_EQ(downloadMode(saved), 0600u);

    // A folder that others may enter is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(DownloadFiles::privateFolder()).constData(), 0755), 0);
    DownloadFiles::preparePrivateFolder(DownloadFiles::privateFolder());
    EXPECT_EQ(downloadMode(DownloadFiles::privateFolder()), 0700u);

    // A link in place of the private folder is refused, not followed.
    const QString elsewhere = dirs.home() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString laid = dirs.home() + QStringLiteral("/laid");
    ASSERT_TRUE(QFile::link(elsewhere, laid));
    EXPECT_THROW(DownloadFiles::preparePrivateFolder(laid), std::runtime_error);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST(DownloadFiles, AFailedSaveSaysWhereAndLeavesNothing)
{
    ScopedUserDirs dirs;
    // The download folder's place is taken by a file: nothing can be saved there.
    QFile blocker(dirs.downloads());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        DownloadFiles::saveDocument(QStringLiteral("Bescheid.pdf"), "x");
        ADD_FAILURE() << "saved into a file";
    } catch (const std::runtime_error &error) {
        EXPECT_TRUE(
            QString::fromUtf8(error.what()).startsWith(QStringLiteral("FileSystemException")))
            << error.what();
    }
}

TEST(DownloadFiles, Base64IsDecodedStrictlyInEitherAlphabet)
{
    const QByteArray bytes("\xfb\xff\xfe binär", 9);
    const struct
    {
        QByteArray text;
        std::optional<QByteArray> decoded;
    } cases[] = {
        {bytes.toBase64(), bytes},
        {bytes.toBase64(QByteArray::Base64UrlEncoding), bytes},
        {QByteArray("SGFsbG8="), QByteArray("Hallo")},
        {QByteArray("SGFsbG8"), QByteArray("Hallo")},
        {QByteArray(), QByteArray()},
        {QByteArray("SGFs bG8="), std::nullopt},
        {QByteArray("SGFs\nbG8="), std::nullopt},
        {QByteArray("SGFsbG8=junk"), std::nullopt},
        {QByteArray("%%%%"), std::nullopt},
        {QByteArray("+/-_"), std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(DownloadFiles::decodeBase64(row.text), row.decoded);
    }
}
