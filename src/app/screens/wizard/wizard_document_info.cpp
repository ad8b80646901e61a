#include "screens/wizard/wizard_document_info.h"

#include "services/core/app_settings.h"

std::optional<WizardDocumentInfo> WizardDocumentInfo::forStep(WizardStep step)
{
    const AppSettings &settings = AppSettings::instance();
    switch (step) {
    case WizardStep::stufe6:
        return WizardDocumentInfo{6, step, QStringLiteral("satzung_read"),
                                  QStringLiteral("Satzung"), settings.statutesUrl()};
    case WizardStep::stufe7:
        return WizardDocumentInfo{7, step, QStringLiteral("datenschutz_read"),
                                  QStringLiteral("Datenschutzerklärung"), settings.privacyUrl()};
    case WizardStep::stufe8:
        return WizardDocumentInfo{8, step, QStringLiteral("widerrufsbelehrung_read"),
                                  QStringLiteral("Widerrufsbelehrung"), settings.revocationUrl()};
    default:
        return std::nullopt;
    }
}
