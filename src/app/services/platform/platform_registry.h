#pragma once

#include "utils/exported.h"
#include "utils/traced_error.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

// Raised at the call site when the app asks for a facility that no host registered.
class FacilityMissingError : public std::runtime_error, public TracedError
{
public:
    explicit FacilityMissingError(const char *kind)
        : std::runtime_error(std::string("platform facility not registered: ") + kind)
    {}
};

// The app library reaches the operating system only through the facilities registered here:
// the host registers the Linux implementations, tests register fakes. One implementation per
// facility interface; registering again replaces the previous one and keeps its place in the
// order of registration.
class PlatformRegistry
{
public:
    KALVORO_EXPORT static PlatformRegistry &instance();

    template <typename Facility> void set(std::shared_ptr<Facility> implementation)
    {
        const std::type_index kind(typeid(Facility));
        if (m_facilities.find(kind) == m_facilities.end())
            m_order.emplace_back(kind, Facility::kindName);
        m_facilities[kind] = std::move(implementation);
    }

    // The registered implementation, or nullptr.
    template <typename Facility> std::shared_ptr<Facility> find() const
    {
        auto it = m_facilities.find(std::type_index(typeid(Facility)));
        if (it == m_facilities.end())
            return nullptr;
        return std::static_pointer_cast<Facility>(it->second);
    }

    // The registered implementation; throws FacilityMissingError when there is none.
    template <typename Facility> std::shared_ptr<Facility> get() const
    {
        auto facility = find<Facility>();
        if (!facility)
            throw FacilityMissingError(Facility::kindName);
        return facility;
    }

    template <typename Facility> void remove()
    {
        const std::type_index kind(typeid(Facility));
        m_facilities.erase(kind);
        std::erase_if(m_order, [&kind](const auto &entry) { return entry.first == kind; });
    }

    void clear()
    {
        m_facilities.clear();
        m_order.clear();
    }

    // The names of the registered kinds, in the order they were first registered.
    QStringList kinds() const;

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_facilities;
    std::vector<std::pair<std::type_index, const char *>> m_order;
};
