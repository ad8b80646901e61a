#include "screens/wizard/wizard_screen.h"

#include "l10n/app_localizations.h"

WizardScreen::WizardScreen(QWidget *parent)
    : PlaceholderPage(parent)
{
    setObjectName(QStringLiteral("WizardScreen"));
    retranslate();
}

void WizardScreen::retranslate()
{
    PlaceholderPage::retranslate();
    if (const AppLocalizations *texts = AppLocalizations::of(this))
        setTitle(texts->tovikWelcomeBecomeMember());
}
