#include "support/fake_network_details_access.h"

#include "utils/swappable.h"

FakeNetworkDetailsAccess::FakeNetworkDetailsAccess()
{
    Swappable::putStandIn<NetworkDetailsAccess>(*this);
}

FakeNetworkDetailsAccess::~FakeNetworkDetailsAccess()
{
    Swappable::endStandIn<NetworkDetailsAccess>(*this);
}

QCoro::Task<bool> FakeNetworkDetailsAccess::hasSsidAccess()
{
    co_return bool(granted);
}

QCoro::Task<WifiDetails> FakeNetworkDetailsAccess::requestSsidAccess()
{
    ++requests;
    co_return WifiDetails(details);
}

QCoro::Task<WifiDetails> FakeNetworkDetailsAccess::collectIfGranted()
{
    co_return WifiDetails(details);
}
