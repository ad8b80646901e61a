#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Holds everything the process keeps beyond one page — the services, a test's stand-ins, the
// pinned clock — for one purpose: putting it all back to its first state, as tests do after
// each test (resetAll). A service enters when it is first made, naming the services it leans on
// (calls into); resetAll resets each entry before the ones it leans on (a member's session
// before the call engine it drives, the REST client before the logger it writes to), and among
// entries that do not lean on each other the later made first, as destructors run. The order is
// computed from the entries each time; nobody keeps a list of it.
class ServiceHolder
{
public:
    using Reset = std::function<void()>;

    // Enters `name` with its reset. Entering a name again replaces what it leans on and its
    // reset, and keeps its place. Answers true, so a singleton can enter once as it is made:
    //     static const bool held = ServiceHolder::enter(...);
    static bool enter(const QString &name, const QStringList &leansOn, Reset reset);
    // Resets every entry in the order above. A name leaned on that has no entry (a service
    // never made) has nothing to reset; entries made during the round wait for the next one.
    static void resetAll();

    // The order resetAll takes now.
    static QStringList resetOrder();
    // Names leaned on that have no entry: services not made yet, or a misspelt name.
    static QStringList missingNames();
    // Entries that lean on each other in a circle (resetAll then takes them later made first).
    static QStringList circularNames();
};
