#pragma once

#include <QString>

#include <optional>

// The fields of ApiService::updatePersonalData. The body always carries the six required
// fields and "vorname2", "bundesland", "land", "telefon_mobil" and "telefon_fix"; a stage whose
// form does not edit some of those passes the values it loaded, because the server stores what
// it gets and an empty text would erase the member's data. The optional fields go out only when
// given and not empty.
struct PersonalDataUpdate
{
    QString vorname;
    QString nachname;
    QString strasse;
    QString hausnummer;
    QString plz;
    QString ort;

    // Always sent; the empty text when not given.
    std::optional<QString> vorname2;
    std::optional<QString> bundesland;
    std::optional<QString> land;
    std::optional<QString> telefonMobil;
    std::optional<QString> telefonFix;

    // Sent only when given and not empty.
    std::optional<QString> geburtsname;
    std::optional<QString> email;
    std::optional<QString> geburtsdatum;
    std::optional<QString> geburtsort;
    std::optional<QString> geschlecht;
    std::optional<QString> familienstand;
    std::optional<QString> staatsangehoerigkeit;
    std::optional<QString> aufenthaltsstatus;
    std::optional<QString> muttersprache;
    std::optional<QString> mitgliedsart;
};
