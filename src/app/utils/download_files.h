#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where and how the app saves what it downloads (documents, chat and ticket attachments,
// update images). A name that came from the server is only ever used through safeName(); a
// file is created exclusively, without following a symbolic link, readable by the user alone
// (0600), never made executable, and never replaces an existing file: the next free name
// "Bescheid (1).pdf", "Bescheid (2).pdf" … is taken instead.
//
// Failures throw std::runtime_error with a text of the form "FileSystemException: what,
// path = '…' (reason)", which the user-facing error texts count as an unexpected error.
class DownloadFiles
{
public:
    // The longest safe name in bytes of UTF-8 (file systems allow 255; " (n)" must still fit).
    static constexpr int maxNameBytes = 200;
    // What a name that leaves nothing is saved as.
    static constexpr const char *fallbackName = "download";
    // The private folder inside the download folder.
    static constexpr const char *privateFolderName = "KALVORO Mitglieder";

    // The name reduced to a safe base name: the last piece after any "/" or "\", every ".."
    // removed, control characters removed, leading dots removed, cut to maxNameBytes keeping
    // the extension; fallbackName when nothing is left.
    static QString safeName(const QString &name);

    // The user's download folder (XDG user-dirs), else the documents folder, else home.
    static QString downloadFolder();
    // "KALVORO Mitglieder" in the download folder: chat attachments and update images.
    static QString privateFolder();

    // Makes the folder and its parents when missing (a folder made here is the user's alone).
    static void prepareFolder(const QString &path);
    // Makes the folder when missing and checks that it is a folder of the user's own, not a
    // link laid to somewhere else; its mode becomes 0700.
    static void preparePrivateFolder(const QString &path);

    // Saves `bytes` under safeName(name) in `folder` (prepared first), or under the next free
    // name; answers the path written. A failed write leaves no partial file behind.
    static QString saveNew(const QString &folder, const QString &name, const QByteArray &bytes);
    // saveNew into the download folder (documents) or the private folder (attachments).
    static QString saveDocument(const QString &name, const QByteArray &bytes);
    static QString saveAttachment(const QString &name, const QByteArray &bytes);

    // Creates the file exclusively (an existing file or link fails), without following a
    // link, with mode 0600; answers the open descriptor, which the caller closes.
    static int createExclusive(const QString &path);

    // "Bescheid.pdf" with n = 2 gives "Bescheid (2).pdf"; a name without an extension gets the
    // suffix at its end.
    static QString numberedName(const QString &name, int n);

    // Base64 text decoded strictly: the standard or the URL-safe alphabet, with or without
    // padding, nothing else in it (no blanks, no line breaks). Nothing when it is not Base64.
    static std::optional<QByteArray> decodeBase64(const QByteArray &text);
};
