#pragma once

#include "screens/wizard/wizard_stage_page.h"

#include <QStringList>

// A stand-in for a stage page that is not built yet: the step shell with the stage's title and
// sentence and no fields. "Weiter" saves again what the stage had saved (its own keys as they
// were loaded), so an application can be walked through. The real stage pages take the place
// of its subclasses.
class WizardStagePlaceholder : public WizardStagePage
{
    Q_OBJECT
public:
    WizardStagePlaceholder(WizardStep step, QStringList keys, WizardData data, Next onNext,
                           Back onBack, QWidget *parent = nullptr);

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    Json stageData() const override;

private:
    QStringList m_keys;
};
