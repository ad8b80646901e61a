/*
 * Lets the applicant choose from when the membership counts and shows what that start means for
 * the fee. The constructor takes an earlier answer from the wizard data and builds one card per
 * code of WizardMembershipStart, a date field and two notice boxes. A tap on a card goes through
 * choose(), a tap on the date field through pickDate() and runPickDate(); both change a member and
 * then call refreshBody(), which redraws from the members alone. On leaving the stage,
 * checkBeforeSave() can object with a notice, and stageData() turns the same members into the
 * saved texts.
 */
#include "screens/wizard/wizard_stufe_5_screen.h"

#include "l10n/app_localizations.h"
#include "services/core/app_settings.h"
#include "services/wizard/wizard_membership_start.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "utils/localized_date.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/date_picker_dialog.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_notice_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by the date field and the fee preview, so both appear at the same pace.
constexpr std::chrono::milliseconds stufe5FadeIn{250};

} // namespace

// By the time the members are initialised the parameter data has been moved into the base, so the
// saved option and date are read through this->data().
WizardStufe5Screen::WizardStufe5Screen(WizardData data, bool beitragsfrei, Next onNext, Back onBack,
                                       QWidget *parent)
    : WizardStagePage(WizardStep::stufe5, std::move(data), std::move(onNext), std::move(onBack),
                      parent)
    , m_beitragsfrei(beitragsfrei)
    , m_beginnOption(this->data().text(WizardMembershipStart::optionKey))
    , m_beginnDatum(this->data().date(WizardMembershipStart::dateKey))
{
    setObjectName(QStringLiteral("WizardStufe5Screen"));
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // One icon per code, in the order of WizardMembershipStart::codes(). The loop reads
    // icons.at(i) for each code, so a fourth code needs a fourth icon here.
    const QStringList icons = {QStringLiteral("check_circle"), QStringLiteral("history"),
                               QStringLiteral("date_range")};
    const QStringList codes = WizardMembershipStart::codes();
    for (int i = 0; i < codes.size(); ++i) {
        auto *card = new WizardChoiceCard();
        const QString code = codes.at(i);
        card->setObjectName(QStringLiteral("mitgliedschaftsbeginn_") + code);
        card->setIconName(icons.at(i));
        // The code is captured by value because the loop's variable is gone when the click comes.
        connect(card, &WizardChoiceCard::clicked, this, [this, code] { choose(code); });
        column->addWidget(card);
        m_cards.append(card);
    }

    m_dateField = new QPushButton();
    m_dateField->setObjectName(QStringLiteral("mitgliedschaftsbeginn_datum"));
    m_dateField->setCursor(Qt::PointingHandCursor);
    m_dateField->setStyleSheet(
        QStringLiteral("QPushButton { background: rgba(0,0,0,0.18); border: 1px solid "
                       "rgba(255,255,255,0.45); border-radius: 14px; text-align: left; }"
                       "QPushButton:focus { border: 2px solid white; }"));
    auto *fieldRow = new QHBoxLayout(m_dateField);
    fieldRow->setContentsMargins(14, 10, 14, 10);
    fieldRow->setSpacing(12);
    auto *calendar = new QLabel();
    // The icon lies on top of the button; without this attribute it could take the click that is
    // meant for the button.
    calendar->setAttribute(Qt::WA_TransparentForMouseEvents);
    calendar->setPixmap(MaterialIcons::pixmap(QStringLiteral("event"), Qt::white, 24));
    fieldRow->addWidget(calendar, 0, Qt::AlignVCenter);
    auto *fieldTexts = new QVBoxLayout();
    fieldTexts->setSpacing(2);
    m_dateLabel = PlainText::cardLabel(Theme::font(15.0 / 14.0, QFont::DemiBold), Qt::white);
    fieldTexts->addWidget(m_dateLabel);
    m_rangeLabel = PlainText::cardLabel(Theme::font(12.0 / 14.0), Qt::white);
    fieldTexts->addWidget(m_rangeLabel);
    fieldRow->addLayout(fieldTexts, 1);
    m_dateField->setMinimumHeight(64);
    connect(m_dateField, &QPushButton::clicked, this, &WizardStufe5Screen::pickDate);
    column->addWidget(m_dateField);

    m_feePreview = new WizardNoticeBox();
    m_feePreview->setObjectName(QStringLiteral("feePreview"));
    column->addWidget(m_feePreview);
    m_kuendigung = new WizardNoticeBox();
    m_kuendigung->setTone(WizardNoticeBox::Tone::Blue);
    m_kuendigung->setIconName(QStringLiteral("info_outline"));
    column->addWidget(m_kuendigung);
    setStageContent(content);
    // Set before the first refreshBody(), so a page reopened with this option already saved has
    // the field in place and doesn't fade it in.
    m_dateField->setVisible(m_beginnOption == WizardMembershipStart::anderesDatum);
    // Comes last because retranslateStage() and refreshBody() use the cards, the labels and both
    // boxes without a null check.
    retranslate();
}

QString WizardStufe5Screen::stageTitle(const AppLocalizations &texts) const
{
    return texts.wizardStufe5Title();
}

QString WizardStufe5Screen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardStufe5Prompt();
}

std::optional<WizardStagePage::Notice> WizardStufe5Screen::checkBeforeSave()
{
    // Without localisations the notice has no text but is still returned, so an incomplete answer
    // is held back either way.
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!m_beginnOption)
        return Notice{texts ? texts->wizardErrRequired() : QString(), Snackbar::Kind::Error};
    // Asked only once an option is there. No value from savedDate() means that the option still
    // lacks its date, which earns a warning, not an error.
    if (!WizardMembershipStart::savedDate(*m_beginnOption, m_beginnDatum))
        return Notice{texts ? texts->wizardStufe5PickDateFirst() : QString(),
                      Snackbar::Kind::Warning};
    return std::nullopt;
}

WizardStageAnswers WizardStufe5Screen::stageData() const
{
    // Works without a chosen option too: a missing option or date is written as an empty text, so
    // both keys are set in the answers every time.
    const QString option = m_beginnOption.value_or(QString());
    WizardStageAnswers saved;
    saved.setText(WizardMembershipStart::optionKey, option);
    saved.setText(WizardMembershipStart::dateKey,
                  WizardMembershipStart::savedDate(option, m_beginnDatum).value_or(QString()));
    return saved;
}

void WizardStufe5Screen::retranslateStage(const AppLocalizations &texts)
{
    // Cards and codes share their indexes, since the constructor appended one card per code in
    // this order.
    const QStringList codes = WizardMembershipStart::codes();
    for (int i = 0; i < codes.size(); ++i) {
        m_cards.at(i)->setTitle(WizardMembershipStart::title(codes.at(i), texts));
        m_cards.at(i)->setBody(WizardMembershipStart::body(codes.at(i), texts));
    }
    m_kuendigung->setBody(texts.wizardStufe5KuendigungInfo());
    // The date texts and the fee preview depend on the language as well, and refreshBody() is
    // where they are written.
    refreshBody();
}

void WizardStufe5Screen::choose(const QString &code)
{
    // The picked date is left alone, so going to another option and back finds it again.
    m_beginnOption = code;
    refreshBody();
}

void WizardStufe5Screen::refreshBody()
{
    // May be null. Selection and visibility are brought up to date first, as they need no texts;
    // only the wording below waits for localisations.
    const AppLocalizations *texts = AppLocalizations::of(this);
    const QString option = m_beginnOption.value_or(QString());
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards.at(i)->setSelected(option == WizardMembershipStart::codes().at(i));

    const bool withDate = option == WizardMembershipStart::anderesDatum;
    // isHidden() looks at the field's own state, not at whether the page is on screen. The fade
    // therefore runs only on the change from hidden to shown, and a redraw with the same option
    // doesn't restart it.
    if (withDate && m_dateField->isHidden()) {
        m_dateField->show();
        Animations::fadeIn(m_dateField, stufe5FadeIn);
    }
    // Changes nothing right after the show() above; its work is to hide the field when another
    // option is chosen.
    m_dateField->setVisible(withDate);

    // No value means there is no fee period to preview, and the box is hidden. Picking another
    // date while the box is shown changes its text without a new fade.
    const std::optional<QDate> start = WizardMembershipStart::feeStart(option, m_beginnDatum);
    if (start && m_feePreview->isHidden()) {
        m_feePreview->show();
        Animations::fadeIn(m_feePreview, stufe5FadeIn);
    }
    m_feePreview->setVisible(start.has_value());
    if (!texts)
        return;

    const QString language = texts->localeName();
    QPalette palette = m_dateLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(Qt::white));
    m_dateLabel->setPalette(palette);
    m_dateLabel->setText(m_beginnDatum ? LocalizedDate::longDate(*m_beginnDatum, language)
                                       : texts->wizardStufe5PickDate());
    m_rangeLabel->setText(texts->wizardStufe5DateRange(
        LocalizedDate::mediumDate(AppSettings::foundingDate(), language)));
    // The button has no text of its own, only labels laid over it, so a screen reader gets the
    // date (or the prompt to pick one) and the allowed range from here.
    m_dateField->setAccessibleName(m_dateLabel->text() + QStringLiteral(", ")
                                   + m_rangeLabel->text());

    // The preview is hidden at this point, so its old content can stay.
    if (!start)
        return;
    // A fee-exempt applicant gets the green box whatever the start date; no months or amount are
    // worked out.
    if (m_beitragsfrei) {
        m_feePreview->setTone(WizardNoticeBox::Tone::Green);
        m_feePreview->setIconName(QStringLiteral("check_circle"));
        m_feePreview->setTitle(texts->wizardStufe5FeeExemptTitle());
        m_feePreview->setBody(texts->wizardStufe5FeeExemptBody());
        return;
    }
    // Read once, so the month count and the end date printed in the text belong to the same day
    // even around midnight.
    const QDate today = Clock::today();
    const int months = WizardMembershipStart::monthsBetween(*start, today);
    m_feePreview->setTone(WizardNoticeBox::Tone::Amber);
    m_feePreview->setIconName(QStringLiteral("info_outline"));
    m_feePreview->setTitle(texts->wizardStufe5RetroactiveTitle());
    m_feePreview->setBody(texts->wizardStufe5RetroactiveBody(
        LocalizedDate::mediumDate(*start, language), LocalizedDate::mediumDate(today, language),
        months, WizardMembershipStart::feeAmount(months)));
}

void WizardStufe5Screen::pickDate()
{
    // A second tap while the dialog is open does nothing. A QCoro task runs at once up to its
    // first suspension, so runPickDate() has set the flag before this method returns.
    if (m_pickerOpen)
        return;
    detach(runPickDate(), "WIZ");
}

QCoro::Task<> WizardStufe5Screen::runPickDate()
{
    // Made before the wait and asked after it: the page may be gone when the dialog closes, and
    // then no member may be touched.
    StillShown shown(this);
    const AppLocalizations *texts = AppLocalizations::of(this);
    DatePickerOptions options;
    options.first = AppSettings::foundingDate();
    // A device date before the founding date leaves that date alone to pick.
    options.last = std::max(Clock::today(), options.first);
    // std::clamp needs first <= last, which the std::max above guarantees. With no date yet the
    // picker opens on today; a saved date that lies one day after today opens on today too.
    options.initial =
        std::clamp(m_beginnDatum.value_or(Clock::today()), options.first, options.last);
    options.helpText = texts ? texts->wizardStufe5DatePickerHelp() : QString();
    m_pickerOpen = true;
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(this, options);
    if (!shown)
        co_return;
    m_pickerOpen = false;
    // Closing the dialog without a choice keeps the earlier date.
    if (!picked)
        co_return;
    m_beginnDatum = *picked;
    refreshBody();
}
