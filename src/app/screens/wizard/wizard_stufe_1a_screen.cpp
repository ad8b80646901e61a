#include "screens/wizard/wizard_stufe_1a_screen.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_text_rules.h"
#include "widgets/wizard/wizard_text_field.h"

#include <QVBoxLayout>

namespace {

WizardTextField *stufe1aNameField(const WizardData &data, const char *key,
                                  WizardTextField::Rule rule)
{
    auto *field = new WizardTextField();
    field->setMaxLength(100);
    field->setRule(std::move(rule));
    field->setText(data.fieldText(key).value_or(QString()));
    return field;
}

} // namespace

WizardStufe1aScreen::WizardStufe1aScreen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePage(WizardStep::stufe1a, std::move(data), std::move(onNext), std::move(onBack),
                      parent)
{
    setObjectName(QStringLiteral("WizardStufe1aScreen"));
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_vorname = stufe1aNameField(this->data(), "vorname", &WizardTextRules::name);
    m_nachname = stufe1aNameField(this->data(), "nachname", &WizardTextRules::name);
    m_geburtsname = stufe1aNameField(this->data(), "geburtsname", &WizardTextRules::optionalName);
    column->addWidget(m_vorname);
    column->addWidget(m_nachname);
    column->addWidget(m_geburtsname);
    setStageContent(content);
    retranslate();
}

QString WizardStufe1aScreen::stageTitle(const AppLocalizations &texts) const
{
    return texts.wizardStufe1aTitle();
}

QString WizardStufe1aScreen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardStufe1aPrompt();
}

bool WizardStufe1aScreen::validateForm()
{
    // Every field shows its own message, so all three run.
    bool valid = m_vorname->validate();
    valid = m_nachname->validate() && valid;
    valid = m_geburtsname->validate() && valid;
    return valid;
}

WizardStageAnswers WizardStufe1aScreen::stageData() const
{
    WizardStageAnswers saved;
    saved.setText("vorname", m_vorname->trimmedText());
    saved.setText("nachname", m_nachname->trimmedText());
    saved.setText("geburtsname", m_geburtsname->trimmedText());
    return saved;
}

void WizardStufe1aScreen::retranslateStage(const AppLocalizations &texts)
{
    m_vorname->setLabel(texts.wizardStufe1aVornameLabel());
    m_vorname->setHelper(texts.wizardStufe1aVornameHelper());
    m_nachname->setLabel(texts.wizardStufe1aNachnameLabel());
    m_nachname->setHelper(texts.wizardStufe1aNachnameHelper());
    m_geburtsname->setLabel(texts.wizardStufe1aGeburtsnameLabel());
    m_geburtsname->setHelper(texts.wizardStufe1aGeburtsnameHelper());
}

void WizardStufe1aScreen::showEvent(QShowEvent *event)
{
    WizardStagePage::showEvent(event);
    if (!m_focused) {
        m_focused = true;
        m_vorname->setFocus();
    }
}
