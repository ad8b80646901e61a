#include "screens/wizard/wizard_stufe_1c_screen.h"

WizardStufe1cScreen::WizardStufe1cScreen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePlaceholder(WizardStep::stufe1c,
                             {QStringLiteral("geschlecht"), QStringLiteral("familienstand")},
                             std::move(data), std::move(onNext), std::move(onBack), parent)
{
    setObjectName(QStringLiteral("WizardStufe1cScreen"));
    retranslate();
}
