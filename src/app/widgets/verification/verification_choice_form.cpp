/*
 * Lays out a column of choice boxes ended by a save row and passes a tap on to the subclass's
 * choose() while editing is allowed; a subclass adds its choices first and then the save button.
 */
#include "widgets/verification/verification_choice_form.h"

#include "widgets/verification/verification_choice_box.h"
#include "widgets/verification/verification_save_button.h"

#include <QVBoxLayout>

VerificationChoiceForm::VerificationChoiceForm(QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
}

void VerificationChoiceForm::addChoice(const QString &code, const QString &iconName)
{
    auto *box = new VerificationChoiceBox(code, iconName, this);
    connect(box, &VerificationChoiceBox::chosen, this, [this](const QString &chosen) {
        if (m_editable)
            choose(chosen);
    });
    m_boxes << box;
    m_column->addWidget(box);
}

void VerificationChoiceForm::appendSaveButton()
{
    m_save =
        VerificationSaveButton::appendTo(this, m_column, &VerificationChoiceForm::saveRequested);
}

// Needs appendSaveButton() to have run, because m_save is null until then; the same holds for
// setSaving().
void VerificationChoiceForm::setEditable(bool editable)
{
    m_editable = editable;
    for (VerificationChoiceBox *box : m_boxes)
        box->setEditable(editable);
    applyEditable(editable);
    m_save->setVisible(editable);
}

void VerificationChoiceForm::setSaving(bool saving)
{
    m_save->setSaving(saving);
}
