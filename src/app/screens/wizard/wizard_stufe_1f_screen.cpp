/*
 * Takes the mobile number and shows a member e-mail address that the applicant cannot edit. The
 * address is worked out from the member number held by WizardApi and the mail domain in
 * AppSettings, afresh for each display and each save. refreshEmail puts it in the card when the
 * page is shown, retranslated or validated. stageData computes it again and does not read the
 * label, so the dash shown for a missing address is not saved.
 */
#include "screens/wizard/wizard_stufe_1f_screen.h"

#include "l10n/app_localizations.h"
#include "services/core/app_settings.h"
#include "services/wizard/wizard_api.h"
#include "services/wizard/wizard_text_rules.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_text_field.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Makes a wrapping label that takes its text literally, so markup characters in it are shown as
// they are. The colour is given as alpha, red, green, blue.
QLabel *stufe1fLabel(const QFont &font, QRgb color)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
    return label;
}

} // namespace

WizardStufe1fScreen::WizardStufe1fScreen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePage(WizardStep::stufe1f, std::move(data), std::move(onNext), std::move(onBack),
                      parent)
{
    setObjectName(QStringLiteral("WizardStufe1fScreen"));
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_telefon = new WizardTextField();
    m_telefon->setIconName(QStringLiteral("smartphone"));
    m_telefon->setMaxLength(20);
    m_telefon->setPhoneCharactersOnly(true);
    m_telefon->setRule(&WizardTextRules::mobile);
    // An absent number and a saved empty one are treated alike: both start with the country
    // prefix, ready for the rest to be typed.
    const QString saved = this->data().fieldText("telefon_mobil").value_or(QString());
    m_telefon->setText(saved.isEmpty() ? QStringLiteral("+49 ") : saved);
    column->addWidget(m_telefon);

    m_emailCard = new RoundedPanel();
    m_emailCard->setRadius(14);
    m_emailCard->setFill(QColor::fromRgba(Theme::onBrandPanel));
    m_emailCard->setBorder(QColor(255, 255, 255, 90));
    auto *card = new QVBoxLayout(m_emailCard);
    card->setContentsMargins(16, 14, 16, 14);
    card->setSpacing(8);
    auto *headingRow = new QHBoxLayout();
    headingRow->setSpacing(8);
    auto *at = new QLabel();
    at->setPixmap(MaterialIcons::pixmap(QStringLiteral("alternate_email"), Qt::white, 22,
                                        devicePixelRatioF()));
    headingRow->addWidget(at, 0, Qt::AlignVCenter);
    m_emailHeading = stufe1fLabel(Theme::font(14.0 / 14.0, QFont::Bold), 0xFFFFFFFF);
    headingRow->addWidget(m_emailHeading, 1);
    card->addLayout(headingRow);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Scales the theme's size by 16/14, so a base of 10.5 points gives 12. The system's fixed font
    // brings its own size, which would not follow the theme.
    fixed.setPointSizeF(Theme::font().pointSizeF() * 16.0 / 14.0);
    fixed.setBold(true);
    m_email = stufe1fLabel(fixed, 0xFFFFFFFF);
    // Lets the address be selected and copied by mouse or keyboard while it stays read-only.
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    card->addWidget(m_email);
    m_emailHelper = stufe1fLabel(Theme::font(12.5 / 14.0), 0xFFFFFFFF);
    card->addWidget(m_emailHelper);
    column->addWidget(m_emailCard);
    setStageContent(content);
    retranslate();
}

// For example, "A123" gives "123@" followed by the domain. A single character would leave nothing
// before the "@", so it gives an empty result, as a missing number does. The optional is tested
// first, because its size may not be read when it is empty.
QString WizardStufe1fScreen::derivedEmail(const std::optional<QString> &mitgliedernummer)
{
    if (!mitgliedernummer || mitgliedernummer->size() < 2)
        return QString();
    return mitgliedernummer->mid(1) + QLatin1Char('@') + AppSettings::instance().memberMailDomain();
}

// Asks for the member number on every call, so a number that arrives while the page is open is
// picked up.
QString WizardStufe1fScreen::currentEmail() const
{
    return derivedEmail(WizardApi::instance().mitgliedernummer());
}

QString WizardStufe1fScreen::shownEmail() const
{
    return m_email->text();
}

// The accessible name is set along with the text, so that a screen reader does not keep an earlier
// address.
void WizardStufe1fScreen::refreshEmail()
{
    const QString email = currentEmail();
    m_email->setText(email.isEmpty() ? QStringLiteral("—") : email);
    m_email->setAccessibleName(m_email->text());
}

QString WizardStufe1fScreen::stageTitle(const AppLocalizations &texts) const
{
    return texts.wizardStufe1fTitle();
}

QString WizardStufe1fScreen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardStufe1fPrompt();
}

// Brings the shown address up to date first, so the applicant sees what stageData would work out
// now. The address has no part in the result; the phone number alone decides it.
bool WizardStufe1fScreen::validateForm()
{
    refreshEmail();
    return m_telefon->validate();
}

WizardStageAnswers WizardStufe1fScreen::stageData() const
{
    WizardStageAnswers saved;
    saved.setText("telefon_mobil", m_telefon->trimmedText());
    // Empty when there is no usable member number, since the dash belongs to the label only.
    saved.setText("email", currentEmail());
    return saved;
}

void WizardStufe1fScreen::retranslateStage(const AppLocalizations &texts)
{
    m_telefon->setLabel(texts.wizardStufe1fTelefonLabel());
    m_telefon->setHelper(texts.wizardStufe1fTelefonHelper());
    m_emailHeading->setText(texts.wizardStufe1fEmailLabel());
    m_emailHelper->setText(texts.wizardStufe1fEmailHelper());
    refreshEmail();
}

void WizardStufe1fScreen::showEvent(QShowEvent *event)
{
    WizardStagePage::showEvent(event);
    // The member number may have come with a state read since the page was made.
    refreshEmail();
}
