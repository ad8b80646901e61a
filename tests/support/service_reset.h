#pragma once

#include <gtest/gtest.h>

// Puts every process-wide service back to its first state: no member, no tokens, no device
// key, no running timers or streams, the production timing, the real clock (a test's
// ManualTimers stay installed until they go). Test programs
// run it after every test (ServiceResetListener), so no test inherits another's state;
// a fixture may also call it when it wants a clean start within one test.
void resetAllServices();

class ServiceResetListener : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { resetAllServices(); }
};
