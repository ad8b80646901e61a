#pragma once

#include <memory>

class PlatformService;

// Static access to the one platform service, created on first use.
class PlatformFactory
{
public:
    static PlatformService &instance();

    // Drops the service so the next instance() creates a fresh one; for tests only.
    static void resetForTests();

private:
    static std::unique_ptr<PlatformService> createPlatformService();
    static std::unique_ptr<PlatformService> &holder();
};
