#include "services/net/http_response.h"

#include "services/net/network_error.h"

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[field, value] : headers) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString HttpResponse::text() const
{
    return QString::fromUtf8(body);
}

nlohmann::ordered_json HttpResponse::decodeJson() const
{
    try {
        return nlohmann::ordered_json::parse(body.cbegin(), body.cend());
    } catch (const nlohmann::json::exception &error) {
        throw NetworkError::format(QString::fromUtf8(error.what()));
    }
}
