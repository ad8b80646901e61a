#pragma once

#include "screens/wizard/wizard_document_info.h"
#include "screens/wizard/wizard_stage_page.h"

#include <QCoroTask>

class QCheckBox;
class QLabel;
class QPushButton;
class RoundedPanel;

// Stages 6 to 8 of the membership application: the acceptance of one of the association's
// documents. The applicant opens the document in the system's browser, then ticks that it was
// read and agreed to; the page saves the acceptance with its local time.
//
// The tick reacts only once the browser opened the document, or once a failed opening put the
// address on the clipboard (the applicant goes on in a browser of their own; the save then
// says the document was not seen opened).
class WizardDocumentAcceptScreen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardDocumentAcceptScreen(WizardDocumentInfo document, bool alreadyAccepted, WizardData data,
                               Next onNext, Back onBack, QWidget *parent = nullptr);

    const WizardDocumentInfo &document() const { return m_document; }
    bool isAlreadyAccepted() const { return m_alreadyAccepted; }
    bool isOpened() const { return m_opened; }
    bool isAccepted() const { return m_accepted; }
    // Whether the tick reacts.
    bool isConfirmUnlocked() const { return m_opened || m_scrolledToEnd || m_linkCopied; }

    // The open button: the document in the system's browser (started, not awaited).
    void openExternal();

    // Parts, for tests and the gallery.
    QPushButton *openButton() const { return m_openButton; }
    QLabel *statusLabel() const { return m_statusText; }
    QCheckBox *confirmBox() const { return m_confirm; }

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    bool canSubmit() const override { return m_accepted; }
    WizardStageAnswers stageData() const override;
    void retranslateStage(const AppLocalizations &texts) override;

private:
    QCoro::Task<> runOpenExternal();
    void setAccepted(bool accepted);
    void refreshState();

    WizardDocumentInfo m_document;
    bool m_alreadyAccepted;
    bool m_opened = false;
    bool m_scrolledToEnd = false;
    bool m_accepted = false;
    bool m_linkCopied = false;

    QLabel *m_cardTitle = nullptr;
    QLabel *m_cardHint = nullptr;
    QPushButton *m_openButton = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusText = nullptr;
    RoundedPanel *m_confirmRow = nullptr;
    QCheckBox *m_confirm = nullptr;
    QLabel *m_confirmText = nullptr;
};
