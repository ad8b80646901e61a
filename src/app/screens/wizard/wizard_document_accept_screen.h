#pragma once

#include "screens/wizard/wizard_document_info.h"
#include "screens/wizard/wizard_stage_page.h"

// Stages 6 to 8 of the membership application: the acceptance of one of the association's
// documents. A stand-in until the stages are built: it offers "Weiter" only for a document
// whose acceptance was already saved, and then saves that acceptance again as it was loaded;
// it never accepts a document on the applicant's behalf.
class WizardDocumentAcceptScreen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardDocumentAcceptScreen(WizardDocumentInfo document, bool alreadyAccepted, WizardData data,
                               Next onNext, Back onBack, QWidget *parent = nullptr);

    const WizardDocumentInfo &document() const { return m_document; }
    bool isAlreadyAccepted() const { return m_alreadyAccepted; }

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    bool canSubmit() const override { return m_alreadyAccepted; }
    Json stageData() const override;

private:
    WizardDocumentInfo m_document;
    bool m_alreadyAccepted;
};
