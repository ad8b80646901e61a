#include "fuzz_input.h"

#include "services/net/http_response.h"
#include "services/net/network_error.h"

std::optional<nlohmann::ordered_json> fuzzJson(const uint8_t *data, size_t size)
{
    HttpResponse response;
    response.body = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        return response.decodeJson();
    } catch (const NetworkError &) {
        return std::nullopt;
    }
}
