#include "screens/wizard/wizard_stufe_1e_screen.h"

WizardStufe1eScreen::WizardStufe1eScreen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePlaceholder(WizardStep::stufe1e,
                             {QStringLiteral("strasse"), QStringLiteral("hausnummer"),
                              QStringLiteral("plz"), QStringLiteral("ort"), QStringLiteral("land")},
                             std::move(data), std::move(onNext), std::move(onBack), parent)
{
    setObjectName(QStringLiteral("WizardStufe1eScreen"));
    retranslate();
}
