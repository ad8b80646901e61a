#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// One formal warning the association issued to the member.
struct Verwarnung
{
    // The grade: "ermahnung", "abmahnung", "letzte_abmahnung", or any other code as it came;
    // empty when absent.
    QString typ;
    // As the server wrote it ("datum").
    QString datum;
    // The reason; empty when absent.
    QString grund;
    // Shown when not empty.
    QString beschreibung;
    QString createdByName;

    static Verwarnung read(const nlohmann::ordered_json &entry);
};
