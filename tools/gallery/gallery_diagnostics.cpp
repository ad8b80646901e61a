// The diagnostics consent dialog, folded and with its transparency section open.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/onboarding/welcome_screen.h"
#include "widgets/onboarding/diagnostic_consent_dialog.h"

#include <QPushButton>

GALLERY_ENTRY(dialogDiagnosticConsent, "dialog_diagnostic_consent")
{
    scene.push(new WelcomeScreen());
    scene.showDialog(new DiagnosticConsentDialog(), DialogOptions{.dismissible = false});
}

GALLERY_ENTRY(dialogDiagnosticConsentDetails, "dialog_diagnostic_consent_details")
{
    scene.push(new WelcomeScreen());
    auto *dialog = new DiagnosticConsentDialog();
    scene.showDialog(dialog, DialogOptions{.dismissible = false});
    dialog->tellMoreOption()->click();
}
