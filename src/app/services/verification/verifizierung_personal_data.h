#pragma once

#include <QDate>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The member's stored data as the verification record sends it, read into what the stage
// forms show: free texts as they are (empty when absent or null), codes only when the forms
// offer them, dates and the payment day only when they read as such.
struct VerifizierungPersonalData
{
    QString vorname;
    QString nachname;
    QString geburtsname;
    QString geburtsort;
    QString strasse;
    QString hausnummer;
    QString plz;
    QString ort;
    QString land;
    QString telefonMobil;
    QString email;
    QString staatsangehoerigkeit;
    QString muttersprache;

    // Not edited by any stage, sent back as stored.
    QString vorname2;
    QString bundesland;
    // None when the record lacks it: the save then asks the profile for it.
    std::optional<QString> telefonFix;

    std::optional<QDate> geburtsdatum;
    std::optional<QString> geschlecht;
    std::optional<QString> familienstand;
    // Stored free text is turned into its code (WizardResidenceCodes::fromStoredText).
    std::optional<QString> aufenthaltsstatus;
    std::optional<QString> mitgliedsart;
    // One of the wizard's five codes ("alg1" and "krankengeld" included).
    std::optional<QString> finanzielleSituation;
    std::optional<QString> zahlungsmethode;
    std::optional<int> zahlungstag;
    std::optional<QString> mitgliedschaftsbeginnOption;
    std::optional<QDate> mitgliedschaftsbeginnDatum;

    // Throws std::runtime_error when one of the thirteen free texts is neither text nor null
    // (a numeric "plz"): the forms would show something other than what is stored.
    static VerifizierungPersonalData read(const nlohmann::ordered_json &object);
};
