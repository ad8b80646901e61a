#include "services/wizard/wizard_data.h"

#include "services/wizard/wizard_acceptance.h"
#include "services/wizard/wizard_financial_situation.h"

#include <QDateTime>

WizardData WizardData::fromState(const WizardState &state)
{
    WizardData data;
    if (state.data.is_object())
        data.answers = state.data;
    data.leistungsbescheidFiles = state.leistungsbescheidFiles;
    return data;
}

void WizardData::merge(const Json &saved)
{
    if (!saved.is_object())
        return;
    for (auto it = saved.begin(); it != saved.end(); ++it)
        answers[it.key()] = it.value();
}

const WizardData::Json *WizardData::value(const char *key) const
{
    if (!answers.is_object())
        return nullptr;
    const auto it = answers.find(key);
    if (it == answers.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> WizardData::text(const char *key) const
{
    const Json *found = value(key);
    if (!found || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<QString> WizardData::fieldText(const char *key) const
{
    const Json *found = value(key);
    if (!found)
        return std::nullopt;
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    if (found->is_number())
        return QString::fromStdString(found->dump());
    return std::nullopt;
}

std::optional<QDate> WizardData::date(const char *key) const
{
    const std::optional<QString> raw = text(key);
    if (!raw || raw->isEmpty())
        return std::nullopt;
    QDate day = QDate::fromString(*raw, Qt::ISODate);
    if (!day.isValid()) {
        const QDateTime moment = QDateTime::fromString(*raw, Qt::ISODateWithMs);
        if (moment.isValid())
            day = moment.date();
    }
    if (!day.isValid())
        return std::nullopt;
    return day;
}

bool WizardData::isAccepted(const QString &key) const
{
    return WizardAcceptance::read(value(key.toStdString().c_str()));
}

bool WizardData::isBeitragsfrei() const
{
    return WizardFinancialSituation::isFeeExempt(
        text(WizardFinancialSituation::key).value_or(QString()));
}
