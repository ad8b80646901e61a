#include "screens/wizard/wizard_stufe_1b_screen.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_api.h"
#include "widgets/kit/still_shown.h"

WizardStufe1bScreen::WizardStufe1bScreen(WizardData data, AgeNext onNext, Back onBack,
                                         QWidget *parent)
    : WizardStagePlaceholder(WizardStep::stufe1b,
                             {QStringLiteral("geburtsdatum"), QStringLiteral("geburtsort")},
                             std::move(data), Next(), std::move(onBack), parent)
    , m_onAgeChecked(std::move(onNext))
{
    setObjectName(QStringLiteral("WizardStufe1bScreen"));
    retranslate();
}

std::optional<WizardStagePage::Notice> WizardStufe1bScreen::checkBeforeSave()
{
    if (data().date("geburtsdatum"))
        return std::nullopt;
    const AppLocalizations *texts = AppLocalizations::of(this);
    return Notice{texts ? texts->wizardErrRequired() : QString(), Snackbar::Kind::Error};
}

QCoro::Task<bool> WizardStufe1bScreen::saveStage()
{
    StillShown shown(this);
    const QDate birthDate = data().date("geburtsdatum").value_or(QDate());
    const std::optional<WizardCheckAgeResult> checked =
        co_await WizardApi::instance().checkAge(birthDate);
    if (!shown || !checked)
        co_return false;
    m_outcome = WizardAgeCheckOutcome{checked->status, std::nullopt, birthDate, Json::object()};
    // Too young: the check has blocked the installation; nothing is saved.
    if (checked->status == WizardAgeStatus::tooYoung)
        co_return true;
    const std::optional<WizardDuplicateAction> duplicate = checked->duplicateAction;
    const bool ok = co_await WizardStagePlaceholder::saveStage();
    if (!shown || !ok)
        co_return false;
    m_outcome.duplicateAction = duplicate;
    m_outcome.saved = saved();
    co_return true;
}

void WizardStufe1bScreen::advance()
{
    if (m_onAgeChecked)
        m_onAgeChecked(m_outcome);
}
