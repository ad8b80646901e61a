#pragma once

#include <QString>

// The fields of ApiService::updateProfile. The personal-data dialog fills every one of them,
// edited or as loaded, so no stored value is sent back blank.
struct ProfileUpdate
{
    QString mitgliedernummer;
    QString vorname;
    QString nachname;
    QString strasse;
    QString hausnummer;
    QString plz;
    QString ort;
    QString telefonMobil;
    QString telefonFix;
};
