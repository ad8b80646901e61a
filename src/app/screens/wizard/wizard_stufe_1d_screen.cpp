#include "screens/wizard/wizard_stufe_1d_screen.h"

WizardStufe1dScreen::WizardStufe1dScreen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePlaceholder(WizardStep::stufe1d,
                             {QStringLiteral("staatsangehoerigkeit"),
                              QStringLiteral("aufenthaltsstatus"), QStringLiteral("muttersprache")},
                             std::move(data), std::move(onNext), std::move(onBack), parent)
{
    setObjectName(QStringLiteral("WizardStufe1dScreen"));
    retranslate();
}
