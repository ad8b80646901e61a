#pragma once

#include <QByteArray>
#include <QString>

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
} // namespace TestFiles
