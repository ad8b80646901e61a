#pragma once

#include <QString>

#include <optional>

// The board's review of one verification stage, as the record lists it.
struct VerifizierungStufe
{
    // The stage number; none when "stufe" is not a JSON number (a text "1" names no stage).
    std::optional<int> stufe;
    // "offen", "ausgefuellt", "geprueft", "abgelehnt" or anything the server sends; "offen"
    // when absent, the empty text when it is no text.
    QString status = QStringLiteral("offen");
    // The board's note; none when absent, null or no text.
    std::optional<QString> notiz;
};
