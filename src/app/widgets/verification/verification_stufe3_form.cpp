/*
 * Shows the financial situation as choice boxes and derives the notices below them from the
 * current code. The code in m_code is the shared state: setFinanzielleSituation() loads it
 * silently, while choose() takes a tap, checks it and announces the change. Both end in
 * showChoice(), which recomputes the marks and which notices are visible. Texts are set separately
 * in retranslate(), so a change of language leaves the choice alone.
 */
#include "widgets/verification/verification_stufe3_form.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_financial_situation.h"
#include "widgets/kit/layout_batch.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/verification/verification_choice_box.h"
#include "widgets/verification/verification_notice_box.h"
#include "widgets/verification/verification_save_button.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr QRgb kFinanceBlue = 0xFF2196F3;
constexpr QRgb kFinanceGreen = 0xFF4CAF50;
constexpr QRgb kFinanceOrange = 0xFFFF9800;
} // namespace

VerificationStufe3Form::VerificationStufe3Form(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VerificationStufe3Form"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_explanation = new VerificationNoticeBox(QStringLiteral("info_outline"), kFinanceBlue, this);
    column->addWidget(m_explanation);
    m_question = PlainText::label(QString(), this);
    m_question->setFont(Theme::font(1.0, QFont::Medium));
    m_question->setWordWrap(true);
    column->addWidget(m_question);
    const std::pair<QString, const char *> offered[] = {
        {WizardFinancialSituation::buergergeld, "account_balance"},
        {WizardFinancialSituation::sozialamt, "health_and_safety"},
        {WizardFinancialSituation::nein, "work"},
    };
    // The order of this table fixes the order of m_offered, which retranslate() relies on when it
    // assigns titles by index.
    for (const auto &[code, icon] : offered) {
        auto *box = new VerificationChoiceBox(code, QString::fromLatin1(icon), this);
        connect(box, &VerificationChoiceBox::chosen, this, &VerificationStufe3Form::choose);
        m_offered << box;
        column->addWidget(box);
    }
    // A hidden placeholder with an empty code, so that m_stored always points to a box and the
    // other methods can use it without a null check.
    m_stored = new VerificationChoiceBox(QString(), QStringLiteral("account_balance"), this);
    connect(m_stored, &VerificationChoiceBox::chosen, this, &VerificationStufe3Form::choose);
    column->addWidget(m_stored);
    m_stored->hide();

    m_exempt = new VerificationNoticeBox(QStringLiteral("check_circle"), kFinanceGreen, this);
    column->addWidget(m_exempt);
    m_upload = new VerificationNoticeBox(QStringLiteral("upload_file"), kFinanceOrange, this);
    column->addWidget(m_upload);
    m_selectFile = new QPushButton(this);
    Theme::styleButton(m_selectFile, Theme::ButtonRole::Outlined);
    m_selectFile->setIcon(
        MaterialIcons::icon(QStringLiteral("upload"), QColor::fromRgb(0xFF4A90D9), 20));
    m_selectFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_selectFile);
    connect(m_selectFile, &QPushButton::clicked, this, &VerificationStufe3Form::uploadRequested);
    m_regular = new VerificationNoticeBox(QStringLiteral("euro"), kFinanceBlue, this);
    column->addWidget(m_regular);

    m_save = VerificationSaveButton::appendTo(this, column, &VerificationStufe3Form::saveRequested);
    // Needs the boxes, notices and save button created above. It returns early without
    // localizations, so showChoice() is called on its own to set the initial visibility: with no
    // code yet, the exemption, upload and regular-fee parts are all hidden.
    retranslate();
    showChoice();
}

QList<VerificationChoiceBox *> VerificationStufe3Form::boxes() const
{
    // Appending works on a copy of the list; m_offered itself keeps just the three fixed boxes.
    QList<VerificationChoiceBox *> shown = m_offered;
    if (!m_stored->isHidden())
        shown << m_stored;
    return shown;
}

void VerificationStufe3Form::setFinanzielleSituation(std::optional<QString> code)
{
    m_code = std::move(code);
    // A stored benefit outside the three keeps a box of its own until the next fill.
    const bool other = m_code && WizardFinancialSituation::isFeeExempt(*m_code)
                       && *m_code != WizardFinancialSituation::buergergeld
                       && *m_code != WizardFinancialSituation::sozialamt;
    // Take "alg1" as an exempt code: it is neither buergergeld nor sozialamt, so other is true,
    // and as the placeholder's code is empty the box is replaced. Loading "alg1" again finds the
    // same code and keeps the existing box.
    if (other && m_stored->code() != *m_code) {
        // The code is handed over in the box's constructor, so a different code gets a new box.
        // Deleting the old widget also drops its connection and its place in the layout, which is
        // why both are set up again below. Pointers obtained earlier from boxes() may dangle after
        // this.
        delete m_stored;
        m_stored = new VerificationChoiceBox(*m_code, QStringLiteral("account_balance"), this);
        connect(m_stored, &VerificationChoiceBox::chosen, this, &VerificationStufe3Form::choose);
        auto *column = static_cast<QVBoxLayout *>(layout());
        // Inserted directly after the last offered box; addWidget() would put it at the very end,
        // below the notices.
        column->insertWidget(column->indexOf(m_offered.last()) + 1, m_stored);
        // The new box has missed earlier setEditable() calls, and setEditable() returns early when
        // nothing changes, so the current state is passed on here.
        m_stored->setEditable(m_editable);
    } else if (!other) {
        m_stored->hide();
    }
    retranslate();
    showChoice();
}

void VerificationStufe3Form::choose(const QString &code)
{
    // The empty code belongs to the placeholder and is no real choice. Tapping the box that is
    // already selected stops here too, so choiceChanged() is emitted only when the code really
    // changes.
    if (!m_editable || code.isEmpty() || m_code == code)
        return;
    m_code = code;
    showChoice();
    Q_EMIT choiceChanged();
}

void VerificationStufe3Form::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    for (VerificationChoiceBox *box : m_offered)
        box->setEditable(editable);
    m_stored->setEditable(editable);
    m_save->setVisible(editable);
    // The file button's visibility depends on m_editable as well as on the code, so it has to be
    // recomputed.
    showChoice();
}

void VerificationStufe3Form::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setSaving(saving);
    // Saving only disables the button, while showChoice() decides whether it is visible; the two
    // states do not overwrite each other.
    m_selectFile->setEnabled(!saving);
}

void VerificationStufe3Form::showChoice()
{
    const LayoutBatch batch(this);
    for (VerificationChoiceBox *box : m_offered)
        box->setSelected(m_code == box->code());
    m_stored->setSelected(m_code && m_code == m_stored->code());
    // Without a code neither this nor the comparison with nein below holds, so no fee statement
    // appears until something is chosen.
    const bool exempt = m_code && WizardFinancialSituation::isFeeExempt(*m_code);
    m_exempt->setVisible(exempt);
    m_upload->setVisible(exempt);
    m_selectFile->setVisible(exempt && m_editable);
    m_regular->setVisible(m_code == WizardFinancialSituation::nein);
}

void VerificationStufe3Form::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_explanation->setText(l10n->financialExplanation());
    m_question->setText(l10n->socialBenefitsQuestion());
    // Same order as the table in the constructor: buergergeld, sozialamt, nein.
    const QString titles[] = {l10n->optionBuergergeld(), l10n->optionSozialamt(),
                              l10n->optionNoBenefits()};
    for (int i = 0; i < m_offered.size(); ++i)
        m_offered[i]->setTitle(titles[i]);
    if (!m_stored->code().isEmpty())
        m_stored->setTitle(WizardFinancialSituation::label(m_stored->code(), *l10n));
    m_exempt->setText(l10n->feeExempt());
    m_upload->setTitle(l10n->uploadLeistungsbescheid());
    m_upload->setText(l10n->uploadLeistungsbescheidHint());
    m_upload->setNote(l10n->allowedFormatsUpload());
    m_selectFile->setText(l10n->selectFile());
    m_regular->setText(l10n->feeRegular());
    m_save->retranslate();
}
