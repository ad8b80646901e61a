#include "support/member_session_fixture.h"

#include "services/api/api_service.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "support/run_task.h"
#include "support/service_reset.h"

void MemberSessionFixture::SetUp()
{
    ASSERT_TRUE(backend.start());
    environment.emplace(backend);
    // Fresh services, whose clients trust the backend's authority.
    resetAllServices();
    storage.keyStore->items.insert(SecureKeys::accessToken, accessToken);
    storage.keyStore->items.insert(SecureKeys::refreshToken, refreshToken);
    storage.keyStore->items.insert(SecureKeys::deviceKey, deviceKey);
    storage.keyStore->items.insert(SecureKeys::deviceId, deviceId);
    storage.keyStore->items.insert(SecureKeys::approvalMitgliedernummer, memberNumber);
    runTask(LoggerService::instance().init());
    // As a validated start leaves it, without asking the server.
    DeviceKeyService::instance().setDeviceKeyForTests(deviceKey);
    runTask(ApiService::instance().loadTokens());
}

void MemberSessionFixture::TearDown()
{
    spinFor(std::chrono::milliseconds(50));
    resetAllServices();
    environment.reset();
}
