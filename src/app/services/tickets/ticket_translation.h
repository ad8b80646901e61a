#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The machine translation of a ticket's subject and first message into the member's language.
struct TicketTranslation
{
    QString subject;
    std::optional<QString> originalSubject;
    bool subjectIsTranslated = false;
    QString message;
    std::optional<QString> originalMessage;
    bool messageIsTranslated = false;

    // Throws a NetworkError of the format kind when a key holds the wrong type (TicketJson).
    static TicketTranslation fromJson(const nlohmann::ordered_json &json);
};
