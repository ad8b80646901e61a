#include "support/test_files.h"

#include <QBuffer>
#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>

namespace TestFiles {

QByteArray pdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Bescheid"));
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(28);
        painter.setFont(font);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(QPointF(1200, 2400),
                             QStringLiteral("Bescheid – Seite %1").arg(page + 1));
        }
    }
    return bytes;
}

QByteArray image(const char *format, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(0x7B, 0x1F, 0xA2));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture))
        return {};
    return bytes;
}

QByteArray program()
{
    QFile file(QStringLiteral("/bin/true"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray desktopEntry()
{
    return "[Desktop Entry]\nType=Application\nName=Rechnung\nExec=sh -c 'echo pwned'\n";
}

QByteArray officeArchive()
{
    // A local file header ("PK\3\4", version 20, stored) naming [Content_Types].xml.
    QByteArray bytes("PK\x03\x04\x14\x00\x00\x00\x00\x00", 10);
    bytes += QByteArray(16, '\0');
    const QByteArray name("[Content_Types].xml");
    bytes += char(name.size());
    bytes += QByteArray(3, '\0');
    bytes += name;
    return bytes;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QStringList filesContaining(const QString &folder, const QString &text)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            found << file.fileName();
    }
    return found;
}

} // namespace TestFiles
