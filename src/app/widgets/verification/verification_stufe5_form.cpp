/*
 * Lets the member choose when the membership starts and shows what a start in the past means for
 * the fees. The option, the date and the fee exemption are kept separately; each setter stores its
 * value and calls showChoice(), which derives the marks, the date input and the fee notice from
 * all three together. The date comes from a picker that runs as a coroutine and stores its result
 * through setDatum().
 */
#include "widgets/verification/verification_stufe5_form.h"

#include "l10n/app_localizations.h"
#include "services/core/app_settings.h"
#include "services/verification/verification_rules.h"
#include "services/wizard/wizard_membership_start.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "widgets/kit/date_picker_dialog.h"
#include "widgets/kit/layout_batch.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/verification/verification_choice_box.h"
#include "widgets/verification/verification_date_field.h"
#include "widgets/verification/verification_notice_box.h"
#include "widgets/verification/verification_save_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr QRgb kStartGreen = 0xFF4CAF50;
constexpr QRgb kStartOrange = 0xFFFF9800;
} // namespace

VerificationStufe5Form::VerificationStufe5Form(QWidget *parent)
    : VerificationChoiceForm(parent)
{
    setObjectName(QStringLiteral("VerificationStufe5Form"));
    QVBoxLayout *rows = column();
    m_prompt = PlainText::label(QString(), this);
    m_prompt->setWordWrap(true);
    rows->addWidget(m_prompt);
    const std::pair<QString, const char *> options[] = {
        {WizardMembershipStart::abVerifizierung, "check_circle"},
        {WizardMembershipStart::gruendungsdatum, "history"},
        {WizardMembershipStart::anderesDatum, "date_range"},
    };
    // The boxes are created in table order, and retranslate() assigns titles and descriptions by
    // that same order.
    for (const auto &[code, icon] : options)
        addChoice(code, QString::fromLatin1(icon));
    m_dateInput = new QWidget(this);
    auto *dateColumn = new QVBoxLayout(m_dateInput);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    dateColumn->setSpacing(4);
    m_dateCaption = PlainText::label(QString(), m_dateInput);
    m_dateCaption->setFont(Theme::font(12.0 / 14.0, QFont::Medium));
    dateColumn->addWidget(m_dateCaption);
    m_date = new VerificationDateField(m_dateInput);
    dateColumn->addWidget(m_date);
    // The slot cannot await the coroutine, so the task is detached and pickDatum() finishes on its
    // own once the dialog closes.
    connect(m_date, &VerificationDateField::pickRequested, this,
            [this] { detach(pickDatum(), "VERIFY"); });
    m_dateNote = PlainText::label(QString(), m_dateInput);
    QFont small = Theme::font(11.0 / 14.0);
    small.setItalic(true);
    m_dateNote->setFont(small);
    dateColumn->addWidget(m_dateNote);
    rows->addWidget(m_dateInput);
    m_fee = new VerificationNoticeBox(QStringLiteral("euro"), kStartOrange, this);
    rows->addWidget(m_fee);
    appendSaveButton();
    // Has to come last: it sets texts on the widgets above and ends in showChoice(), which uses
    // the date field and the fee notice.
    retranslate();
}

void VerificationStufe5Form::setOption(std::optional<QString> code)
{
    m_option = std::move(code);
    showChoice();
}

void VerificationStufe5Form::setDatum(std::optional<QDate> date)
{
    // The date is kept when another option is chosen, so it is there again when the member returns
    // to anderesDatum.
    m_datum = date;
    showChoice();
}

void VerificationStufe5Form::setFeeExempt(bool exempt)
{
    if (exempt == m_feeExempt)
        return;
    m_feeExempt = exempt;
    showChoice();
}

void VerificationStufe5Form::choose(const QString &code)
{
    setOption(code);
}

void VerificationStufe5Form::applyEditable(bool editable)
{
    m_date->setEditable(editable);
}

void VerificationStufe5Form::showChoice()
{
    const LayoutBatch batch(this);
    for (VerificationChoiceBox *box : boxes())
        box->setSelected(m_option == box->code());
    const bool otherDate = m_option == WizardMembershipStart::anderesDatum;
    m_dateInput->setVisible(otherDate);
    // Updated even while the input is hidden, so the field already shows the right date when it
    // appears.
    m_date->setDate(m_datum);
    if (const AppLocalizations *l10n = AppLocalizations::of(this))
        m_date->setPlaceholderText(l10n->selectDateHint());

    // Stays empty unless the option implies a known start. With gruendungsdatum the founding date
    // counts even if m_datum still holds an earlier pick; with anderesDatum and no date yet, or
    // with abVerifizierung, there is no start and the fee notice is hidden.
    std::optional<QDate> start;
    if (m_option == WizardMembershipStart::gruendungsdatum)
        start = AppSettings::foundingDate();
    else if (otherDate && m_datum)
        start = m_datum;
    m_fee->setVisible(start.has_value());
    if (!start)
        return;
    const QDate today = Clock::today();
    // The months run from the start to today's date, so the displayed amount is as of the last
    // showChoice() call and does not follow the calendar by itself.
    const int months = VerificationRules::monthsBetween(*start, today);
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (m_feeExempt) {
        m_fee->setLook(QStringLiteral("check_circle"), kStartGreen);
        // The same notice serves both cases, so the title left by the fee calculation must be
        // cleared.
        m_fee->setTitle(QString());
        if (l10n)
            m_fee->setText(l10n->feeExemptRetro());
    } else {
        m_fee->setLook(QStringLiteral("euro"), kStartOrange);
        if (l10n) {
            // Both dates are written in this fixed form in every language: 1 March 2024 becomes
            // "01.03.2024".
            const QString format = QStringLiteral("dd.MM.yyyy");
            m_fee->setTitle(l10n->retroactiveFees());
            m_fee->setText(l10n->retroFeeCalculation(
                start->toString(format), today.toString(format), QString::number(months),
                VerificationRules::feeAmount(months)));
        }
    }
}

void VerificationStufe5Form::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_prompt->setText(l10n->membershipStartPrompt());
    const QString titles[] = {l10n->optionAfterVerification(), l10n->optionRetroFoundation(),
                              l10n->optionRetroCustom()};
    const QString descriptions[] = {l10n->optionAfterVerificationDesc(),
                                    l10n->optionRetroFoundationDesc(),
                                    l10n->optionRetroCustomDesc()};
    const QList<VerificationChoiceBox *> choices = boxes();
    for (int i = 0; i < choices.size(); ++i) {
        choices[i]->setTitle(titles[i]);
        choices[i]->setDescription(descriptions[i]);
    }
    m_dateCaption->setText(l10n->selectDateLabel());
    m_date->setAccessibleName(l10n->selectDateLabel());
    Theme::setItalicText(m_dateNote, l10n->dateNotBefore());
    saveButton()->retranslate();
    // The fee notice and the placeholder are composed in showChoice(), so it must run again for
    // them to change language.
    showChoice();
}

QCoro::Task<> VerificationStufe5Form::pickDatum()
{
    // Checked before the dialog opens, so a read-only form ignores the request.
    if (!isEditable())
        co_return;
    // The form may be closed or destroyed while the dialog is open. This guard is created before
    // the wait and tested after it, ahead of any access to members.
    StillShown shown(this);
    DatePickerOptions options;
    options.first = AppSettings::foundingDate();
    options.last = Clock::today();
    // Opens on the date already chosen, or on today, the last date offered, when there is none.
    options.initial = m_datum.value_or(options.last);
    options.language = QStringLiteral("de");
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, options);
    // Cancelling the dialog yields no date and leaves the previous one unchanged.
    if (!shown || !picked)
        co_return;
    setDatum(picked);
}
