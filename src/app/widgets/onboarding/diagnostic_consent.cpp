#include "widgets/onboarding/diagnostic_consent.h"

#include "services/diagnostics/diagnostic_consent_store.h"
#include "services/diagnostics/diagnostic_service.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/coro/dialog_result.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/still_shown.h"
#include "widgets/onboarding/diagnostic_consent_dialog.h"

namespace {

// Without a readable answer the question is neither asked nor taken as given: a dialog whose
// answer cannot be stored would hold the welcome page for ever.
void consentCheckFailed(const ServiceFailure &failure)
{
    Console::line("Diagnostic", QStringLiteral("Consent check failed: ") + failure.text());
}

} // namespace

QCoro::Task<> checkAndShowDiagnosticConsent(QWidget *context)
{
    StillShown shown(context);
    const ServiceAnswer<bool> ask = co_await DiagnosticConsentStore::shouldAsk();
    if (!ask) {
        consentCheckFailed(ask.failure());
        co_return;
    }
    if (ask.value()) {
        Navigator *navigator = shown ? Navigator::of(context) : nullptr;
        if (!navigator)
            co_return; // the page went away: ask again next time
        auto *dialog = new DiagnosticConsentDialog();
        navigator->showDialog(dialog, DialogOptions{.dismissible = false});
        co_await dialogResult(dialog);
        co_return;
    }
    const ServiceAnswer<bool> enabled = co_await DiagnosticConsentStore::isEnabled();
    if (!enabled) {
        consentCheckFailed(enabled.failure());
        co_return;
    }
    if (enabled.value())
        detach(DiagnosticService::instance().start(), "Diagnostic");
}
