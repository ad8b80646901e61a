#include "screens/wizard/wizard_stufe_2_screen.h"

WizardStufe2Screen::WizardStufe2Screen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePlaceholder(WizardStep::stufe2, {QStringLiteral("mitgliedsart")}, std::move(data),
                             std::move(onNext), std::move(onBack), parent)
{
    setObjectName(QStringLiteral("WizardStufe2Screen"));
    retranslate();
}
