#include "screens/wizard/wizard_stufe_3_screen.h"

WizardStufe3Screen::WizardStufe3Screen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePlaceholder(WizardStep::stufe3, {QStringLiteral("finanzielle_situation")},
                             std::move(data), std::move(onNext), std::move(onBack), parent)
{
    setObjectName(QStringLiteral("WizardStufe3Screen"));
    retranslate();
}
