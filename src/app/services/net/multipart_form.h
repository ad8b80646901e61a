#pragma once

#include "services/net/multipart_body.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// A multipart/form-data body under construction. Names are quoted and escaped as browsers do
// (UTF-8, with '"', CR and LF percent-encoded), so a file called `a".php` or one with a line
// break in its name can never add a header or a part of its own.
//
// Files are not read into memory: the body names them and they are read while it is sent
// (MultipartBodyDevice), so a form with a notice of megabytes costs no copies of it. The body
// is sent once: after a broken connection the network stack would otherwise send a form again
// behind the caller's back, and the server may already have taken the first one.
class MultipartForm
{
public:
    MultipartForm();

    void addField(const QString &name, const QString &value);
    // Opens the file now and notes its length; false (and nothing added) when it cannot be
    // read. Its bytes are read while the body is sent, and a file whose length changed by then
    // fails the upload. The part's file name is the last segment of the path, its type
    // application/octet-stream.
    bool addFile(const QString &fieldName, const QString &path);

    // The finished body, for HttpRequest::multipart. The form is empty afterwards.
    std::shared_ptr<const MultipartBody> take();

    QByteArray boundary() const { return m_boundary; }

    // `text` as a quoted parameter value: "..." with '"', CR and LF percent-encoded.
    static QByteArray quoted(const QString &text);

private:
    void addBytes(const QByteArray &bytes);
    QByteArray partStart(const QByteArray &headers) const;

    QByteArray m_boundary;
    std::vector<MultipartBody::Piece> m_pieces;
};
