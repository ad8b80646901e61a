#include "support/service_reset.h"

#include "utils/service_holder.h"

void resetAllServices()
{
    // Every service, stand-in and pinned clock entered the holder when it was first made or
    // set; the holder takes each before the ones it leans on. ManualTimers put the Qt timers
    // back themselves.
    ServiceHolder::resetAll();
}
