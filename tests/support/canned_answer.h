#pragma once

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

// What a fake client's call answers: the decoded object set for it, or, when none is set, an
// answer that never comes while a test or the gallery looks (the page stays in its loading
// face).
QCoro::Task<nlohmann::ordered_json> cannedAnswer(std::optional<nlohmann::ordered_json> answer);
