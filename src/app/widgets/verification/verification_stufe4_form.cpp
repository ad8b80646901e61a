/*
 * Offers the payment methods as choice boxes and, independently of them, a day of the month in a
 * combo box with a reminder notice. The method and the day are kept in separate optionals, and
 * neither setter touches the other's value. Changes to the day, from the member or from outside,
 * end in showDay(), which brings the combo box and the notice in line with m_tag.
 */
#include "widgets/verification/verification_stufe4_form.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_payment_day.h"
#include "services/wizard/wizard_payment_method.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/verification/verification_choice_box.h"
#include "widgets/verification/verification_notice_box.h"
#include "widgets/verification/verification_save_button.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

VerificationStufe4Form::VerificationStufe4Form(QWidget *parent)
    : VerificationChoiceForm(parent)
{
    setObjectName(QStringLiteral("VerificationStufe4Form"));
    QVBoxLayout *rows = column();
    for (const QString &code : WizardPaymentMethod::codes())
        addChoice(code);
    m_dayCaption = PlainText::label(QString(), this);
    m_dayCaption->setFont(Theme::font(12.0 / 14.0, QFont::Medium));
    rows->addWidget(m_dayCaption);
    m_day = new QComboBox(this);
    // Days only, no blank entry: while no day is stored none is selected.
    for (int day = WizardPaymentDay::first; day <= WizardPaymentDay::last; ++day)
        m_day->addItem(
            MaterialIcons::icon(QStringLiteral("calendar_today"), QColor::fromRgb(0xFF4A90D9), 18),
            QString(), day);
    rows->addWidget(m_day);
    // The activated signal comes only from user interaction, so setting the index in showDay()
    // does not lead back here.
    connect(m_day, &QComboBox::activated, this, [this](int index) {
        const QVariant day = m_day->itemData(index);
        // The day is read from the item's data, not computed from its index, so the list may start
        // at any day.
        m_tag = day.isValid() ? std::optional<int>(day.toInt()) : std::nullopt;
        showDay();
    });
    m_reminder = new VerificationNoticeBox(QStringLiteral("notifications"), 0xFF2196F3, this);
    rows->addWidget(m_reminder);
    appendSaveButton();
    retranslate();
    // QComboBox selects the first entry by itself when an empty box is filled. This call resets it
    // to no selection even if retranslate() returned early.
    showDay();
}

void VerificationStufe4Form::setZahlungsmethode(std::optional<QString> code)
{
    m_methode = std::move(code);
    for (VerificationChoiceBox *box : boxes())
        box->setSelected(m_methode == box->code());
}

void VerificationStufe4Form::setZahlungstag(std::optional<int> day)
{
    m_tag = day;
    showDay();
}

void VerificationStufe4Form::choose(const QString &code)
{
    setZahlungsmethode(code);
}

void VerificationStufe4Form::applyEditable(bool editable)
{
    m_day->setEnabled(editable);
}

void VerificationStufe4Form::showDay()
{
    const QSignalBlocker block(m_day);
    // Looks the entry up by its stored day: for 15 it selects the item whose data is 15, wherever
    // that stands. Index -1 means no selection.
    m_day->setCurrentIndex(m_tag ? m_day->findData(*m_tag) : -1);
    m_reminder->setVisible(m_tag.has_value());
    if (const AppLocalizations *l10n = AppLocalizations::of(this); l10n && m_tag)
        m_reminder->setText(l10n->paymentDayReminder(*m_tag));
}

void VerificationStufe4Form::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    // The direct debit keeps its German name in every language.
    const QString titles[] = {l10n->payMethod_ueberweisung(), QStringLiteral("SEPA-Lastschrift"),
                              l10n->payMethod_dauerauftrag()};
    // Titles go by position, so the array above must follow the order of
    // WizardPaymentMethod::codes().
    const QList<VerificationChoiceBox *> choices = boxes();
    for (int i = 0; i < choices.size(); ++i)
        choices[i]->setTitle(titles[i]);
    m_dayCaption->setText(l10n->paymentDayLabel());
    m_day->setAccessibleName(l10n->paymentDayLabel());
    // The entries were added with empty text; only their data carries the day, from which each
    // label is built.
    for (int i = 0; i < m_day->count(); ++i)
        m_day->setItemText(i, l10n->dayOfMonth(m_day->itemData(i).toInt()));
    saveButton()->retranslate();
    // The reminder text contains the day, so it is rebuilt here in the new language.
    showDay();
}
