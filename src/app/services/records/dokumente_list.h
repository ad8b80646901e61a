#pragma once

#include "services/net/service_answer.h"
#include "services/records/dokument.h"

#include <QList>

#include <nlohmann/json.hpp>

// The documents list answer: the documents in the server's order and the total the server
// counts (which the heading shows; it is not recounted from the list).
struct DokumenteList
{
    QList<Dokument> dokumente;
    qint64 total = 0;

    // "dokumente" and "stats" come under "data" or at the top level. Throws on an answer of
    // the wrong shape (see RecordsJson).
    static ServiceAnswer<DokumenteList> read(const nlohmann::ordered_json &answer);
};
