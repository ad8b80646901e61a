#include "services/net/multipart_body_device.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

MultipartBodyDevice::MultipartBodyDevice(std::shared_ptr<const MultipartBody> body, QObject *parent)
    : QIODevice(parent)
    , m_body(std::move(body))
    , m_size(m_body->size())
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 MultipartBodyDevice::bytesAvailable() const
{
    return (m_failed ? 0 : m_size - m_position) + QIODevice::bytesAvailable();
}

qint64 MultipartBodyDevice::readData(char *data, qint64 maxSize)
{
    if (m_failed)
        return -1;
    qint64 done = 0;
    while (done < maxSize && m_piece < m_body->pieces.size()) {
        const MultipartBody::Piece &piece = m_body->pieces[m_piece];
        qint64 count = std::min(maxSize - done, piece.size() - m_pieceOffset);
        if (piece.isFile()) {
            count = readFile(piece, data + done, count);
            if (count < 0)
                return -1;
        } else if (count > 0) {
            std::memcpy(data + done, piece.bytes.constData() + m_pieceOffset, size_t(count));
        }
        done += count;
        m_pieceOffset += count;
        if (m_pieceOffset == piece.size()) {
            if (piece.isFile() && !finishFile())
                return -1;
            ++m_piece;
            m_pieceOffset = 0;
        }
    }
    m_position += done;
    // Sequential: -1 once everything was read.
    return done == 0 && maxSize > 0 && m_position == m_size ? -1 : done;
}

qint64 MultipartBodyDevice::readFile(const MultipartBody::Piece &piece, char *data, qint64 maxSize)
{
    if (!m_file.isOpen()) {
        m_file.setFileName(piece.filePath);
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return fail(QStringLiteral("the file can no longer be read: "));
    }
    qint64 done = 0;
    while (done < maxSize) {
        const qint64 count = m_file.read(data + done, maxSize - done);
        if (count < 0)
            return fail(QStringLiteral("the file can no longer be read: "));
        if (count == 0)
            return fail(QStringLiteral("the file became shorter while it was sent: "));
        done += count;
    }
    return done;
}

bool MultipartBodyDevice::finishFile()
{
    // The whole length was read (an empty file was opened all the same): one more byte means
    // the file grew.
    char extra = 0;
    const qint64 count = m_file.isOpen() ? m_file.read(&extra, 1) : -1;
    m_file.close();
    if (count == 0)
        return true;
    fail(count > 0 ? QStringLiteral("the file became longer while it was sent: ")
                   : QStringLiteral("the file can no longer be read: "));
    return false;
}

qint64 MultipartBodyDevice::fail(const QString &reason)
{
    const MultipartBody::Piece &piece = m_body->pieces[m_piece];
    setErrorString(reason + QFileInfo(piece.filePath).fileName());
    m_failed = true;
    m_file.close();
    return -1;
}
