#include "support/service_reset.h"

#include "app/member_session_root.h"
#include "services/api/api_service.h"
#include "services/appointments/termin_service.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/anonymous_chat_service.h"
#include "services/chat/chat_service.h"
#include "services/core/device_key_service.h"
#include "services/core/language_service.h"
#include "services/core/logger_service.h"
#include "services/diagnostics/diagnostic_service.h"
#include "services/diagnostics/security_event_reporter.h"
#include "services/diagnostics/startup_diagnostics.h"
#include "services/net/http_request.h"
#include "services/net/network_resilience.h"
#include "services/platform/app_lifecycle.h"
#include "services/records/records_service.h"
#include "services/session/heartbeat_service.h"
#include "services/session/network_info_service.h"
#include "services/session/notification_service.h"
#include "services/session/ntfy_service.h"
#include "services/session/platform_factory.h"
#include "services/session/ticket_notification_service.h"
#include "services/tickets/ticket_service.h"
#include "services/updates/update_service.h"
#include "services/verification/verification_service.h"
#include "services/wizard/wizard_service.h"
#include "utils/clock.h"

void resetAllServices()
{
    // The logger first: the REST client hands it its push again when it is reset. Then those
    // that run timers or requests, then the ones they lean on.
    LoggerService::instance().resetForTests();
    // A member's session a test left behind goes first: it drives the call engine and listens
    // to the chat.
    MemberSessionRoot::instance().dropForTests();
    VoiceCallService::resetForTests();
    ChatService::resetForTests();
    HeartbeatService::resetForTests();
    TicketNotificationService::resetForTests();
    NtfyService::resetForTests();
    DiagnosticService::resetForTests();
    SecurityEventReporter::resetForTests();
    NetworkInfoService::resetForTests();
    NotificationService::resetForTests();
    UpdateService::resetForTests();
    WizardService::resetForTests();
    TicketService::resetForTests();
    TerminService::resetForTests();
    RecordsService::resetForTests();
    VerificationService::resetForTests();
    AnonymousChatService::resetForTests();
    PlatformFactory::resetForTests();
    AppLifecycle::resetForTests();
    ApiService::resetForTests();
    DeviceKeyService::resetForTests();
    NetworkResilience::resetForTests();
    LanguageService::instance().resetForTests();
    StartupDiagnostics::resetForTests();
    HttpRequest::setStallLimitForTests(std::nullopt);
    // ManualTimers put the Qt timers back themselves; a pinned clock is let go here.
    Clock::reset();
}
