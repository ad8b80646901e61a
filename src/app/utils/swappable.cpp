#include "utils/swappable.h"

#include "utils/service_holder.h"

#include <unordered_map>

namespace {

struct SwappableClients
{
    std::unordered_map<std::type_index, std::shared_ptr<void>> real;
    std::unordered_map<std::type_index, void *> standIns;
};

SwappableClients &swappableClients()
{
    static SwappableClients clients;
    return clients;
}

} // namespace

bool Swappable::hasStandIn(std::type_index kind)
{
    return swappableClients().standIns.count(kind) > 0;
}

void *Swappable::standInOf(std::type_index kind)
{
    const auto &standIns = swappableClients().standIns;
    const auto found = standIns.find(kind);
    return found == standIns.end() ? nullptr : found->second;
}

void *Swappable::realOf(std::type_index kind)
{
    const auto &real = swappableClients().real;
    const auto found = real.find(kind);
    return found == real.end() ? nullptr : found->second.get();
}

void Swappable::installReal(std::type_index kind, std::shared_ptr<void> real)
{
    swappableClients().real[kind] = std::move(real);
}

void Swappable::putStandIn(std::type_index kind, void *fake)
{
    swappableClients().standIns[kind] = fake;
    // A fake ends its own turn when it goes (a fixture's fake may be made before the fixture
    // resets the services); an absence has no owner, so the reset ends it. The real
    // implementations stay: they are wiring, not state.
    ServiceHolder::enter(QStringLiteral("Swappable absences"), {}, [] {
        auto &standIns = swappableClients().standIns;
        for (auto it = standIns.begin(); it != standIns.end();) {
            if (it->second == nullptr)
                it = standIns.erase(it);
            else
                ++it;
        }
    });
}

void Swappable::endStandIn(std::type_index kind, void *fake)
{
    auto &standIns = swappableClients().standIns;
    const auto found = standIns.find(kind);
    if (found != standIns.end() && found->second == fake)
        standIns.erase(found);
}
