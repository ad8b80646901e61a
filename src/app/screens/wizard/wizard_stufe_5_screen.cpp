#include "screens/wizard/wizard_stufe_5_screen.h"

WizardStufe5Screen::WizardStufe5Screen(WizardData data, bool beitragsfrei, Next onNext, Back onBack,
                                       QWidget *parent)
    : WizardStagePlaceholder(WizardStep::stufe5,
                             {QStringLiteral("mitgliedschaftsbeginn_option"),
                              QStringLiteral("mitgliedschaftsbeginn_datum")},
                             std::move(data), std::move(onNext), std::move(onBack), parent)
    , m_beitragsfrei(beitragsfrei)
{
    setObjectName(QStringLiteral("WizardStufe5Screen"));
    retranslate();
}
