#pragma once

#include "services/net/service_answer.h"
#include "services/records/verwarnung.h"

#include <QList>

#include <nlohmann/json.hpp>

// The warnings list answer: the warnings in the server's order and the counts the server
// sends with them (shown as they are, never recounted from the list).
struct VerwarnungenList
{
    QList<Verwarnung> warnings;
    qint64 total = 0;
    qint64 ermahnung = 0;
    qint64 abmahnung = 0;
    qint64 letzteAbmahnung = 0;

    // "warnings" and "stats" come under "data" or at the top level. Throws on an answer of
    // the wrong shape (see RecordsJson).
    static ServiceAnswer<VerwarnungenList> read(const nlohmann::ordered_json &answer);
};
