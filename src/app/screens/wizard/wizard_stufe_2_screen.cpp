/*
 * Offers the membership types as cards of which at most one is selected. The choice is kept in an
 * optional: a click stores the card's code, and refreshCards then marks the card that matches.
 * Cards, icons and codes are matched by position, so all three must keep the same order.
 */
#include "screens/wizard/wizard_stufe_2_screen.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_membership_type.h"
#include "widgets/wizard/wizard_choice_card.h"

#include <QVBoxLayout>

// The choice is read after the base class has taken over the data, which is why it goes through
// this->data() and not the moved parameter.
WizardStufe2Screen::WizardStufe2Screen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePage(WizardStep::stufe2, std::move(data), std::move(onNext), std::move(onBack),
                      parent)
    , m_mitgliedsart(this->data().text(WizardMembershipType::key))
{
    setObjectName(QStringLiteral("WizardStufe2Screen"));
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // There must be at least as many icons as codes, because the loop reads one for each code by
    // index.
    const QStringList icons = {QStringLiteral("stars"), QStringLiteral("favorite_border"),
                               QStringLiteral("grade")};
    const QStringList codes = WizardMembershipType::codes();
    for (int i = 0; i < codes.size(); ++i) {
        auto *card = new WizardChoiceCard();
        card->setObjectName(QStringLiteral("mitgliedsart_") + codes.at(i));
        card->setIconName(icons.at(i));
        const QString code = codes.at(i);
        // The code is captured by value, as the loop's variable is gone by the time of the click.
        connect(card, &WizardChoiceCard::clicked, this, [this, code] { choose(code); });
        column->addWidget(card);
        m_cards.append(card);
    }
    setStageContent(content);
    refreshCards();
    retranslate();
}

QString WizardStufe2Screen::stageTitle(const AppLocalizations &texts) const
{
    return texts.wizardStufe2Title();
}

QString WizardStufe2Screen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardStufe2Prompt();
}

// An empty optional means that nothing was chosen, and this is answered with the error notice.
std::optional<WizardStagePage::Notice> WizardStufe2Screen::checkBeforeSave()
{
    if (m_mitgliedsart)
        return std::nullopt;
    const AppLocalizations *texts = AppLocalizations::of(this);
    return Notice{texts ? texts->wizardErrRequired() : QString(), Snackbar::Kind::Error};
}

WizardStageAnswers WizardStufe2Screen::stageData() const
{
    WizardStageAnswers saved;
    saved.setText(WizardMembershipType::key, m_mitgliedsart.value_or(QString()));
    return saved;
}

void WizardStufe2Screen::retranslateStage(const AppLocalizations &texts)
{
    const QStringList codes = WizardMembershipType::codes();
    for (int i = 0; i < codes.size(); ++i) {
        m_cards.at(i)->setTitle(WizardMembershipType::title(codes.at(i), texts));
        m_cards.at(i)->setBody(WizardMembershipType::body(codes.at(i), texts));
    }
}

// Clicking the selected card again stores the same code, so a choice can be changed but not taken
// back.
void WizardStufe2Screen::choose(const QString &code)
{
    m_mitgliedsart = code;
    refreshCards();
}

// An empty optional equals no code, so without a choice all cards are unselected.
void WizardStufe2Screen::refreshCards()
{
    const QStringList codes = WizardMembershipType::codes();
    for (int i = 0; i < codes.size(); ++i)
        m_cards.at(i)->setSelected(m_mitgliedsart == codes.at(i));
}
