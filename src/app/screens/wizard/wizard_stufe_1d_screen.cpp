/*
 * Takes nationality and mother tongue and settles the residence status from the nationality text.
 * The text is sorted into a bucket: German and EU/EEA write their own status code, a third country
 * opens a list to choose from, and other text leaves the status as it was. deriveStatus updates
 * the value and refreshResidence then shows it, so on typing and on validating they run in that
 * order. The status member is what gets saved; the notice and the list just mirror it.
 */
#include "screens/wizard/wizard_stufe_1d_screen.h"

#include "l10n/app_localizations.h"
#include "services/core/language_service.h"
#include "services/wizard/wizard_residence_codes.h"
#include "services/wizard/wizard_text_rules.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_text_field.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Makes a wrapping label without a parent; the layout it is added to gives it one. The colour is
// read as alpha, red, green, blue: 0xFFFFCDD2 is opaque with 255, 205 and 210.
QLabel *stufe1dLabel(const QFont &font, QRgb color)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    // This is a copy of the label's palette, so it has to be set back for the colour to show.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
    return label;
}

// True for the two codes the page sets by itself. deriveStatus uses it to tell such a value from
// one chosen in the list.
bool stufe1dIsSetStatus(const QString &status)
{
    return status == QLatin1String(WizardResidenceCodes::german)
           || status == QLatin1String(WizardResidenceCodes::euEea);
}

} // namespace

// The order matters: the nationality is filled in before its signal is connected, because the
// handler needs residence widgets that are built further down. The saved status is restored and
// then derived, and retranslate comes last, when the widgets used by retranslateStage exist.
WizardStufe1dScreen::WizardStufe1dScreen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePage(WizardStep::stufe1d, std::move(data), std::move(onNext), std::move(onBack),
                      parent)
{
    setObjectName(QStringLiteral("WizardStufe1dScreen"));
    // The parameter of the same name has been moved into the base class, so the saved answers are
    // read through the accessor.
    const WizardData &saved = this->data();
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    m_staat = new WizardTextField();
    m_staat->setIconName(QStringLiteral("flag"));
    m_staat->setMaxLength(100);
    m_staat->setRule(&WizardTextRules::word);
    // A missing answer starts as "deutsch", while a saved empty one stays empty; has() tells the
    // two apart.
    m_staat->setText(saved.has("staatsangehoerigkeit")
                         ? saved.fieldText("staatsangehoerigkeit").value_or(QString())
                         : QStringLiteral("deutsch"));
    column->addWidget(m_staat);

    // Notice and list share one place in the column. Which of them is current is also what
    // showsResidenceList reports.
    m_residence = new QStackedWidget();
    m_notice = new RoundedPanel();
    m_notice->setRadius(12);
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(14, 12, 14, 12);
    noticeRow->setSpacing(10);
    m_noticeIcon = new QLabel();
    m_noticeIcon->setFixedSize(24, 24);
    noticeRow->addWidget(m_noticeIcon, 0, Qt::AlignTop);
    m_noticeText = stufe1dLabel(Theme::font(14.0 / 14.0), 0xFFFFFFFF);
    noticeRow->addWidget(m_noticeText, 1);
    m_residence->addWidget(m_notice);

    m_listBox = new QWidget();
    auto *listColumn = new QVBoxLayout(m_listBox);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(4);
    m_listLabel = stufe1dLabel(Theme::font(13.0 / 14.0, QFont::DemiBold), 0xFFFFFFFF);
    listColumn->addWidget(m_listLabel);
    m_list = new QComboBox();
    m_list->setMinimumHeight(44);
    // As wide as the page; long labels are cut with an ellipsis.
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the policy above, the width hint comes from eight characters and not from the longest
    // label.
    m_list->setMinimumContentsLength(8);
    m_list->view()->setTextElideMode(Qt::ElideRight);
    m_list->setStyleSheet(QStringLiteral(
        "QComboBox { background: white; color: #0D47A1; border: 2px solid transparent;"
        " border-radius: 10px; padding: 0 10px; }"
        "QComboBox:focus { border-color: #90CAF9; }"
        "QComboBox QAbstractItemView { background: white; color: #0D47A1; }"));
    m_list->setIconSize(QSize(20, 20));
    // The code is stored both as text and as data. retranslateStage later replaces the text by
    // position, while findData and the selection handler use the data, so the items must stay in
    // the order of codes().
    for (const QString &code : WizardResidenceCodes::codes())
        m_list->addItem(MaterialIcons::icon(QStringLiteral("badge"), QColor(0x0D, 0x47, 0xA1), 20),
                        code, code);
    listColumn->addWidget(m_list);
    m_listHelper = stufe1dLabel(Theme::font(12.0 / 14.0), 0xFFFFFFFF);
    m_listHelper->setContentsMargins(4, 0, 4, 0);
    listColumn->addWidget(m_listHelper);
    m_listError = stufe1dLabel(Theme::font(12.5 / 14.0, QFont::DemiBold), 0xFFFFCDD2);
    Theme::setOnBrandChip(m_listError, QColor(0xFF, 0xCD, 0xD2));
    m_listError->hide();
    listColumn->addWidget(m_listError);
    m_residence->addWidget(m_listBox);
    column->addWidget(m_residence);

    m_muttersprache = new WizardTextField();
    m_muttersprache->setIconName(QStringLiteral("translate"));
    m_muttersprache->setMaxLength(50);
    m_muttersprache->setRule(&WizardTextRules::word);
    m_muttersprache->setText(saved.has("muttersprache")
                                 ? saved.fieldText("muttersprache").value_or(QString())
                                 : LanguageService::instance().currentCode());
    column->addWidget(m_muttersprache);

    // A saved value that is neither a set status nor a listed code is dropped. The status is then
    // empty, and a third country's national has to choose again.
    const QString status = saved.fieldText("aufenthaltsstatus").value_or(QString());
    if (stufe1dIsSetStatus(status) || WizardResidenceCodes::isCode(status))
        m_aufenthaltsstatus = status;
    // Settles a saved status that disagrees with the nationality: a list code saved beside a
    // German nationality becomes the German code.
    deriveStatus();

    connect(m_staat, &WizardTextField::textChanged, this,
            &WizardStufe1dScreen::onCitizenshipChanged);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // refreshResidence can move the selection without writing to the status.
    connect(m_list, &QComboBox::activated, this,
            [this](int index) { m_aufenthaltsstatus = m_list->itemData(index).toString(); });
    setStageContent(content);
    retranslate();
}

// Worked out from the field's text on every call, so there is no stored bucket that could lag
// behind the typing.
WizardCitizenshipBucket WizardStufe1dScreen::bucket() const
{
    return wizardCitizenshipBucket(m_staat->text());
}

// Going from a third country to German replaces a chosen list code. Going back clears the German
// code, so the status is empty until a new choice is made.
void WizardStufe1dScreen::deriveStatus()
{
    switch (bucket()) {
    case WizardCitizenshipBucket::german:
        m_aufenthaltsstatus = QString::fromLatin1(WizardResidenceCodes::german);
        break;
    case WizardCitizenshipBucket::euEea:
        m_aufenthaltsstatus = QString::fromLatin1(WizardResidenceCodes::euEea);
        break;
    case WizardCitizenshipBucket::thirdCountry:
        if (stufe1dIsSetStatus(m_aufenthaltsstatus))
            m_aufenthaltsstatus.clear();
        break;
    // Text in no bucket keeps the status, so a list choice survives an edit that passes through
    // this state.
    case WizardCitizenshipBucket::none:
        break;
    }
}

// The status comes first, because refreshResidence selects the list item from it.
void WizardStufe1dScreen::onCitizenshipChanged()
{
    deriveStatus();
    refreshResidence();
}

bool WizardStufe1dScreen::showsResidenceList() const
{
    return m_residence->currentWidget() == m_listBox;
}

// Empty while the list is shown, although the hidden label keeps its last text.
QString WizardStufe1dScreen::residenceNoticeText() const
{
    return showsResidenceList() ? QString() : m_noticeText->text();
}

QString WizardStufe1dScreen::residenceErrorText() const
{
    return m_listErrorShown ? m_listError->text() : QString();
}

// Brings the residence place in line with the bucket and the status without changing either. If no
// translations are found the texts are empty, but the switch between notice and list still
// happens.
void WizardStufe1dScreen::refreshResidence()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    const WizardCitizenshipBucket current = bucket();
    if (current == WizardCitizenshipBucket::thirdCountry) {
        m_residence->setCurrentWidget(m_listBox);
        const int index = m_list->findData(m_aufenthaltsstatus);
        // Index -1 leaves nothing selected. It is needed because a combo box selects its first
        // item when it is filled, which would look like an answer nobody gave.
        m_list->setCurrentIndex(m_aufenthaltsstatus.isEmpty() ? -1 : index);
    } else {
        m_residence->setCurrentWidget(m_notice);
        QString icon = QStringLiteral("info_outline");
        QString text;
        qreal opacity = 0.10;
        if (current == WizardCitizenshipBucket::german) {
            icon = QStringLiteral("how_to_reg");
            text = texts ? texts->wizardStufe1dAufenthaltGerman() : QString();
            opacity = 0.20;
        } else if (current == WizardCitizenshipBucket::euEea) {
            icon = QStringLiteral("public");
            text = texts ? texts->wizardStufe1dAufenthaltEuEea() : QString();
            opacity = 0.20;
        } else {
            text = texts ? texts->wizardStufe1dAufenthaltAwaitingCitizenship() : QString();
        }
        // The waiting notice is plainer; the two answers stand out.
        const int alpha = 255;
        // The fraction becomes an alpha of 0 to 255: 0.20 gives 51, and 0.10 gives 25.5, cut to
        // 25.
        m_notice->setFill(QColor(0, 0, 0, int(opacity * 255)));
        m_notice->setBorder(QColor(255, 255, 255, 90));
        // Drawn for the screen's pixel ratio, so that the icon stays sharp on high-density
        // screens.
        m_noticeIcon->setPixmap(
            MaterialIcons::pixmap(icon, QColor(255, 255, 255, alpha), 22, devicePixelRatioF()));
        QPalette palette = m_noticeText->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 255, 255, alpha));
        m_noticeText->setPalette(palette);
        m_noticeText->setText(text);
    }
    // The flag is raised in validateForm alone, so the error does not appear before a first check.
    // It is also hidden while the notice is shown.
    m_listError->setText(texts ? texts->wizardErrRequired() : QString());
    m_listError->setVisible(m_listErrorShown && showsResidenceList());
}

QString WizardStufe1dScreen::stageTitle(const AppLocalizations &texts) const
{
    return texts.wizardStufe1dTitle();
}

QString WizardStufe1dScreen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardStufe1dPrompt();
}

// Derives the status once more before judging it, so that the check and the saved value rest on
// the current text.
bool WizardStufe1dScreen::validateForm()
{
    deriveStatus();
    bool valid = m_staat->validate();
    // validate() stands on the left so that it runs even when the nationality has failed.
    valid = m_muttersprache->validate() && valid;
    m_listErrorShown =
        bucket() == WizardCitizenshipBucket::thirdCountry && m_aufenthaltsstatus.isEmpty();
    // Must follow the flag, which decides whether the error label is visible.
    refreshResidence();
    return valid && !m_listErrorShown;
}

// Objects only when a third country's national has no status; German and EU/EEA nationals have
// theirs set by deriveStatus.
std::optional<WizardStagePage::Notice> WizardStufe1dScreen::checkBeforeSave()
{
    if (bucket() != WizardCitizenshipBucket::thirdCountry || !m_aufenthaltsstatus.isEmpty())
        return std::nullopt;
    const AppLocalizations *texts = AppLocalizations::of(this);
    return Notice{texts ? texts->wizardStufe1dAufenthaltRequired() : QString(),
                  Snackbar::Kind::Error};
}

// The status goes out as its code and not as the label shown, so the answer does not depend on the
// language.
WizardStageAnswers WizardStufe1dScreen::stageData() const
{
    WizardStageAnswers saved;
    saved.setText("staatsangehoerigkeit", m_staat->trimmedText());
    saved.setText("aufenthaltsstatus", m_aufenthaltsstatus);
    saved.setText("muttersprache", m_muttersprache->trimmedText());
    return saved;
}

void WizardStufe1dScreen::retranslateStage(const AppLocalizations &texts)
{
    m_staat->setLabel(texts.wizardStufe1dStaatLabel());
    m_staat->setHelper(texts.wizardStufe1dStaatHelper());
    m_muttersprache->setLabel(texts.wizardStufe1dMutterspracheLabel());
    m_muttersprache->setHelper(texts.wizardStufe1dMutterspracheHelper());
    m_listLabel->setText(texts.wizardStufe1dAufenthaltLabel());
    m_listHelper->setText(texts.wizardStufe1dAufenthaltHelper());
    m_list->setAccessibleName(texts.wizardStufe1dAufenthaltLabel());
    m_list->setPlaceholderText(texts.wizardStufe1dAufenthaltLabel());
    // Only the item texts change. The data and the selection stay, so a choice survives a change
    // of language.
    const QStringList &codes = WizardResidenceCodes::codes();
    for (int i = 0; i < codes.size(); ++i)
        m_list->setItemText(i, WizardResidenceCodes::residenceTitleLabel(codes.at(i), texts));
    // The notice and error texts are set there, because they depend on the bucket and the error
    // state.
    refreshResidence();
}
