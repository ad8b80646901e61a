#include "widgets/verification/verification_stufe2_form.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_membership_type.h"
#include "widgets/kit/plain_text.h"
#include "widgets/verification/verification_choice_box.h"
#include "widgets/verification/verification_save_button.h"

#include <QLabel>
#include <QVBoxLayout>

VerificationStufe2Form::VerificationStufe2Form(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VerificationStufe2Form"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_prompt = PlainText::label(QString(), this);
    m_prompt->setWordWrap(true);
    column->addWidget(m_prompt);
    for (const QString &code : WizardMembershipType::codes()) {
        auto *box = new VerificationChoiceBox(code, QString(), this);
        connect(box, &VerificationChoiceBox::chosen, this, &VerificationStufe2Form::choose);
        m_boxes << box;
        column->addWidget(box);
    }
    m_save = VerificationSaveButton::appendTo(this, column, &VerificationStufe2Form::saveRequested);
    retranslate();
}

void VerificationStufe2Form::setMitgliedsart(std::optional<QString> code)
{
    m_mitgliedsart = std::move(code);
    for (VerificationChoiceBox *box : m_boxes)
        box->setSelected(m_mitgliedsart == box->code());
}

void VerificationStufe2Form::choose(const QString &code)
{
    if (m_editable)
        setMitgliedsart(code);
}

void VerificationStufe2Form::setEditable(bool editable)
{
    m_editable = editable;
    for (VerificationChoiceBox *box : m_boxes)
        box->setEditable(editable);
    m_save->setVisible(editable);
}

void VerificationStufe2Form::setSaving(bool saving)
{
    m_save->setSaving(saving);
}

void VerificationStufe2Form::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_prompt->setText(l10n->selectMemberTypePrompt());
    const QString titles[] = {l10n->memberType_ordentlich(), l10n->memberType_foerder(),
                              l10n->memberType_ehren()};
    const QString descriptions[] = {l10n->memberDesc_ordentlich(), l10n->memberDesc_foerder(),
                                    l10n->memberDesc_ehren()};
    for (int i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->setTitle(titles[i]);
        m_boxes[i]->setDescription(descriptions[i]);
    }
    m_save->retranslate();
}
