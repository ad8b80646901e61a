#pragma once

#include "services/net/service_answer.h"
#include "services/records/dokument_download.h"
#include "services/records/dokumente_list.h"
#include "services/records/mitglied_profile.h"
#include "services/records/verwarnungen_list.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The member's own records for the profile dialog's tabs: documents, warnings and the
// membership facts, read from the REST client's answers into their value types. Each
// operation answers its record or the failure: a refusal with the server's "message", a
// network failure, an open breaker, an undecodable body or an answer of the wrong shape. The
// answers come from RecordsApi (a test or the gallery puts canned ones in place).
class RecordsService
{
public:
    static RecordsService &instance();

    QCoro::Task<ServiceAnswer<DokumenteList>> loadDokumente();
    // `originalFilename` is the download's fallback name.
    QCoro::Task<ServiceAnswer<DokumentDownload>>
    downloadDokument(qint64 id, std::optional<QString> originalFilename);
    // Saves a downloaded file in the download folder under a safe, new name; answers the path.
    static ServiceAnswer<QString> saveDownload(const DokumentDownload &download);
    QCoro::Task<ServiceAnswer<VerwarnungenList>> loadVerwarnungen();
    QCoro::Task<ServiceAnswer<MitgliedProfile>> loadProfile(QString mitgliedernummer);

private:
    RecordsService() = default;
};
