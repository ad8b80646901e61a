#include "screens/wizard/wizard_stage_placeholder.h"

#include "l10n/app_localizations.h"

WizardStagePlaceholder::WizardStagePlaceholder(WizardStep step, QStringList keys, WizardData data,
                                               Next onNext, Back onBack, QWidget *parent)
    : WizardStagePage(step, std::move(data), std::move(onNext), std::move(onBack), parent)
    , m_keys(std::move(keys))
{}

QString WizardStagePlaceholder::stageTitle(const AppLocalizations &texts) const
{
    switch (step()) {
    case WizardStep::stufe1a:
        return texts.wizardStufe1aTitle();
    case WizardStep::stufe1b:
        return texts.wizardStufe1bTitle();
    case WizardStep::stufe1b1:
        return texts.wizardStufe1b1Title();
    case WizardStep::stufe1c:
        return texts.wizardStufe1cTitle();
    case WizardStep::stufe1d:
        return texts.wizardStufe1dTitle();
    case WizardStep::stufe1e:
        return texts.wizardStufe1eTitle();
    case WizardStep::stufe1f:
        return texts.wizardStufe1fTitle();
    case WizardStep::stufe2:
        return texts.wizardStufe2Title();
    case WizardStep::stufe3:
    case WizardStep::stufe3Upload:
        return texts.wizardStufe3Title();
    case WizardStep::stufe4:
        return texts.wizardStufe4Title();
    case WizardStep::stufe5:
        return texts.wizardStufe5Title();
    default:
        return QString();
    }
}

QString WizardStagePlaceholder::stagePrompt(const AppLocalizations &texts) const
{
    switch (step()) {
    case WizardStep::stufe1a:
        return texts.wizardStufe1aPrompt();
    case WizardStep::stufe1b:
        return texts.wizardStufe1bPrompt();
    case WizardStep::stufe1b1:
        return texts.wizardStufe1b1Prompt();
    case WizardStep::stufe1c:
        return texts.wizardStufe1cPrompt();
    case WizardStep::stufe1d:
        return texts.wizardStufe1dPrompt();
    case WizardStep::stufe1e:
        return texts.wizardStufe1ePrompt();
    case WizardStep::stufe1f:
        return texts.wizardStufe1fPrompt();
    case WizardStep::stufe2:
        return texts.wizardStufe2Prompt();
    case WizardStep::stufe3:
    case WizardStep::stufe3Upload:
        return texts.wizardStufe3Prompt();
    case WizardStep::stufe4:
        return texts.wizardStufe4Prompt();
    case WizardStep::stufe5:
        return texts.wizardStufe5Prompt();
    default:
        return QString();
    }
}

WizardStagePage::Json WizardStagePlaceholder::stageData() const
{
    Json saved = Json::object();
    for (const QString &key : m_keys) {
        const std::string name = key.toStdString();
        if (const Json *value = data().value(name.c_str()))
            saved[name] = *value;
    }
    return saved;
}
