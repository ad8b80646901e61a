/*
 * Lets a member enter and change personal data and reports a click on save as saveRequested; it
 * stores nothing itself. The text inputs and captions sit in arrays indexed by Field, and fill()
 * and retranslate() list their values in that same order. The lists write the code of a picked
 * entry into m_geschlecht, m_familienstand and m_aufenthaltsstatus, which hold the choice rather
 * than the boxes. The citizenship text passes through bucket() to onCitizenshipChanged(), which
 * adjusts the residence code, and on to showResidenceInput(), which picks the note or list to
 * show.
 */
#include "widgets/verification/verification_stufe1_form.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_marital_status_codes.h"
#include "services/wizard/wizard_residence_codes.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "widgets/kit/date_picker_dialog.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/verification/verification_date_field.h"
#include "widgets/verification/verification_notice_box.h"
#include "widgets/verification/verification_save_button.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr QRgb kResidenceBlue = 0xFF2196F3;
constexpr QRgb kResidenceGrey = 0xFF9E9E9E;

// The order matters: fillLists() looks up each label by the code's position here, so "weiblich" at
// 1 takes genderLabels[1].
const QStringList &stufe1Genders()
{
    static const QStringList codes{QStringLiteral("maennlich"), QStringLiteral("weiblich"),
                                   QStringLiteral("divers")};
    return codes;
}

// A caption above its input, as one column.
QWidget *stufe1Column(QLabel *caption, QWidget *input, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    caption->setFont(Theme::font(12.0 / 14.0, QFont::Medium));
    layout->addWidget(caption);
    layout->addWidget(input);
    return column;
}

// Shows a code in a list: its entry, or none when the code is not one of the list's.
void stufe1ShowCode(QComboBox *box, const std::optional<QString> &code)
{
    // The box only mirrors the stored code here, so listeners on it hear nothing.
    const QSignalBlocker block(box);
    // findData() gives -1 for an unknown code, and index -1 leaves the box with no entry chosen.
    box->setCurrentIndex(code ? box->findData(*code) : -1);
}

} // namespace

VerificationStufe1Form::VerificationStufe1Form(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VerificationStufe1Form"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // All inputs are made before the layout, so that cell() can fetch them by name in whatever
    // order the rows need.
    for (int i = 0; i < FieldCount; ++i) {
        m_fields[size_t(i)] = new QLineEdit(this);
        m_captions[size_t(i)] = PlainText::label(QString(), this);
    }
    // The hints steer an on-screen keyboard; they do not check what is typed.
    field(Plz)->setInputMethodHints(Qt::ImhDigitsOnly);
    field(TelefonMobil)->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    field(Email)->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    const auto cell = [this](Field which) {
        return stufe1Column(m_captions[size_t(which)], field(which), this);
    };
    // Puts two cells side by side with the given stretch. Street and house number at 3 to 1 share
    // 400 of free width as 300 and 100, as far as their minimum widths allow.
    const auto pair = [&column](QWidget *left, int leftStretch, QWidget *right, int rightStretch) {
        auto *row = new QHBoxLayout();
        row->setSpacing(12);
        row->addWidget(left, leftStretch);
        row->addWidget(right, rightStretch);
        column->addLayout(row);
    };

    pair(cell(Vorname), 1, cell(Nachname), 1);
    m_birthCaption = PlainText::label(QString(), this);
    m_birthDate = new VerificationDateField(this);
    column->addWidget(stufe1Column(m_birthCaption, m_birthDate, this));
    connect(m_birthDate, &VerificationDateField::pickRequested, this,
            [this] { detach(pickGeburtsdatum(), "VERIFY"); });
    pair(cell(Strasse), 3, cell(Hausnummer), 1);
    pair(cell(Plz), 1, cell(Ort), 2);
    column->addWidget(cell(Land));
    column->addWidget(cell(TelefonMobil));
    m_phoneNote = PlainText::label(QString(), this);
    QFont small = Theme::font(11.0 / 14.0);
    small.setItalic(true);
    m_phoneNote->setFont(small);
    m_phoneNote->setWordWrap(true);
    column->addWidget(m_phoneNote);
    column->addWidget(cell(Email));
    pair(cell(Geburtsname), 1, cell(Geburtsort), 1);

    m_gender = new QComboBox(this);
    m_genderCaption = PlainText::label(QString(), this);
    m_marital = new QComboBox(this);
    m_maritalCaption = PlainText::label(QString(), this);
    pair(stufe1Column(m_genderCaption, m_gender, this), 1,
         stufe1Column(m_maritalCaption, m_marital, this), 1);
    // activated fires for a user's pick and not for setCurrentIndex(), so filling the form or its
    // lists leaves the stored code alone, even one the list does not hold.
    connect(m_gender, &QComboBox::activated, this,
            [this](int index) { m_geschlecht = m_gender->itemData(index).toString(); });
    connect(m_marital, &QComboBox::activated, this,
            [this](int index) { m_familienstand = m_marital->itemData(index).toString(); });

    pair(cell(Staatsangehoerigkeit), 1, cell(Muttersprache), 1);

    // These three notes and m_residenceInput share one place: showResidenceInput() shows one of
    // the four at a time.
    m_german = new VerificationNoticeBox(QStringLiteral("info_outline"), kResidenceBlue, this);
    m_euEea = new VerificationNoticeBox(QStringLiteral("info_outline"), kResidenceBlue, this);
    m_awaiting = new VerificationNoticeBox(QStringLiteral("info_outline"), kResidenceGrey, this);
    column->addWidget(m_german);
    column->addWidget(m_euEea);
    column->addWidget(m_awaiting);
    m_residenceInput = new QWidget(this);
    auto *residence = new QVBoxLayout(m_residenceInput);
    residence->setContentsMargins(0, 0, 0, 0);
    residence->setSpacing(4);
    m_residenceCaption = PlainText::label(QString(), m_residenceInput);
    m_residenceCaption->setFont(Theme::font(12.0 / 14.0, QFont::Medium));
    residence->addWidget(m_residenceCaption);
    m_residence = new QComboBox(m_residenceInput);
    // Long legal names are cut with an ellipsis rather than widening the form.
    m_residence->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_residence->setMinimumContentsLength(12);
    m_residence->view()->setTextElideMode(Qt::ElideRight);
    residence->addWidget(m_residence);
    m_residenceHelper = PlainText::label(QString(), m_residenceInput);
    m_residenceHelper->setWordWrap(true);
    m_residenceHelper->setFont(Theme::font(12.0 / 14.0));
    // Room for three lines: a line spacing of 16 gives 16 * 3 + 2 = 50. The font has to be set
    // first, as the metrics come from it.
    m_residenceHelper->setMaximumHeight(m_residenceHelper->fontMetrics().lineSpacing() * 3 + 2);
    residence->addWidget(m_residenceHelper);
    column->addWidget(m_residenceInput);
    connect(m_residence, &QComboBox::activated, this,
            [this](int index) { m_aufenthaltsstatus = m_residence->itemData(index).toString(); });

    m_save = VerificationSaveButton::appendTo(this, column, &VerificationStufe1Form::saveRequested);

    // textChanged also fires for setText(), unlike textEdited, which is why fill() blocks it. The
    // slot touches the residence widgets, so they are made before this.
    connect(field(Staatsangehoerigkeit), &QLineEdit::textChanged, this,
            &VerificationStufe1Form::onCitizenshipChanged);

    fillLists();
    retranslate();
    // Without this call all four residence widgets would show until the citizenship first changes.
    // The list must have its entries by now to select a code.
    showResidenceInput();
}

QString VerificationStufe1Form::trimmed(Field which) const
{
    // Only the returned copy loses its outer spaces; the field keeps what was typed.
    return field(which)->text().trimmed();
}

std::optional<QDate> VerificationStufe1Form::geburtsdatum() const
{
    return m_birthDate->date();
}

void VerificationStufe1Form::setGeburtsdatum(std::optional<QDate> date)
{
    m_birthDate->setDate(date);
}

WizardCitizenshipBucket VerificationStufe1Form::bucket() const
{
    return wizardCitizenshipBucket(field(Staatsangehoerigkeit)->text());
}

void VerificationStufe1Form::fill(const VerifizierungPersonalData &stored)
{
    // Must follow the order of Field, as the loop pairs text and input by index; the captions in
    // retranslate() use the same order.
    const QString texts[FieldCount] = {
        stored.vorname,      stored.nachname,    stored.strasse,    stored.hausnummer,
        stored.plz,          stored.ort,         stored.land,       stored.telefonMobil,
        stored.email,        stored.geburtsname, stored.geburtsort, stored.staatsangehoerigkeit,
        stored.muttersprache};
    for (int i = 0; i < FieldCount; ++i) {
        // The listener stays away while the record is filled in: the stored status holds.
        const QSignalBlocker block(m_fields[size_t(i)]);
        m_fields[size_t(i)]->setText(texts[i]);
    }
    m_birthDate->setDate(stored.geburtsdatum);
    // The codes are kept as stored, even if a list has no entry for them and shows no choice.
    m_geschlecht = stored.geschlecht;
    m_familienstand = stored.familienstand;
    m_aufenthaltsstatus = stored.aufenthaltsstatus;
    stufe1ShowCode(m_gender, m_geschlecht);
    stufe1ShowCode(m_marital, m_familienstand);
    // The blocked signal did not switch the residence part, so it is done by hand, after the
    // status it reads has been set.
    showResidenceInput();
}

void VerificationStufe1Form::setEditable(bool editable)
{
    // pickGeburtsdatum() checks this flag as well, so no picker opens on a locked form.
    m_editable = editable;
    for (QLineEdit *edit : m_fields)
        edit->setEnabled(editable);
    m_birthDate->setEditable(editable);
    m_gender->setEnabled(editable);
    m_marital->setEnabled(editable);
    m_residence->setEnabled(editable);
    m_save->setVisible(editable);
}

void VerificationStufe1Form::setSaving(bool saving)
{
    m_save->setSaving(saving);
}

void VerificationStufe1Form::onCitizenshipChanged()
{
    // Runs on each change of the text, so it may pass through several buckets while a word is
    // typed.
    switch (bucket()) {
    case WizardCitizenshipBucket::german:
        m_aufenthaltsstatus = QString::fromLatin1(WizardResidenceCodes::german);
        break;
    case WizardCitizenshipBucket::euEea:
        m_aufenthaltsstatus = QString::fromLatin1(WizardResidenceCodes::euEea);
        break;
    case WizardCitizenshipBucket::thirdCountry:
        // A code chosen from the list survives further typing; one that isCode() rejects, such as
        // a leftover from another bucket, is cleared and the list shows no choice.
        if (m_aufenthaltsstatus && !WizardResidenceCodes::isCode(*m_aufenthaltsstatus))
            m_aufenthaltsstatus.reset();
        break;
    // Text with no known bucket leaves the code as it is; showResidenceInput() then shows the
    // awaiting note.
    case WizardCitizenshipBucket::none:
        break;
    }
    showResidenceInput();
}

void VerificationStufe1Form::showResidenceInput()
{
    const WizardCitizenshipBucket current = bucket();
    m_german->setVisible(current == WizardCitizenshipBucket::german);
    m_euEea->setVisible(current == WizardCitizenshipBucket::euEea);
    m_awaiting->setVisible(current == WizardCitizenshipBucket::none);
    m_residenceInput->setVisible(current == WizardCitizenshipBucket::thirdCountry);
    // Only the display is filtered: m_aufenthaltsstatus itself keeps a code that isCode() rejects,
    // and the list shows nothing chosen.
    const std::optional<QString> shown =
        m_aufenthaltsstatus && WizardResidenceCodes::isCode(*m_aufenthaltsstatus)
            ? m_aufenthaltsstatus
            : std::nullopt;
    stufe1ShowCode(m_residence, shown);
}

void VerificationStufe1Form::fillLists()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    const auto refill = [](QComboBox *box, const QStringList &codes, const auto &label) {
        const QSignalBlocker block(box);
        // Taken before clear() wipes it, so the choice outlives a change of language.
        const QVariant current = box->currentData();
        box->clear();
        for (const QString &code : codes)
            box->addItem(label(code), code);
        // An empty combo box selects its first added entry by itself; -1 undoes that when nothing
        // was chosen before.
        box->setCurrentIndex(current.isValid() ? box->findData(current) : -1);
    };
    const QString genderLabels[] = {l10n->wizardStufe1cGeschlechtMaennlich(),
                                    l10n->wizardStufe1cGeschlechtWeiblich(),
                                    l10n->wizardStufe1cGeschlechtDivers()};
    refill(m_gender, stufe1Genders(), [&genderLabels](const QString &code) {
        return genderLabels[stufe1Genders().indexOf(code)];
    });
    refill(m_marital, WizardMaritalStatusCodes::codes(),
           [l10n](const QString &code) { return WizardMaritalStatusCodes::label(code, *l10n); });
    refill(m_residence, WizardResidenceCodes::codes(), [l10n](const QString &code) {
        return WizardResidenceCodes::residenceTitleLabel(code, *l10n);
    });
}

void VerificationStufe1Form::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    const QString captions[FieldCount] = {l10n->firstNameRequired(),
                                          l10n->lastNameRequired(),
                                          l10n->streetRequired(),
                                          l10n->houseNumberRequired(),
                                          l10n->postalCodeLabel(),
                                          l10n->cityRequired(),
                                          l10n->wizardStufe1eLandLabel(),
                                          l10n->phoneRequired(),
                                          l10n->email(),
                                          l10n->wizardStufe1aGeburtsnameLabel(),
                                          l10n->wizardStufe1bGeburtsortLabel(),
                                          l10n->wizardStufe1dStaatLabel(),
                                          l10n->wizardStufe1dMutterspracheLabel()};
    for (int i = 0; i < FieldCount; ++i) {
        m_captions[size_t(i)]->setText(captions[i]);
        // A QLineEdit has no label of its own to name it, so a screen reader gets the caption.
        m_fields[size_t(i)]->setAccessibleName(captions[i]);
    }
    m_birthCaption->setText(l10n->birthDateLabel());
    m_birthDate->setAccessibleName(l10n->birthDateLabel());
    Theme::setItalicText(m_phoneNote, l10n->phonePurpose());
    m_genderCaption->setText(l10n->wizardStufe1cGeschlechtLabel());
    m_gender->setAccessibleName(l10n->wizardStufe1cGeschlechtLabel());
    m_maritalCaption->setText(l10n->wizardStufe1cFamilienstandLabel());
    m_marital->setAccessibleName(l10n->wizardStufe1cFamilienstandLabel());
    m_german->setText(l10n->wizardStufe1dAufenthaltGerman());
    m_euEea->setText(l10n->wizardStufe1dAufenthaltEuEea());
    m_awaiting->setText(l10n->wizardStufe1dAufenthaltAwaitingCitizenship());
    m_residenceCaption->setText(l10n->wizardStufe1dAufenthaltLabel());
    m_residence->setAccessibleName(l10n->wizardStufe1dAufenthaltLabel());
    m_residenceHelper->setText(l10n->wizardStufe1dAufenthaltHelper());
    m_save->retranslate();
    // The entries are translated too, and refilling keeps each selection.
    fillLists();
}

QCoro::Task<> VerificationStufe1Form::pickGeburtsdatum()
{
    if (!m_editable)
        co_return;
    StillShown shown(this);
    DatePickerOptions options;
    // Dates run from 1 January 1920 to today; with no date yet the picker starts at 1 January
    // 1990.
    options.first = QDate(1920, 1, 1);
    options.last = Clock::today();
    options.initial = m_birthDate->date().value_or(QDate(1990, 1, 1));
    options.language = QStringLiteral("de");
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, options);
    // The form may be gone by the time the dialog answers, so shown is tested before any member is
    // touched. Without a picked date the old one stays.
    if (!shown || !picked)
        co_return;
    m_birthDate->setDate(picked);
}
