/*
 * Collects a payment method and a day of the month, both held as optionals in which an empty value
 * means not chosen yet. Card taps go to choose() and picks in the day box to chooseDay(); each
 * stores its answer and calls refreshChoices(), which copies both answers back into the widgets.
 * retranslateStage() fills in all texts and ends in the same refresh, and this is also how loaded
 * answers first appear. checkBeforeSave() demands both answers, and stageData() hands them over.
 */
#include "screens/wizard/wizard_stufe_4_screen.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_payment_day.h"
#include "services/wizard/wizard_payment_method.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_notice_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QLabel *stufe4Label(const QFont &font)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

// Settles the loaded answers first, then builds the widgets without their texts, and leaves texts
// and selection to retranslate() at the end.
WizardStufe4Screen::WizardStufe4Screen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePage(WizardStep::stufe4, std::move(data), std::move(onNext), std::move(onBack),
                      parent)
{
    setObjectName(QStringLiteral("WizardStufe4Screen"));
    // A loaded method that cannot be chosen must be chosen again.
    m_zahlungsmethode = this->data().text(WizardPaymentMethod::key);
    if (m_zahlungsmethode && !WizardPaymentMethod::isAvailable(*m_zahlungsmethode))
        m_zahlungsmethode.reset();
    // Stays empty if no day can be read, and the day box then shows its placeholder.
    m_zahlungstag = WizardPaymentDay::read(this->data().value(WizardPaymentDay::key));

    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Matched to WizardPaymentMethod::codes() by position, so a new or moved code needs the same
    // change here.
    const QStringList icons = {QStringLiteral("swap_horiz"), QStringLiteral("account_balance"),
                               QStringLiteral("repeat")};
    const QStringList codes = WizardPaymentMethod::codes();
    for (int i = 0; i < codes.size(); ++i) {
        auto *card = new WizardChoiceCard();
        const QString code = codes.at(i);
        card->setObjectName(QStringLiteral("zahlungsmethode_") + code);
        card->setIconName(icons.at(i));
        connect(card, &WizardChoiceCard::clicked, this, [this, code] { choose(code); });
        column->addWidget(card);
        m_cards.append(card);
    }
    column->addSpacing(8);
    m_dayLabel = stufe4Label(Theme::font(1.0, QFont::Bold));
    column->addWidget(m_dayLabel);
    m_dayBox = new QComboBox();
    m_dayBox->setObjectName(QStringLiteral("zahlungstag"));
    m_dayBox->setMaxVisibleItems(12);
    // Each item carries its day as data, and the text follows in retranslateStage(). Read the day
    // from the data, not from the index: with a first day of 1, index 14 holds day 15.
    for (int day = WizardPaymentDay::first; day <= WizardPaymentDay::last; ++day)
        m_dayBox->addItem(QString(), day);
    // `activated` is sent for a pick by the user and not for setCurrentIndex(), so
    // refreshChoices() can set the index without coming back through chooseDay().
    connect(m_dayBox, &QComboBox::activated, this, &WizardStufe4Screen::chooseDay);
    column->addWidget(m_dayBox);
    m_reminderRow = new QWidget();
    auto *reminderLine = new QHBoxLayout(m_reminderRow);
    reminderLine->setContentsMargins(0, 0, 0, 0);
    reminderLine->setSpacing(8);
    auto *info = new QLabel();
    info->setPixmap(MaterialIcons::pixmap(QStringLiteral("info_outline"), Qt::white, 18));
    reminderLine->addWidget(info, 0, Qt::AlignTop);
    m_reminder = stufe4Label(Theme::font(13.0 / 14.0));
    reminderLine->addWidget(m_reminder, 1);
    column->addWidget(m_reminderRow);
    column->addSpacing(4);
    m_warning = new WizardNoticeBox();
    m_warning->setTone(WizardNoticeBox::Tone::Amber);
    m_warning->setIconName(QStringLiteral("warning"));
    column->addWidget(m_warning);
    setStageContent(content);
    // Needs all the widgets above, as retranslateStage() writes to the cards, the day box, the
    // warning and the reminder.
    retranslate();
}

QString WizardStufe4Screen::stageTitle(const AppLocalizations &texts) const
{
    return texts.wizardStufe4Title();
}

QString WizardStufe4Screen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardStufe4Prompt();
}

// Both answers are needed, and either one missing gives the same notice.
std::optional<WizardStagePage::Notice> WizardStufe4Screen::checkBeforeSave()
{
    if (m_zahlungsmethode && WizardPaymentMethod::isAvailable(*m_zahlungsmethode) && m_zahlungstag)
        return std::nullopt;
    const AppLocalizations *texts = AppLocalizations::of(this);
    return Notice{texts ? texts->wizardErrRequired() : QString(), Snackbar::Kind::Error};
}

// The empty text and 0 stand in for missing answers; with both set, as checkBeforeSave() demands,
// neither is used.
WizardStageAnswers WizardStufe4Screen::stageData() const
{
    WizardStageAnswers saved;
    saved.setText(WizardPaymentMethod::key, m_zahlungsmethode.value_or(QString()));
    saved.setNumber(WizardPaymentDay::key, m_zahlungstag.value_or(0));
    return saved;
}

void WizardStufe4Screen::retranslateStage(const AppLocalizations &texts)
{
    const QStringList codes = WizardPaymentMethod::codes();
    for (int i = 0; i < codes.size(); ++i) {
        WizardChoiceCard *card = m_cards.at(i);
        card->setTitle(WizardPaymentMethod::title(codes.at(i), texts));
        card->setBody(WizardPaymentMethod::body(codes.at(i), texts));
        const bool available = WizardPaymentMethod::isAvailable(codes.at(i));
        // Locking sits here because a locked card carries a translated hint; an available one gets
        // an empty hint.
        card->setLocked(!available, available ? QString() : texts.wizardStufe4MethodComingSoon());
    }
    m_dayLabel->setText(texts.wizardStufe4DayLabel());
    // Changes the texts in place, so the items, their data and the chosen day survive a change of
    // language.
    for (int i = 0; i < m_dayBox->count(); ++i)
        m_dayBox->setItemText(i, texts.wizardStufe4DayItem(m_dayBox->itemData(i).toInt()));
    m_dayBox->setPlaceholderText(texts.wizardStufe4DayHint());
    m_dayBox->setAccessibleName(texts.wizardStufe4DayLabel());
    m_warning->setBody(texts.wizardStufe4StreichungWarning());
    // The reminder's sentence contains the day, so it has to be made again in the new language.
    refreshChoices();
}

// Ignores a code that isn't available, so a tap on such a card can't become the answer whatever
// the card itself does when locked.
void WizardStufe4Screen::choose(const QString &code)
{
    if (!WizardPaymentMethod::isAvailable(code))
        return;
    m_zahlungsmethode = code;
    refreshChoices();
}

// Takes the index from the day box; a negative one means no item and leaves the earlier day in
// place.
void WizardStufe4Screen::chooseDay(int index)
{
    if (index < 0)
        return;
    m_zahlungstag = m_dayBox->itemData(index).toInt();
    refreshChoices();
}

// Makes the cards, the day box and the reminder follow the two stored answers. Call it after each
// change of either.
void WizardStufe4Screen::refreshChoices()
{
    const QStringList codes = WizardPaymentMethod::codes();
    // An empty optional equals no code, so without a choice every card is unmarked.
    for (int i = 0; i < codes.size(); ++i)
        m_cards.at(i)->setSelected(m_zahlungsmethode == codes.at(i));
    {
        // Keeps the day box quiet while its index is set from the stored day; the braces end this
        // right after.
        const QSignalBlocker blocker(m_dayBox);
        // Index -1 selects nothing and brings up the placeholder. findData() gives -1 as well for
        // a day that isn't among the items.
        m_dayBox->setCurrentIndex(m_zahlungstag ? m_dayBox->findData(*m_zahlungstag) : -1);
    }
    // Hides the info icon together with the text, as both sit in this row.
    m_reminderRow->setVisible(m_zahlungstag.has_value());
    if (const AppLocalizations *texts = AppLocalizations::of(this); texts && m_zahlungstag)
        m_reminder->setText(texts->wizardStufe4DayReminder(*m_zahlungstag));
}
