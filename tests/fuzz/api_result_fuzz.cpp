// The lenient reads of every answer map: each read under each key the answer has, and the
// single-value reads on each value.
#include "fuzz_input.h"

#include "services/net/api_result.h"

namespace {

void readAll(const ApiResult::Map &map, const char *key)
{
    ApiResult::member(map, key);
    ApiResult::payload(map, key);
    ApiResult::flag(map, key);
    ApiResult::integer(map, key);
    ApiResult::text(map, key);
    ApiResult::textOr(map, key, QStringLiteral("fallback"));
    ApiResult::list(map, key);
    ApiResult::object(map, key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    ApiResult::isSuccess(*answer);
    ApiResult::message(*answer);
    readAll(*answer, "data");
    readAll(*answer, "success");
    if (answer->is_object()) {
        for (const auto &[key, value] : answer->items()) {
            readAll(*answer, key.c_str());
            ApiResult::flagValue(value);
            ApiResult::integerValue(value);
            ApiResult::textValue(value);
        }
    }
    return 0;
}
