#include "screens/wizard/wizard_stufe_1b1_screen.h"

WizardStufe1b1Screen::WizardStufe1b1Screen(WizardData data, Next onNext, Back onBack,
                                           QWidget *parent)
    : WizardStagePlaceholder(
        WizardStep::stufe1b1,
        {QStringLiteral("parent_hint_vorname"), QStringLiteral("parent_hint_nachname"),
         QStringLiteral("parent_hint_telefon"), QStringLiteral("parent_hint_relation")},
        std::move(data), std::move(onNext), std::move(onBack), parent)
{
    setObjectName(QStringLiteral("WizardStufe1b1Screen"));
    retranslate();
}
