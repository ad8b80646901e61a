/*
 * Collects the postal address in five text fields, laid out as street and house number, postcode
 * and town, then country. One helper builds the fields and fills them from the saved answers, and
 * the constructor arranges them. Validation goes through all five, and stageData returns their
 * trimmed texts under the same keys they were read from. The fields hold the only working copy of
 * the address.
 */
#include "screens/wizard/wizard_stufe_1e_screen.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_text_rules.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The key must be the one stageData writes, or the saved answer will not come back when the page
// is opened again. A missing answer gives an empty field. The field has no parent yet; it gets one
// through the layout the caller puts it in.
WizardTextField *stufe1eField(const WizardData &data, const char *key, int maxLength,
                              WizardTextField::Rule rule)
{
    auto *field = new WizardTextField();
    field->setMaxLength(maxLength);
    field->setCounterVisible(false);
    field->setHelperLines(2);
    field->setRule(std::move(rule));
    field->setText(data.fieldText(key).value_or(QString()));
    return field;
}

} // namespace

WizardStufe1eScreen::WizardStufe1eScreen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePage(WizardStep::stufe1e, std::move(data), std::move(onNext), std::move(onBack),
                      parent)
{
    setObjectName(QStringLiteral("WizardStufe1eScreen"));
    // Read through the accessor, because the parameter has already been moved into the base class.
    const WizardData &saved = this->data();
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    m_strasse = stufe1eField(saved, "strasse", 255, &WizardTextRules::street);
    m_strasse->setIconName(QStringLiteral("home"));
    m_hausnummer = stufe1eField(saved, "hausnummer", 20, &WizardTextRules::hausnummer);
    auto *streetRow = new QHBoxLayout();
    streetRow->setSpacing(10);
    // The stretch factors share the width 3 to 1. In a row 410 wide, the spacing of 10 leaves 400:
    // 300 for the street and 100 for the number, as far as their minimum widths allow. Top
    // alignment keeps the two level when one grows taller.
    streetRow->addWidget(m_strasse, 3, Qt::AlignTop);
    streetRow->addWidget(m_hausnummer, 1, Qt::AlignTop);
    auto *streetBlock = new QVBoxLayout();
    streetBlock->setSpacing(2);
    streetBlock->addLayout(streetRow);
    // The street's helper text is a label of its own below the row, so it can use the full width
    // and not just the street's share.
    m_strasseHelper = new QLabel();
    m_strasseHelper->setTextFormat(Qt::PlainText);
    m_strasseHelper->setWordWrap(true);
    m_strasseHelper->setFont(Theme::font(12.0 / 14.0));
    m_strasseHelper->setContentsMargins(4, 0, 4, 0);
    QPalette pale = m_strasseHelper->palette();
    pale.setColor(QPalette::WindowText, Qt::white);
    m_strasseHelper->setPalette(pale);
    streetBlock->addWidget(m_strasseHelper);
    column->addLayout(streetBlock);

    m_plz = stufe1eField(saved, "plz", 10, &WizardTextRules::plz);
    // The postcode keeps this width and the town takes the rest: 280 of a row 410 wide, after the
    // spacing of 10.
    m_plz->setFixedWidth(120);
    m_ort = stufe1eField(saved, "ort", 100, &WizardTextRules::city);
    auto *townRow = new QHBoxLayout();
    townRow->setSpacing(10);
    townRow->addWidget(m_plz, 0, Qt::AlignTop);
    townRow->addWidget(m_ort, 1, Qt::AlignTop);
    column->addLayout(townRow);

    m_land = stufe1eField(saved, "land", 100, &WizardTextRules::city);
    m_land->setIconName(QStringLiteral("public"));
    // Only an absent country starts as Germany; a saved empty one stays empty.
    if (!saved.has("land"))
        m_land->setText(QStringLiteral("Deutschland"));
    column->addWidget(m_land);
    setStageContent(content);
    retranslate();
}

QString WizardStufe1eScreen::stageTitle(const AppLocalizations &texts) const
{
    return texts.wizardStufe1eTitle();
}

QString WizardStufe1eScreen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardStufe1ePrompt();
}

// validate() comes before the && so that it runs on each field even after an earlier one has
// failed. With the operands swapped, the first failure would leave the later fields unchecked.
bool WizardStufe1eScreen::validateForm()
{
    bool valid = true;
    for (WizardTextField *field : {m_strasse, m_hausnummer, m_plz, m_ort, m_land})
        valid = field->validate() && valid;
    return valid;
}

WizardStageAnswers WizardStufe1eScreen::stageData() const
{
    WizardStageAnswers saved;
    saved.setText("strasse", m_strasse->trimmedText());
    saved.setText("hausnummer", m_hausnummer->trimmedText());
    saved.setText("plz", m_plz->trimmedText());
    saved.setText("ort", m_ort->trimmedText());
    saved.setText("land", m_land->trimmedText());
    return saved;
}

// The street's helper goes to the separate label under the row, not to the field as the country's
// does.
void WizardStufe1eScreen::retranslateStage(const AppLocalizations &texts)
{
    m_strasse->setLabel(texts.wizardStufe1eStrasseLabel());
    m_strasseHelper->setText(texts.wizardStufe1eStrasseHelper());
    m_hausnummer->setLabel(texts.wizardStufe1eHausnummerLabel());
    m_plz->setLabel(texts.wizardStufe1ePlzLabel());
    m_ort->setLabel(texts.wizardStufe1eOrtLabel());
    m_land->setLabel(texts.wizardStufe1eLandLabel());
    m_land->setHelper(texts.wizardStufe1eLandHelper());
}
