#pragma once

#include "services/net/multipart_body.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// Header fields in the order they are sent, names as written.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request for a request client.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Sent instead of `body` when set (MultipartForm::take); the content type with its
    // boundary comes from it.
    std::shared_ptr<const MultipartBody> multipart;
    // The caller's limit on the whole exchange, from sending to the last byte of the answer.
    // Without one, only the client's connection time-out applies.
    std::optional<std::chrono::milliseconds> timeout;
    // Ends the request as a time-out once no byte has moved, sent or received, for this long.
    // The guard of uploads and downloads, whose whole length has no sensible bound: set it to
    // stallLimit(). Unset, a quiet connection is waited on (a push stream is quiet by design).
    std::optional<std::chrono::milliseconds> stallTimeout;

    // The one stall limit of uploads and downloads: 30 s.
    static std::chrono::milliseconds stallLimit();
    // Tests shorten it; nullopt restores 30 s.
    static void setStallLimitForTests(std::optional<std::chrono::milliseconds> limit);
};
