#include "services/net/multipart_form.h"

#include "utils/secure_random.h"

#include <QFile>
#include <QFileInfo>

namespace {

// 128 random bits: no file's bytes will contain the boundary by chance.
QByteArray multipartNewBoundary()
{
    return "KalvoroFormBoundary" + SecureRandom::hex(16).toLatin1();
}

} // namespace

MultipartForm::MultipartForm()
    : m_boundary(multipartNewBoundary())
{}

QByteArray MultipartForm::quoted(const QString &text)
{
    QByteArray out = "\"";
    for (const char byte : text.toUtf8()) {
        switch (byte) {
        case '"':
            out += "%22";
            break;
        case '\r':
            out += "%0D";
            break;
        case '\n':
            out += "%0A";
            break;
        default:
            out += byte;
        }
    }
    out += '"';
    return out;
}

void MultipartForm::addBytes(const QByteArray &bytes)
{
    if (m_pieces.empty() || m_pieces.back().isFile())
        m_pieces.push_back(MultipartBody::Piece{});
    m_pieces.back().bytes += bytes;
}

QByteArray MultipartForm::partStart(const QByteArray &headers) const
{
    return "--" + m_boundary + "\r\n" + headers + "\r\n";
}

void MultipartForm::addField(const QString &name, const QString &value)
{
    addBytes(partStart("Content-Disposition: form-data; name=" + quoted(name) + "\r\n")
             + value.toUtf8() + "\r\n");
}

bool MultipartForm::addFile(const QString &fieldName, const QString &path)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    MultipartBody::Piece piece;
    piece.filePath = info.absoluteFilePath();
    piece.fileSize = file.size();
    addBytes(partStart("Content-Disposition: form-data; name=" + quoted(fieldName)
                       + "; filename=" + quoted(info.fileName())
                       + "\r\nContent-Type: application/octet-stream\r\n"));
    m_pieces.push_back(std::move(piece));
    addBytes("\r\n");
    return true;
}

std::shared_ptr<const MultipartBody> MultipartForm::take()
{
    addBytes("--" + m_boundary + "--\r\n");
    auto body = std::make_shared<MultipartBody>();
    body->contentType = "multipart/form-data; boundary=" + m_boundary;
    body->pieces = std::exchange(m_pieces, {});
    return body;
}
