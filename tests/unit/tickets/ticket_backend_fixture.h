#pragma once

#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/tickets/ticket_service.h"
#include "support/backend_environment.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

// A signed-in member ("M12345", token "at-1", device key "dk-4711") whose ticket client talks
// to a fake backend over real TLS.
class TicketBackendFixture : public ::testing::Test
{
protected:
    static constexpr const char *listPath = "/api/tickets/list.php";
    static constexpr const char *commentsPath = "/api/tickets/comments/list.php";
    static constexpr const char *addPath = "/api/tickets/comments/add.php";
    static constexpr const char *uploadPath = "/api/tickets/upload.php";

    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        ApiService::resetForTests();
        runTask(ApiService::instance().saveTokens(QStringLiteral("at-1"), QStringLiteral("rt-1"),
                                                  QStringLiteral("M12345")));
        DeviceKeyService::resetForTests();
        DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("dk-4711"));
        TicketService::resetForTests();
        LoggerService::instance().resetForTests();
    }

    void TearDown() override
    {
        TicketService::resetForTests();
        DeviceKeyService::resetForTests();
        ApiService::resetForTests();
        LoggerService::instance().resetForTests();
        environment.reset();
    }

    static TicketService &service() { return TicketService::instance(); }

    QList<RecordedRequest> requestsTo(const char *path) const
    {
        return backend.requestsTo(QString::fromLatin1(path));
    }

    static QStringList logLines()
    {
        QStringList lines;
        for (const LogEntry &entry : LoggerService::instance().buffer())
            lines.append(entry.message);
        return lines;
    }

    FakeStorage storage;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
};
