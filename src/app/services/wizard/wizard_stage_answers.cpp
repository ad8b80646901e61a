#include "services/wizard/wizard_stage_answers.h"

#include <utility>

WizardStageAnswers::WizardStageAnswers(Json object)
{
    if (object.is_object())
        m_json = std::move(object);
}

void WizardStageAnswers::setText(const std::string &key, const QString &value)
{
    m_json[key] = value.toStdString();
}

void WizardStageAnswers::setNumber(const std::string &key, int value)
{
    m_json[key] = value;
}

void WizardStageAnswers::setFlag(const std::string &key, bool value)
{
    m_json[key] = value;
}
