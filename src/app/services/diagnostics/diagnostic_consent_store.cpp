#include "services/diagnostics/diagnostic_consent_store.h"

#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"

#include <optional>

namespace {

QCoro::Task<bool> consentStoreShouldAsk()
{
    auto preferences = PlatformRegistry::instance().get<PreferencesStore>();
    const std::optional<bool> asked =
        co_await preferences->getBool(PreferenceKeys::diagnosticAsked);
    co_return asked != true;
}

QCoro::Task<bool> consentStoreIsEnabled()
{
    auto preferences = PlatformRegistry::instance().get<PreferencesStore>();
    const std::optional<bool> enabled =
        co_await preferences->getBool(PreferenceKeys::diagnosticEnabled);
    co_return enabled.value_or(false);
}

QCoro::Task<> consentStoreWrite(bool enabled)
{
    auto preferences = PlatformRegistry::instance().get<PreferencesStore>();
    co_await preferences->setBool(PreferenceKeys::diagnosticAsked, true);
    co_await preferences->setBool(PreferenceKeys::diagnosticEnabled, enabled);
}

} // namespace

QCoro::Task<ServiceAnswer<bool>> DiagnosticConsentStore::shouldAsk()
{
    return serviceAnswerOf(consentStoreShouldAsk());
}

QCoro::Task<ServiceAnswer<bool>> DiagnosticConsentStore::isEnabled()
{
    return serviceAnswerOf(consentStoreIsEnabled());
}

QCoro::Task<ServiceAnswer<void>> DiagnosticConsentStore::store(bool enabled)
{
    return serviceAnswerOf(consentStoreWrite(enabled));
}
