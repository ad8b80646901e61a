#pragma once

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>

// The one seam shape of the app: a client that tests must be able to replace is an abstract
// class with one real implementation, and its fakes live in tests/support/. The client's
// instance() answers the stand-in put in place (by a test or the gallery), else the real one.
// A real implementation the caller's layer cannot know (a page the kit opens, the REST client
// the logger pushes through) is installed by whoever knows it (the app's wiring, the REST
// client); the others are made by the client's own file.
//
// A stand-in stays until it ends its turn (a fake does so when it goes); an absence stays until
// endAbsence() or until the service holder resets the services after the test.
class Swappable
{
public:
    // The stand-in in place of Client, or nullptr.
    template <typename Client> static Client *standIn()
    {
        return static_cast<Client *>(standInOf(typeid(Client)));
    }
    // The stand-in, else the installed real implementation, else nullptr (the app's wiring did
    // not run: a tool that shows a page on its own).
    template <typename Client> static Client *find()
    {
        if (hasStandIn(typeid(Client)))
            return standIn<Client>();
        return static_cast<Client *>(realOf(typeid(Client)));
    }
    // As find(), but throws std::logic_error when there is neither.
    template <typename Client> static Client &get()
    {
        if (Client *client = find<Client>())
            return *client;
        throw std::logic_error(std::string("no implementation installed: ")
                               + typeid(Client).name());
    }

    // Installs the real implementation; installing again replaces it.
    template <typename Client> static void install(std::shared_ptr<Client> real)
    {
        Client *raw = real.get();
        installReal(typeid(Client), std::shared_ptr<void>(std::move(real), raw));
    }
    // Puts `fake` in the place of Client; the caller keeps it alive while it stands in.
    template <typename Client> static void putStandIn(Client &fake)
    {
        putStandIn(typeid(Client), &fake);
    }
    // Ends `fake`'s turn, if it is still the one in place.
    template <typename Client> static void endStandIn(Client &fake)
    {
        endStandIn(typeid(Client), &fake);
    }
    // Takes Client away until endAbsence() or the holder's reset: find() answers nullptr, as
    // before anything was installed (tests of that case). instance() of a client that makes
    // its own real one goes on answering that.
    template <typename Client> static void putAbsence() { putStandIn(typeid(Client), nullptr); }
    template <typename Client> static void endAbsence() { endStandIn(typeid(Client), nullptr); }

private:
    static bool hasStandIn(std::type_index kind);
    static void *standInOf(std::type_index kind);
    static void *realOf(std::type_index kind);
    static void installReal(std::type_index kind, std::shared_ptr<void> real);
    static void putStandIn(std::type_index kind, void *fake);
    static void endStandIn(std::type_index kind, void *fake);
};
