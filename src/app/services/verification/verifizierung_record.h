#pragma once

#include "services/net/service_answer.h"
#include "services/verification/document_acceptances.h"
#include "services/verification/verifizierung_personal_data.h"
#include "services/verification/verifizierung_stufe.h"

#include <QList>

#include <nlohmann/json.hpp>

// The verification record: the stages' reviews in the server's order, the member's stored
// data and the registration's acceptances.
struct VerifizierungRecord
{
    QList<VerifizierungStufe> stufen;
    VerifizierungPersonalData personalData;
    DocumentAcceptances documentAcceptances;

    // Accepted only with "success" the JSON value true; the three keys come under "data" or
    // at the top level. Throws std::runtime_error on an answer of the wrong shape.
    static ServiceAnswer<VerifizierungRecord> read(const nlohmann::ordered_json &answer);
};
