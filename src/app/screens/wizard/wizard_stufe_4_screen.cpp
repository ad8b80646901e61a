#include "screens/wizard/wizard_stufe_4_screen.h"

WizardStufe4Screen::WizardStufe4Screen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePlaceholder(WizardStep::stufe4,
                             {QStringLiteral("zahlungsmethode"), QStringLiteral("zahlungstag")},
                             std::move(data), std::move(onNext), std::move(onBack), parent)
{
    setObjectName(QStringLiteral("WizardStufe4Screen"));
    retranslate();
}
