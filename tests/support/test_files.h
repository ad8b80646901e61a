#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files of real formats, made at test time: a PDF with pages of text, pictures in a format
// Qt can write, a program, a desktop entry and the start of an office document's archive.
namespace TestFiles {
QByteArray pdf(int pages = 1);
// "png", "jpeg", "webp", "bmp", … (an empty array when Qt cannot write the format).
QByteArray image(const char *format, int width = 64, int height = 48);
// The bytes of a real ELF program (this machine's /bin/true).
QByteArray program();
QByteArray desktopEntry();
// An archive's first entry as office documents (.docx) begin.
QByteArray officeArchive();
// Writes bytes to a path; false when it cannot.
bool write(const QString &path, const QByteArray &bytes);
// The files under `folder` (hidden ones and those in subfolders too) whose bytes contain `text`:
// where a secret must never be kept in the clear.
QStringList filesContaining(const QString &folder, const QString &text);
} // namespace TestFiles
