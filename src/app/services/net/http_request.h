#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QHttpMultiPart;

// Header fields in the order they are sent, names as written.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request for a request client.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Sent instead of `body` when set; the content type with its boundary comes from it.
    std::shared_ptr<QHttpMultiPart> multipart;
    // The caller's limit on the whole exchange, from sending to the last byte of the answer.
    // Without one, only the client's connection time-out applies.
    std::optional<std::chrono::milliseconds> timeout;
};
