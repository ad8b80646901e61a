#include "services/diagnostics/startup_diagnostics.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds)
{
    SUCCEED();
}
