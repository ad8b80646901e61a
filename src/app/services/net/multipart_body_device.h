#pragma once

#include "services/net/multipart_body.h"

#include <QFile>
#include <QIODevice>

#include <memory>

// A multipart body read once from its start, for one request: held bytes are copied out, each
// file is opened when its turn comes and read as the connection takes it. Like OneShotBody it
// cannot be rewound, so the network stack never sends the form a second time after a broken
// connection.
//
// A file that no longer has the length it was added with (it shrank, grew or went away) ends
// the read with an error instead of its bytes: the declared length and the part boundaries
// would no longer match, and the server must not take a malformed form for a notice.
class MultipartBodyDevice : public QIODevice
{
    Q_OBJECT
public:
    explicit MultipartBodyDevice(std::shared_ptr<const MultipartBody> body,
                                 QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;
    qint64 size() const override { return m_size; }
    // True once a file's length or readability turned out changed; errorString() says which.
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 readFile(const MultipartBody::Piece &piece, char *data, qint64 maxSize);
    bool finishFile();
    qint64 fail(const QString &reason);

    std::shared_ptr<const MultipartBody> m_body;
    qint64 m_size = 0;
    qint64 m_position = 0;
    std::size_t m_piece = 0;
    qint64 m_pieceOffset = 0;
    QFile m_file;
    bool m_failed = false;
};
