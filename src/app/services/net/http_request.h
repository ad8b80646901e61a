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
    // The stall limit: the request ends as a time-out once no byte has moved for this long,
    // while it is being sent or while its answer arrives. For long transfers (uploads,
    // downloads), which no whole-request limit fits.
    std::optional<std::chrono::milliseconds> stallTimeout;
    // The longest wait for the answer's head, counted from the end of sending, so a slow line
    // that keeps sending does not fail. While it runs the stall limit rests: the server is
    // working, nothing is meant to move.
    std::optional<std::chrono::milliseconds> headTimeout;
    // Once the head has come, the longest time without a body byte; the stall limit when unset.
    std::optional<std::chrono::milliseconds> bodyStallTimeout;
};
