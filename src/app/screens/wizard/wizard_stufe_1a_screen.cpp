#include "screens/wizard/wizard_stufe_1a_screen.h"

WizardStufe1aScreen::WizardStufe1aScreen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePlaceholder(
        WizardStep::stufe1a,
        {QStringLiteral("vorname"), QStringLiteral("nachname"), QStringLiteral("geburtsname")},
        std::move(data), std::move(onNext), std::move(onBack), parent)
{
    setObjectName(QStringLiteral("WizardStufe1aScreen"));
    retranslate();
}
