#pragma once

#include <QString>

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

// Raised at the call site when the app asks for a facility that no host registered.
class FacilityMissingError : public std::runtime_error
{
public:
    explicit FacilityMissingError(const char *kind)
        : std::runtime_error(std::string("platform facility not registered: ") + kind)
    {}
};

// The app library reaches the operating system only through the facilities registered here:
// the host registers the Linux implementations, tests register fakes. One implementation per
// facility interface; registering again replaces the previous one.
class PlatformRegistry
{
public:
    static PlatformRegistry &instance();

    template <typename Facility> void set(std::shared_ptr<Facility> implementation)
    {
        m_facilities[std::type_index(typeid(Facility))] = std::move(implementation);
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
        m_facilities.erase(std::type_index(typeid(Facility)));
    }

    void clear() { m_facilities.clear(); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_facilities;
};
