#include "main.h"
#include "services/core/language_service.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

// The first two start-up steps bring up the saved language and the logger's device id, which
// later steps and the start-up report read.
TEST(StartupStorageSteps, LanguageAndLoggerComeUpFromTheStores)
{
    FakeStorage storage;
    LanguageService::instance().resetForTests();
    LoggerService::instance().resetForTests();
    storage.preferences->values.insert(PreferenceKeys::appLocale, QStringLiteral("ro"));
    storage.keyStore->items.insert(SecureKeys::deviceId, QStringLiteral("MAC_42"));

    const auto steps = kalvoro::defaultStartupSteps();
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[0].label, QStringLiteral("LanguageService.load"));
    EXPECT_EQ(steps[1].label, QStringLiteral("LoggerService.init"));
    runTask(steps[0].run());
    runTask(steps[1].run());

    EXPECT_EQ(LanguageService::instance().currentCode(), QStringLiteral("ro"));
    EXPECT_EQ(LoggerService::instance().deviceId(),
              std::optional<QString>(QStringLiteral("MAC_42")));
    LanguageService::instance().resetForTests();
    LoggerService::instance().resetForTests();
}
