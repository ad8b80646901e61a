#include "screens/wizard/wizard_final_screen.h"

#include "l10n/app_localizations.h"

WizardFinalScreen::WizardFinalScreen(WizardFinalizeResult result, QWidget *parent)
    : PlaceholderPage(parent)
    , m_result(std::move(result))
{
    setObjectName(QStringLiteral("WizardFinalScreen"));
    retranslate();
}

void WizardFinalScreen::retranslate()
{
    PlaceholderPage::retranslate();
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    setTitle(texts->wizardFinalStatusTitle());
    setLines({texts->wizardFinalMitgliedernummerLabel(), m_result.mitgliedernummer});
}
