#include "support/fake_connectivity.h"

#include <QCoroTimer>

#include <stdexcept>

QCoro::Task<QList<ConnectivityKind>> FakeConnectivity::checkConnectivity()
{
    ++checks;
    const QList<ConnectivityKind> answer = current;
    const bool failing = fail;
    if (delay)
        co_await QCoro::sleepFor(*delay);
    if (failing)
        throw std::runtime_error("connectivity check failed");
    co_return answer;
}
