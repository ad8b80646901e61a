#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The documents the member accepted when registering: the stamp of each (as text), none when
// the key is absent or null.
struct DocumentAcceptances
{
    // Keys of the object, whatever they are: the section shows when there is at least one.
    int keyCount = 0;
    std::optional<QString> datenschutz;
    std::optional<QString> satzung;
    std::optional<QString> widerrufsbelehrung;

    // The three documents whose value is present and not null (an empty text counts).
    int presentCount() const;
    // A document counts as accepted on its card only with a non-empty text.
    static bool isAccepted(const std::optional<QString> &stamp)
    {
        return stamp && !stamp->isEmpty();
    }

    static DocumentAcceptances read(const nlohmann::ordered_json &object);
};
