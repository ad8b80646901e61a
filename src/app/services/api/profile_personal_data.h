#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <array>

// The personal data of the profile answer that the personal-data dialog edits and sends back
// (ProfileUpdate). Each key is read at the top level, else under "data"; a number (a numeric
// "plz") as its digits; absent gives the empty text. Shown as stored, unfiltered.
struct ProfilePersonalData
{
    QString vorname;
    QString nachname;
    QString strasse;
    QString hausnummer;
    QString plz;
    QString ort;
    QString telefonMobil;
    QString telefonFix;

    // Each field with the key it is read from and sent under, in the order the dialog shows
    // them and the update sends them.
    struct Key
    {
        const char *name;
        QString ProfilePersonalData::*field;
    };
    static const std::array<Key, 8> keys;

    static ProfilePersonalData read(const nlohmann::ordered_json &answer);
};
