#include "screens/wizard/wizard_stufe_1b1_screen.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_parent_relation_codes.h"
#include "services/wizard/wizard_text_rules.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_text_field.h"

#include <QLabel>
#include <QVBoxLayout>

WizardStufe1b1Screen::WizardStufe1b1Screen(WizardData data, Next onNext, Back onBack,
                                           QWidget *parent)
    : WizardStagePage(WizardStep::stufe1b1, std::move(data), std::move(onNext), std::move(onBack),
                      parent)
{
    setObjectName(QStringLiteral("WizardStufe1b1Screen"));
    const WizardData &saved = this->data();
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_vorname = new WizardTextField();
    m_vorname->setMaxLength(100);
    m_vorname->setRule(&WizardTextRules::name);
    m_vorname->setText(saved.fieldText("parent_hint_vorname").value_or(QString()));
    column->addWidget(m_vorname);
    m_nachname = new WizardTextField();
    m_nachname->setMaxLength(100);
    m_nachname->setRule(&WizardTextRules::name);
    m_nachname->setText(saved.fieldText("parent_hint_nachname").value_or(QString()));
    column->addWidget(m_nachname);
    m_telefon = new WizardTextField();
    m_telefon->setIconName(QStringLiteral("phone"));
    m_telefon->setMaxLength(20);
    m_telefon->setPhoneCharactersOnly(true);
    m_telefon->setRule(&WizardTextRules::phone);
    m_telefon->setText(saved.fieldText("parent_hint_telefon").value_or(QString()));
    column->addWidget(m_telefon);
    m_relationHeading = new QLabel();
    m_relationHeading->setTextFormat(Qt::PlainText);
    m_relationHeading->setWordWrap(true);
    m_relationHeading->setFont(Theme::font(15.0 / 14.0, QFont::Bold));
    QPalette white = m_relationHeading->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_relationHeading->setPalette(white);
    column->addSpacing(4);
    column->addWidget(m_relationHeading);
    m_relation = saved.fieldText("parent_hint_relation").value_or(QString());
    for (const QString &code : WizardParentRelationCodes::codes()) {
        auto *tile = new WizardChoiceCard();
        tile->setSelected(code == m_relation);
        connect(tile, &WizardChoiceCard::clicked, this, [this, code] { choose(code); });
        column->addWidget(tile);
        m_tiles.append(tile);
    }
    setStageContent(content);
    retranslate();
}

void WizardStufe1b1Screen::choose(const QString &code)
{
    m_relation = code;
    const QStringList &codes = WizardParentRelationCodes::codes();
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setSelected(codes.at(i) == code);
}

QString WizardStufe1b1Screen::stageTitle(const AppLocalizations &texts) const
{
    return texts.wizardStufe1b1Title();
}

QString WizardStufe1b1Screen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardStufe1b1Prompt();
}

bool WizardStufe1b1Screen::validateForm()
{
    bool valid = m_vorname->validate();
    valid = m_nachname->validate() && valid;
    valid = m_telefon->validate() && valid;
    return valid;
}

std::optional<WizardStagePage::Notice> WizardStufe1b1Screen::checkBeforeSave()
{
    if (!m_relation.isEmpty())
        return std::nullopt;
    const AppLocalizations *texts = AppLocalizations::of(this);
    return Notice{texts ? texts->wizardErrRequired() : QString(), Snackbar::Kind::Error};
}

WizardStageAnswers WizardStufe1b1Screen::stageData() const
{
    WizardStageAnswers saved;
    saved.setText("parent_hint_vorname", m_vorname->trimmedText());
    saved.setText("parent_hint_nachname", m_nachname->trimmedText());
    saved.setText("parent_hint_telefon", m_telefon->trimmedText());
    saved.setText("parent_hint_relation", m_relation);
    return saved;
}

void WizardStufe1b1Screen::retranslateStage(const AppLocalizations &texts)
{
    m_vorname->setLabel(texts.wizardStufe1b1VornameLabel());
    m_vorname->setHelper(texts.wizardStufe1b1VornameHelper());
    m_nachname->setLabel(texts.wizardStufe1b1NachnameLabel());
    m_nachname->setHelper(texts.wizardStufe1b1NachnameHelper());
    m_telefon->setLabel(texts.wizardStufe1b1TelefonLabel());
    m_telefon->setHelper(texts.wizardStufe1b1TelefonHelper());
    m_relationHeading->setText(texts.wizardStufe1b1RelationLabel());
    const QStringList &codes = WizardParentRelationCodes::codes();
    for (int i = 0; i < m_tiles.size(); ++i) {
        const QString label = WizardParentRelationCodes::label(codes.at(i), texts);
        m_tiles.at(i)->setTitle(label);
        m_tiles.at(i)->setAccessibleName(label);
    }
}
