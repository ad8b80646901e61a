#include "support/fake_log_push.h"

#include "utils/swappable.h"

#include <stdexcept>

FakeLogPush::FakeLogPush()
{
    Swappable::putStandIn<LogPush>(*this);
}

FakeLogPush::~FakeLogPush()
{
    Swappable::endStandIn<LogPush>(*this);
}

QCoro::Task<FakeLogPush::Json> FakeLogPush::pushLogs(QString deviceId, Json logs,
                                                     QString machineName, QString mitgliedernummer,
                                                     QString platform)
{
    pushes.append({deviceId, logs, machineName, mitgliedernummer, platform});
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    // A copy: QCoro moves from an lvalue that is co_returned.
    Json copy = answer;
    co_return copy;
}
