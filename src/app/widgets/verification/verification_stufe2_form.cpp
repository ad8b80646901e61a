/*
 * Builds a single-choice list from the membership type codes, below a prompt, and finishes it with
 * a save button. A choice made through choose() and a value set from outside both pass through
 * setMitgliedsart(), which keeps the code and marks the matching box. Texts come from
 * retranslate(), which touches the prompt, the boxes and the save button and so can run only once
 * all of them exist.
 */
#include "widgets/verification/verification_stufe2_form.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_membership_type.h"
#include "widgets/kit/plain_text.h"
#include "widgets/verification/verification_choice_box.h"
#include "widgets/verification/verification_save_button.h"

#include <QLabel>
#include <QVBoxLayout>

VerificationStufe2Form::VerificationStufe2Form(QWidget *parent)
    : VerificationChoiceForm(parent)
{
    setObjectName(QStringLiteral("VerificationStufe2Form"));
    m_prompt = PlainText::label(QString(), this);
    m_prompt->setWordWrap(true);
    column()->addWidget(m_prompt);
    for (const QString &code : WizardMembershipType::codes())
        addChoice(code);
    appendSaveButton();
    retranslate();
}

void VerificationStufe2Form::setMitgliedsart(std::optional<QString> code)
{
    m_mitgliedsart = std::move(code);
    // An empty optional equals no code, so passing std::nullopt clears the mark on each box.
    for (VerificationChoiceBox *box : boxes())
        box->setSelected(m_mitgliedsart == box->code());
}

void VerificationStufe2Form::choose(const QString &code)
{
    setMitgliedsart(code);
}

void VerificationStufe2Form::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_prompt->setText(l10n->selectMemberTypePrompt());
    // Texts are matched to boxes by position, so both arrays must keep the order of
    // WizardMembershipType::codes() and have an entry for each code.
    const QString titles[] = {l10n->memberType_ordentlich(), l10n->memberType_foerder(),
                              l10n->memberType_ehren()};
    const QString descriptions[] = {l10n->memberDesc_ordentlich(), l10n->memberDesc_foerder(),
                                    l10n->memberDesc_ehren()};
    const QList<VerificationChoiceBox *> choices = boxes();
    for (int i = 0; i < choices.size(); ++i) {
        choices[i]->setTitle(titles[i]);
        choices[i]->setDescription(descriptions[i]);
    }
    saveButton()->retranslate();
}
