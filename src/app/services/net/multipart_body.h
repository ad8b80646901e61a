#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A finished multipart/form-data body: its content type with the boundary, and its pieces in
// the order they are sent. The parts' headers, the fields and the closing boundary are held as
// bytes; a file is named with the length it had when it was added and is read only while the
// body goes out (MultipartBodyDevice), so a notice of megabytes is never copied in memory.
// The request client sends it once, like every other body that is not safe to repeat.
struct MultipartBody
{
    // Either `bytes`, or the first `fileSize` bytes of the file at `filePath`.
    struct Piece
    {
        QByteArray bytes;
        QString filePath;
        qint64 fileSize = 0;

        bool isFile() const { return !filePath.isEmpty(); }
        qint64 size() const { return isFile() ? fileSize : bytes.size(); }
    };

    QByteArray contentType;
    std::vector<Piece> pieces;

    // The length the body is sent with (Content-Length).
    qint64 size() const
    {
        qint64 total = 0;
        for (const Piece &piece : pieces)
            total += piece.size();
        return total;
    }
};
