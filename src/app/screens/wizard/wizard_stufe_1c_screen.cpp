#include "screens/wizard/wizard_stufe_1c_screen.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_gender_codes.h"
#include "services/wizard/wizard_marital_status_codes.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_choice_card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *stufe1cSectionTitle()
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(15.0 / 14.0, QFont::Bold));
    QPalette white = label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(white);
    return label;
}

// One tile per code; a click chooses its code and marks only its tile.
QList<WizardChoiceCard *> stufe1cRadioTiles(QWidget *owner, QVBoxLayout *column,
                                            const QStringList &codes, QString *chosen)
{
    QList<WizardChoiceCard *> made;
    for (const QString &code : codes) {
        auto *tile = new WizardChoiceCard();
        tile->setSelected(code == *chosen);
        column->addWidget(tile);
        made.append(tile);
    }
    for (int i = 0; i < made.size(); ++i) {
        QObject::connect(made.at(i), &WizardChoiceCard::clicked, owner, [made, codes, chosen, i] {
            *chosen = codes.at(i);
            for (int j = 0; j < made.size(); ++j)
                made.at(j)->setSelected(j == i);
        });
    }
    return made;
}

} // namespace

WizardStufe1cScreen::WizardStufe1cScreen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePage(WizardStep::stufe1c, std::move(data), std::move(onNext), std::move(onBack),
                      parent)
{
    setObjectName(QStringLiteral("WizardStufe1cScreen"));
    m_geschlecht = this->data().fieldText("geschlecht").value_or(QString());
    m_familienstand = this->data().fieldText("familienstand").value_or(QString());
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_geschlechtTitle = stufe1cSectionTitle();
    column->addWidget(m_geschlechtTitle);
    m_geschlechtTiles = stufe1cRadioTiles(this, column, WizardGenderCodes::codes(), &m_geschlecht);
    column->addSpacing(10);
    m_familienstandTitle = stufe1cSectionTitle();
    column->addWidget(m_familienstandTitle);
    m_familienstandTiles =
        stufe1cRadioTiles(this, column, WizardMaritalStatusCodes::codes(), &m_familienstand);
    setStageContent(content);
    retranslate();
}

QString WizardStufe1cScreen::stageTitle(const AppLocalizations &texts) const
{
    return texts.wizardStufe1cTitle();
}

QString WizardStufe1cScreen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardStufe1cPrompt();
}

std::optional<WizardStagePage::Notice> WizardStufe1cScreen::checkBeforeSave()
{
    if (!m_geschlecht.isEmpty() && !m_familienstand.isEmpty())
        return std::nullopt;
    const AppLocalizations *texts = AppLocalizations::of(this);
    return Notice{texts ? texts->wizardErrRequired() : QString(), Snackbar::Kind::Error};
}

WizardStageAnswers WizardStufe1cScreen::stageData() const
{
    WizardStageAnswers saved;
    saved.setText("geschlecht", m_geschlecht);
    saved.setText("familienstand", m_familienstand);
    return saved;
}

void WizardStufe1cScreen::retranslateStage(const AppLocalizations &texts)
{
    m_geschlechtTitle->setText(texts.wizardStufe1cGeschlechtLabel());
    m_familienstandTitle->setText(texts.wizardStufe1cFamilienstandLabel());
    const QStringList &genders = WizardGenderCodes::codes();
    for (int i = 0; i < m_geschlechtTiles.size(); ++i) {
        const QString label = WizardGenderCodes::label(genders.at(i), texts);
        m_geschlechtTiles.at(i)->setTitle(label);
        m_geschlechtTiles.at(i)->setAccessibleName(label);
    }
    const QStringList &states = WizardMaritalStatusCodes::codes();
    for (int i = 0; i < m_familienstandTiles.size(); ++i) {
        const QString label = WizardMaritalStatusCodes::label(states.at(i), texts);
        m_familienstandTiles.at(i)->setTitle(label);
        m_familienstandTiles.at(i)->setAccessibleName(label);
    }
}
