#include "support/fake_records_api.h"

#include "support/canned_answer.h"
#include "utils/swappable.h"

FakeRecordsApi::FakeRecordsApi()
{
    Swappable::putStandIn<RecordsApi>(*this);
}

FakeRecordsApi::~FakeRecordsApi()
{
    Swappable::endStandIn<RecordsApi>(*this);
}

QCoro::Task<RecordsApi::Json> FakeRecordsApi::getMyDokumente()
{
    calls.append(QStringLiteral("getMyDokumente"));
    return cannedAnswer(dokumente);
}

QCoro::Task<RecordsApi::Json> FakeRecordsApi::downloadMyDokument(qint64 id)
{
    calls.append(QStringLiteral("downloadMyDokument ") + QString::number(id));
    return cannedAnswer(download);
}

QCoro::Task<RecordsApi::Json> FakeRecordsApi::getMyVerwarnungen()
{
    calls.append(QStringLiteral("getMyVerwarnungen"));
    return cannedAnswer(verwarnungen);
}

QCoro::Task<RecordsApi::Json> FakeRecordsApi::getProfile(QString mitgliedernummer)
{
    calls.append(QStringLiteral("getProfile ") + mitgliedernummer);
    return cannedAnswer(profile);
}
