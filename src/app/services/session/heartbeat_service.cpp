#include "services/session/heartbeat_service.h"

#include "services/api/api_service.h"
#include "services/core/logger_service.h"
#include "services/net/api_result.h"
#include "services/session/network_info_service.h"
#include "utils/app_timer.h"
#include "utils/coro/detach.h"
#include "utils/coro/wait_at_most.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"

#include <functional>
#include <stdexcept>

namespace {
const QString heartbeatTag = QStringLiteral("HEARTBEAT");
} // namespace

HeartbeatService &HeartbeatService::instance(ApiService &api)
{
    // Never destroyed: its timer must not outlive the event loop at exit.
    static HeartbeatService *service = new HeartbeatService;
    static const bool held =
        ServiceHolder::enter(QStringLiteral("HeartbeatService"),
                             {QStringLiteral("LoggerService"), QStringLiteral("NetworkInfoService"),
                              QStringLiteral("ApiService")},
                             &HeartbeatService::resetForTests);
    Q_UNUSED(held);
    service->m_api = &api;
    return *service;
}

HeartbeatService::HeartbeatService() = default;

void HeartbeatService::resetForTests()
{
    HeartbeatService &service = instance(ApiService::instance());
    delete service.m_timer;
    service.m_timer = nullptr;
    service.m_running = false;
    service.m_sending = false;
    service.m_mitgliedernummer.reset();
}

void HeartbeatService::start(const QString &mitgliedernummer)
{
    LoggerService::instance().info(QStringLiteral("Heartbeat: Starting for ") + mitgliedernummer,
                                   heartbeatTag);
    m_mitgliedernummer = mitgliedernummer;
    m_running = true;
    delete m_timer;
    m_timer = AppTimer::create(nullptr);
    QObject::connect(m_timer, &AppTimer::timeout, m_timer,
                     [this] { detach(sendHeartbeat(), "HEARTBEAT"); });
    m_timer->start(interval);
    detach(sendHeartbeat(), "HEARTBEAT");
}

void HeartbeatService::stop()
{
    LoggerService::instance().info(QStringLiteral("Heartbeat: Stopping"), heartbeatTag);
    delete m_timer;
    m_timer = nullptr;
    m_running = false;
    m_mitgliedernummer.reset();
}

QCoro::Task<> HeartbeatService::sendHeartbeat()
{
    // A tick that comes while the previous heartbeat still waits is dropped, not queued.
    if (!m_running || !m_mitgliedernummer || !m_api || m_sending)
        co_return;
    m_sending = true;
    const QString mitgliedernummer = *m_mitgliedernummer;
    ApiService *api = m_api;
    LoggerService &log = LoggerService::instance();
    try {
        const nlohmann::ordered_json info =
            co_await NetworkInfoService::instance().getNetworkInfo();
        const QString connectionType = ApiResult::textOr(info, "connection_type");
        const int latency = int(ApiResult::integer(info, "latency_ms").value_or(-1));
        const QString quality = ApiResult::textOr(info, "quality");

        std::function<QCoro::Task<ApiService::Map>()> send = [=]() {
            return api->sendHeartbeat(mitgliedernummer, connectionType, latency, quality);
        };
        // A late answer is dropped: the heartbeat was already reported as failed.
        const WaitOutcome<ApiService::Map> outcome =
            co_await waitAtMost<ApiService::Map>(send, answerLimit);
        if (outcome.status == WaitStatus::Failed)
            std::rethrow_exception(outcome.error);
        if (outcome.status == WaitStatus::TimedOut) {
            throw std::runtime_error(QStringLiteral("timed out, no answer within %1 ms")
                                         .arg(answerLimit.count())
                                         .toStdString());
        }
        const ApiService::Map &answer = *outcome.value;
        if (ApiResult::isSuccess(answer)) {
            log.debug(QStringLiteral("Heartbeat: OK [%1 %2ms %3]")
                          .arg(connectionType)
                          .arg(latency)
                          .arg(quality),
                      heartbeatTag);
        } else {
            log.warning(QStringLiteral("Heartbeat: Failed - ") + ApiResult::message(answer),
                        heartbeatTag);
        }
    } catch (...) {
        // An error entry: the logger uploads it at once.
        log.error(QStringLiteral("Heartbeat: Error sending - ")
                      + exceptionText(std::current_exception()),
                  heartbeatTag);
    }
    m_sending = false;
}
