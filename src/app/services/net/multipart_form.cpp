#include "services/net/multipart_form.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QHttpPart>
#include <QNetworkRequest>

MultipartForm::MultipartForm()
    : m_multipart(std::make_shared<QHttpMultiPart>(QHttpMultiPart::FormDataType))
{}

MultipartForm::~MultipartForm() = default;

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

void MultipartForm::addField(const QString &name, const QString &value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(name));
    part.setBody(value.toUtf8());
    m_multipart->append(part);
}

bool MultipartForm::addFile(const QString &fieldName, const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly))
        return false;
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(fieldName) + "; filename="
                                                 + quoted(QFileInfo(path).fileName()));
    part.setRawHeader("Content-Type", "application/octet-stream");
    part.setBodyDevice(file.get());
    file.release()->setParent(m_multipart.get());
    m_multipart->append(part);
    return true;
}

std::shared_ptr<QHttpMultiPart> MultipartForm::take()
{
    return std::move(m_multipart);
}
