#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QHttpMultiPart;

// A multipart/form-data body under construction. Names are quoted and escaped as browsers do
// (UTF-8, with '"', CR and LF percent-encoded), so a file called `a".php` or one with a line
// break in its name can never add a header or a part of its own.
class MultipartForm
{
public:
    MultipartForm();
    ~MultipartForm();
    MultipartForm(const MultipartForm &) = delete;
    MultipartForm &operator=(const MultipartForm &) = delete;

    void addField(const QString &name, const QString &value);
    // Opens the file now; false (and nothing added) when it cannot be read. The part's file
    // name is the last segment of the path, its type application/octet-stream.
    bool addFile(const QString &fieldName, const QString &path);

    // The finished body, for HttpRequest::multipart.
    std::shared_ptr<QHttpMultiPart> take();

    // `text` as a quoted parameter value: "..." with '"', CR and LF percent-encoded.
    static QByteArray quoted(const QString &text);

private:
    std::shared_ptr<QHttpMultiPart> m_multipart;
};
