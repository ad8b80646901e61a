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

void MultipartForm::addPart(const QByteArray &headers, const QByteArray &content)
{
    m_data += "--" + m_boundary + "\r\n" + headers + "\r\n" + content + "\r\n";
}

void MultipartForm::addField(const QString &name, const QString &value)
{
    addPart("Content-Disposition: form-data; name=" + quoted(name) + "\r\n", value.toUtf8());
}

bool MultipartForm::addFile(const QString &fieldName, const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    addPart("Content-Disposition: form-data; name=" + quoted(fieldName)
                + "; filename=" + quoted(QFileInfo(path).fileName())
                + "\r\nContent-Type: application/octet-stream\r\n",
            content);
    return true;
}

std::shared_ptr<const MultipartBody> MultipartForm::take()
{
    auto body = std::make_shared<MultipartBody>();
    body->contentType = "multipart/form-data; boundary=" + m_boundary;
    body->data = std::exchange(m_data, {}) + "--" + m_boundary + "--\r\n";
    return body;
}
