#include "utils/service_holder.h"

#include <QSet>

#include <vector>

namespace {

struct HeldEntry
{
    QString name;
    QStringList leansOn;
    ServiceHolder::Reset reset;
};

std::vector<HeldEntry> &heldEntries()
{
    static std::vector<HeldEntry> entries;
    return entries;
}

struct HeldOrder
{
    std::vector<const HeldEntry *> order;
    QStringList circular;
};

// Dependents first: an entry is taken once no remaining entry leans on it; of those, the one
// made last. What is left when none qualifies leans on each other in a circle.
HeldOrder heldOrder()
{
    const std::vector<HeldEntry> &entries = heldEntries();
    std::vector<const HeldEntry *> remaining;
    for (const HeldEntry &entry : entries)
        remaining.push_back(&entry);
    HeldOrder result;
    while (!remaining.empty()) {
        QSet<QString> leanedOn;
        for (const HeldEntry *entry : remaining) {
            for (const QString &name : entry->leansOn) {
                if (name != entry->name)
                    leanedOn.insert(name);
            }
        }
        auto next = remaining.end();
        for (auto it = remaining.end(); it != remaining.begin();) {
            --it;
            if (!leanedOn.contains((*it)->name)) {
                next = it;
                break;
            }
        }
        if (next == remaining.end()) {
            for (auto it = remaining.rbegin(); it != remaining.rend(); ++it)
                result.circular << (*it)->name;
            result.order.insert(result.order.end(), remaining.rbegin(), remaining.rend());
            break;
        }
        result.order.push_back(*next);
        remaining.erase(next);
    }
    return result;
}

} // namespace

bool ServiceHolder::enter(const QString &name, const QStringList &leansOn, Reset reset)
{
    std::vector<HeldEntry> &entries = heldEntries();
    for (HeldEntry &entry : entries) {
        if (entry.name == name) {
            entry.leansOn = leansOn;
            entry.reset = std::move(reset);
            return true;
        }
    }
    entries.push_back(HeldEntry{name, leansOn, std::move(reset)});
    return true;
}

void ServiceHolder::resetAll()
{
    // Copies: a reset may make a service that enters meanwhile.
    std::vector<Reset> resets;
    for (const HeldEntry *entry : heldOrder().order)
        resets.push_back(entry->reset);
    for (const Reset &reset : resets) {
        if (reset)
            reset();
    }
}

QStringList ServiceHolder::resetOrder()
{
    QStringList names;
    for (const HeldEntry *entry : heldOrder().order)
        names << entry->name;
    return names;
}

QStringList ServiceHolder::missingNames()
{
    QSet<QString> known;
    for (const HeldEntry &entry : heldEntries())
        known.insert(entry.name);
    QStringList missing;
    for (const HeldEntry &entry : heldEntries()) {
        for (const QString &name : entry.leansOn) {
            if (!known.contains(name) && !missing.contains(name))
                missing << name;
        }
    }
    return missing;
}

QStringList ServiceHolder::circularNames()
{
    return heldOrder().circular;
}
