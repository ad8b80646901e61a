#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

// The fuzzer's bytes as an answer body, decoded as the exchange helper decodes it (strictly):
// nothing when the bytes are no JSON, which the exchange reports as a format error before any
// reader sees them.
std::optional<nlohmann::ordered_json> fuzzJson(const uint8_t *data, size_t size);
