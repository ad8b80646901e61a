#include "screens/wizard/wizard_document_accept_screen.h"

#include "l10n/app_localizations.h"

WizardDocumentAcceptScreen::WizardDocumentAcceptScreen(WizardDocumentInfo document,
                                                       bool alreadyAccepted, WizardData data,
                                                       Next onNext, Back onBack, QWidget *parent)
    : WizardStagePage(document.step, std::move(data), std::move(onNext), std::move(onBack), parent)
    , m_document(std::move(document))
    , m_alreadyAccepted(alreadyAccepted)
{
    setObjectName(QStringLiteral("WizardDocumentAcceptScreen"));
    retranslate();
}

QString WizardDocumentAcceptScreen::stageTitle(const AppLocalizations &) const
{
    return m_document.title;
}

QString WizardDocumentAcceptScreen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardDocumentPrompt(m_document.title);
}

WizardStagePage::Json WizardDocumentAcceptScreen::stageData() const
{
    Json saved = Json::object();
    for (const char *key : {"", "scrolled_to_end", "accepted_at_local"}) {
        const std::string name = *key ? std::string(key) : m_document.dataField.toStdString();
        if (const Json *value = data().value(name.c_str()))
            saved[name] = *value;
    }
    return saved;
}
