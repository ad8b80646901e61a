#include "widgets/onboarding/diagnostic_consent.h"

#include "services/core/storage_keys.h"
#include "services/diagnostics/diagnostic_service.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/coro/dialog_result.h"
#include "utils/exception_text.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/still_shown.h"
#include "widgets/onboarding/diagnostic_consent_dialog.h"

QCoro::Task<bool> shouldShowDiagnosticConsent()
{
    auto preferences = PlatformRegistry::instance().get<PreferencesStore>();
    const std::optional<bool> asked =
        co_await preferences->getBool(PreferenceKeys::diagnosticAsked);
    co_return asked != true;
}

QCoro::Task<bool> isDiagnosticEnabled()
{
    auto preferences = PlatformRegistry::instance().get<PreferencesStore>();
    const std::optional<bool> enabled =
        co_await preferences->getBool(PreferenceKeys::diagnosticEnabled);
    co_return enabled.value_or(false);
}

QCoro::Task<> checkAndShowDiagnosticConsent(QWidget *context)
{
    StillShown shown(context);
    try {
        const bool ask = co_await shouldShowDiagnosticConsent();
        if (ask) {
            Navigator *navigator = shown ? Navigator::of(context) : nullptr;
            if (!navigator)
                co_return; // the page went away: ask again next time
            auto *dialog = new DiagnosticConsentDialog();
            navigator->showDialog(dialog, DialogOptions{.dismissible = false});
            co_await dialogResult(dialog);
            co_return;
        }
        const bool enabled = co_await isDiagnosticEnabled();
        if (enabled)
            detach(DiagnosticService::instance().start(), "Diagnostic");
    } catch (...) {
        // Without a readable answer the question is neither asked nor taken as given: a dialog
        // whose answer cannot be stored would hold the welcome page for ever.
        Console::line("Diagnostic", QStringLiteral("Consent check failed: ")
                                        + exceptionText(std::current_exception()));
    }
}
