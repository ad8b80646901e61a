#include "screens/wizard/wizard_stufe_1f_screen.h"

WizardStufe1fScreen::WizardStufe1fScreen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePlaceholder(WizardStep::stufe1f,
                             {QStringLiteral("telefon_mobil"), QStringLiteral("email")},
                             std::move(data), std::move(onNext), std::move(onBack), parent)
{
    setObjectName(QStringLiteral("WizardStufe1fScreen"));
    retranslate();
}
