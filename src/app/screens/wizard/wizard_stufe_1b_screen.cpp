#include "screens/wizard/wizard_stufe_1b_screen.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_api.h"
#include "services/wizard/wizard_text_rules.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "utils/localized_date.h"
#include "widgets/kit/date_picker_dialog.h"
#include "widgets/kit/still_shown.h"
#include "widgets/wizard/wizard_date_field.h"
#include "widgets/wizard/wizard_text_field.h"

#include <QVBoxLayout>

WizardStufe1bScreen::WizardStufe1bScreen(WizardData data, AgeNext onNext, Back onBack,
                                         QWidget *parent)
    : WizardStagePage(WizardStep::stufe1b, std::move(data), Next(), std::move(onBack), parent)
    , m_onAgeChecked(std::move(onNext))
{
    setObjectName(QStringLiteral("WizardStufe1bScreen"));
    m_geburtsdatum = this->data().date("geburtsdatum").value_or(QDate());
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_dateField = new WizardDateField();
    column->addWidget(m_dateField);
    m_geburtsort = new WizardTextField();
    m_geburtsort->setMaxLength(100);
    m_geburtsort->setRule(&WizardTextRules::place);
    m_geburtsort->setText(this->data().fieldText("geburtsort").value_or(QString()));
    column->addWidget(m_geburtsort);
    connect(m_dateField, &WizardDateField::clicked, this, &WizardStufe1bScreen::pickDate);
    setStageContent(content);
    retranslate();
}

QDate WizardStufe1bScreen::initialPickerDate(QDate chosen, QDate today)
{
    if (chosen.isValid())
        return chosen;
    const QDate back(today.year() - 25, today.month(), today.day());
    // 29 February of a year without one.
    return back.isValid() ? back : QDate(today.year() - 25, 3, 1);
}

QDate WizardStufe1bScreen::earliestPickerDate(QDate today)
{
    return QDate(today.year() - 120, 1, 1);
}

void WizardStufe1bScreen::setBirthDate(QDate date)
{
    m_geburtsdatum = date;
    refreshDate();
}

void WizardStufe1bScreen::pickDate()
{
    if (m_picking)
        return;
    detach(runPick(), "WIZ");
}

QCoro::Task<> WizardStufe1bScreen::runPick()
{
    StillShown shown(this);
    m_picking = true;
    const QDate today = Clock::today();
    const AppLocalizations *texts = AppLocalizations::of(this);
    DatePickerOptions options{initialPickerDate(m_geburtsdatum, today), earliestPickerDate(today),
                              today, texts ? texts->wizardStufe1bGeburtsdatumLabel() : QString()};
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, options);
    if (!shown)
        co_return;
    m_picking = false;
    if (picked)
        setBirthDate(*picked);
}

QString WizardStufe1bScreen::stageTitle(const AppLocalizations &texts) const
{
    return texts.wizardStufe1bTitle();
}

QString WizardStufe1bScreen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardStufe1bPrompt();
}

bool WizardStufe1bScreen::validateForm()
{
    return m_geburtsort->validate();
}

std::optional<WizardStagePage::Notice> WizardStufe1bScreen::checkBeforeSave()
{
    if (m_geburtsdatum.isValid())
        return std::nullopt;
    const AppLocalizations *texts = AppLocalizations::of(this);
    return Notice{texts ? texts->wizardErrRequired() : QString(), Snackbar::Kind::Error};
}

WizardStageAnswers WizardStufe1bScreen::stageData() const
{
    WizardStageAnswers saved;
    saved.setText("geburtsdatum", m_outcome.birthDate.toString(Qt::ISODate));
    saved.setText("geburtsort", m_geburtsort->trimmedText());
    return saved;
}

QCoro::Task<bool> WizardStufe1bScreen::saveStage()
{
    StillShown shown(this);
    const QDate birthDate = m_geburtsdatum;
    const std::optional<WizardCheckAgeResult> checked =
        co_await WizardApi::instance().checkAge(birthDate);
    if (!shown || !checked)
        co_return false;
    m_outcome = WizardAgeCheckOutcome{checked->status, std::nullopt, birthDate, {}};
    // Too young: the check has blocked the installation; nothing is saved.
    if (checked->status == WizardAgeStatus::tooYoung)
        co_return true;
    const std::optional<WizardDuplicateAction> duplicate = checked->duplicateAction;
    // The date saved is the one the server judged, whatever was picked meanwhile.
    const bool ok = co_await WizardStagePage::saveStage();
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

void WizardStufe1bScreen::retranslateStage(const AppLocalizations &texts)
{
    m_dateField->setLabel(texts.wizardStufe1bGeburtsdatumLabel());
    m_dateField->setHelper(texts.wizardStufe1bGeburtsdatumHelper());
    m_geburtsort->setLabel(texts.wizardStufe1bGeburtsortLabel());
    m_geburtsort->setHelper(texts.wizardStufe1bGeburtsortHelper());
    refreshDate();
}

void WizardStufe1bScreen::refreshDate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    const QString language = texts ? texts->localeName() : QStringLiteral("de");
    m_dateField->setDate(m_geburtsdatum, m_geburtsdatum.isValid()
                                             ? LocalizedDate::longDate(m_geburtsdatum, language)
                                             : QString());
}
