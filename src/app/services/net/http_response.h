#pragma once

#include "services/net/http_request.h"

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

// A whole answer: status, header fields and body.
struct HttpResponse
{
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    QUrl url; // the address that answered, after redirects

    // The first field of that name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray &name) const;
    // The body decoded as UTF-8.
    QString text() const;
    // The body as JSON, keys in the order sent. Throws a NetworkError of the format kind when
    // the body is not JSON.
    nlohmann::ordered_json decodeJson() const;
};
