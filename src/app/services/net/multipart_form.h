#pragma once

#include "services/net/multipart_body.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A multipart/form-data body under construction. Names are quoted and escaped as browsers do
// (UTF-8, with '"', CR and LF percent-encoded), so a file called `a".php` or one with a line
// break in its name can never add a header or a part of its own.
//
// The body is built in memory (uploads are bounded by AppSettings::maxUploadBytes) and sent
// once: after a broken connection the network stack would otherwise send a form again behind
// the caller's back, and the server may already have taken the first one.
class MultipartForm
{
public:
    MultipartForm();

    void addField(const QString &name, const QString &value);
    // Reads the file now; false (and nothing added) when it cannot be read. The part's file
    // name is the last segment of the path, its type application/octet-stream.
    bool addFile(const QString &fieldName, const QString &path);

    // The finished body, for HttpRequest::multipart. The form is empty afterwards.
    std::shared_ptr<const MultipartBody> take();

    QByteArray boundary() const { return m_boundary; }

    // `text` as a quoted parameter value: "..." with '"', CR and LF percent-encoded.
    static QByteArray quoted(const QString &text);

private:
    void addPart(const QByteArray &headers, const QByteArray &content);

    QByteArray m_boundary;
    QByteArray m_data;
};
