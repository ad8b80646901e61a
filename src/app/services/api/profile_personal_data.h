#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// The personal data of the profile answer that the personal-data dialog edits. Each key is read
// at the top level, else under "data"; a number (a numeric "plz") as its digits; absent gives
// the empty text. Shown as stored, unfiltered.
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

    static ProfilePersonalData read(const nlohmann::ordered_json &answer);
};
