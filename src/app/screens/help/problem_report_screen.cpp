/*
 * Collects a problem description, shows while typing whether it is long enough, and sends it.
 * Edits, a change of language and changes of m_sending lead to render(), which derives counter,
 * note, button and spinner from the field's text and that flag. submit() sets the flag and starts
 * the coroutine send(), which clears it once the answer is there, then opens the thanks dialog or
 * shows an error with the text left in place. Closing the dialog pops the page.
 */
#include "screens/help/problem_report_screen.h"

#include "l10n/app_localizations.h"
#include "services/api/problem_report_answer.h"
#include "services/core/app_settings.h"
#include "utils/coro/detach.h"
#include "widgets/help/problem_page_frame.h"
#include "widgets/help/problem_report_sent_dialog.h"
#include "widgets/help/problem_tovik_intro.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int reportFieldLines = 7;
constexpr QRgb reportCounterDim = 0xFFE0E0E0;
constexpr QRgb reportCounterDone = 0xFF69F0AE;
constexpr QRgb reportNoteAmber = 0xFFFFCA28;

QLabel *reportLabel(const QString &style)
{
    auto *label = new QLabel();
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

} // namespace

ProblemReportScreen::ProblemReportScreen(QString phone, QWidget *parent)
    : Page(parent)
    , m_phone(std::move(phone))
{
    setObjectName(QStringLiteral("ProblemReportScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new ProblemPageFrame(QStringLiteral("bug_report"), 16, m_phone);
    QVBoxLayout *column = m_frame->content();

    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("problemChecklist"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#problemChecklist { background: rgba(0, 0, 0, 46);"
                                      " border: 1px solid rgba(255, 255, 255, 80);"
                                      " border-radius: 14px; }"));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(16, 12, 16, 12);
    boxColumn->setSpacing(6);
    m_checklistHeader = reportLabel(QStringLiteral("color: white;"));
    m_checklistHeader->setFont(Theme::font(1.0, QFont::Bold));
    boxColumn->addWidget(m_checklistHeader);
    // The count must match the items array in retranslate(), whose loop runs over these labels: a
    // sixth label would read past the array's end.
    for (int i = 0; i < 5; ++i) {
        QLabel *item = reportLabel(QStringLiteral("color: white;"));
        boxColumn->addWidget(item);
        m_checklist.append(item);
    }
    column->addWidget(box);

    m_fieldLabel = reportLabel(QStringLiteral("color: white;"));
    m_fieldLabel->setFont(Theme::font(1.0, QFont::Bold));
    column->addWidget(m_fieldLabel);
    m_field = new QPlainTextEdit();
    // Tab moves the focus on instead of inserting a tab, so the keyboard can leave the field.
    m_field->setTabChangesFocus(true);
    m_field->setFont(Theme::font(1.0));
    // The text's colour comes from the palette, not the sheet: a sheet's colour would give the
    // hint half of it, too faint to read.
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Text, QColor(0x26, 0x32, 0x38));
    fieldPalette.setColor(QPalette::PlaceholderText, QColor::fromRgb(Theme::mutedText));
    m_field->setPalette(fieldPalette);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white;"
                                          " border: none; border-radius: 12px; padding: 8px; }"));
    // Document margin, the sheet's 8 px padding and frame width, each at top and bottom. With
    // margin 4, frame width 0 and a line spacing of 20 this gives 24, and the field becomes 7 * 20
    // + 24 = 164 px high. A changed padding must be changed here and in visibleLines() too.
    const int frame = 2 * (int(m_field->document()->documentMargin()) + 8 + m_field->frameWidth());
    m_field->setFixedHeight(reportFieldLines * m_field->fontMetrics().lineSpacing() + frame);
    // render() never changes the field's text, so this connection cannot loop.
    connect(m_field, &QPlainTextEdit::textChanged, this, &ProblemReportScreen::render);
    column->addWidget(m_field);
    auto *underField = new QHBoxLayout();
    m_note = reportLabel(QString());
    Theme::setOnBrandChip(m_note, QColor(reportNoteAmber));
    m_note->setFont(Theme::font(0.85));
    underField->addWidget(m_note, 1);
    m_counter = new QLabel();
    m_counter->setFont(Theme::font(0.85, QFont::DemiBold));
    underField->addWidget(m_counter, 0, Qt::AlignTop | Qt::AlignTrailing);
    column->addLayout(underField);

    m_send = new QPushButton();
    Theme::styleButton(m_send, Theme::ButtonRole::Filled);
    m_send->setMinimumHeight(48);
    m_send->setCursor(Qt::PointingHandCursor);
    // The button's content is a layout of its own, so icon and spinner can take turns beside the
    // text; the stretches at both ends keep it centred. The button's own text stays empty, which
    // is why render() sets an accessible name.
    auto *sendRow = new QHBoxLayout(m_send);
    sendRow->setContentsMargins(16, 0, 16, 0);
    sendRow->setSpacing(10);
    sendRow->addStretch(1);
    m_sendIcon = new QLabel();
    m_sendIcon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("send"), Qt::white, 20, devicePixelRatioF()));
    m_spinner = new ProgressRing(18);
    m_spinner->setColor(Qt::white);
    m_sendText = new QLabel();
    m_sendText->setFont(Theme::font(1.0, QFont::DemiBold));
    m_sendText->setStyleSheet(QStringLiteral("color: white;"));
    for (QWidget *part : {static_cast<QWidget *>(m_sendIcon), static_cast<QWidget *>(m_spinner),
                          static_cast<QWidget *>(m_sendText)}) {
        // Mouse events pass through to the button, so a click on the icon, spinner or text counts
        // as a click on it.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        sendRow->addWidget(part);
    }
    sendRow->addStretch(1);
    connect(m_send, &QPushButton::clicked, this, &ProblemReportScreen::submit);
    column->addWidget(m_send);

    layout->addWidget(m_frame);

    m_frame->intro()->playEntrance();
    // Comes last because it writes to the labels built above and, through render(), sets the first
    // counter, note and button state.
    retranslate();
}

ProblemCallCard *ProblemReportScreen::callCard() const
{
    return m_frame->callCard();
}

QString ProblemReportScreen::trimmedDescription() const
{
    return m_field->toPlainText().trimmed();
}

int ProblemReportScreen::descriptionLength() const
{
    // Counts code units, not visible characters: an emoji outside the basic plane counts as two.
    return int(trimmedDescription().size());
}

bool ProblemReportScreen::canSubmit() const
{
    // A text of exactly the minimum is enough. If the minimum were 20, 19 letters followed by ten
    // spaces would still count as 19 and be refused.
    return !m_sending && descriptionLength() >= AppSettings::problemReportMinimumLength;
}

QString ProblemReportScreen::counterText() const
{
    return m_counter->text();
}

bool ProblemReportScreen::isTooShortNoteShown() const
{
    // Visibility is asked relative to the page, so the answer also holds while the page itself is
    // not on screen.
    return m_note->isVisibleTo(this) && !m_note->text().isEmpty();
}

QString ProblemReportScreen::tooShortNoteText() const
{
    return m_note->text();
}

QStringList ProblemReportScreen::checklist() const
{
    // The header comes first, then the items in display order.
    QStringList lines{m_checklistHeader->text()};
    for (const QLabel *item : m_checklist)
        lines << item->text();
    return lines;
}

// Reverses the constructor's height sum: (164 - 24) / 20 = 7. The division drops a partly visible
// line, and since the height is fixed, a larger font set later lowers the result.
int ProblemReportScreen::visibleLines() const
{
    const int frame = 2 * (int(m_field->document()->documentMargin()) + 8 + m_field->frameWidth());
    return (m_field->height() - frame) / m_field->fontMetrics().lineSpacing();
}

void ProblemReportScreen::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_frame->setTexts({.title = texts->tovikProblemReportTitle(),
                       .backTip = texts->goBack(),
                       .greeting = texts->tovikProblemReportGreeting(),
                       .ask = texts->tovikProblemReportAsk(),
                       .alternative = QStringLiteral("⬇️ ") + texts->tovikProblemReportAlt(),
                       .callLabel = texts->tovikProblemReportCall()});
    m_checklistHeader->setText(QStringLiteral("📋 ") + texts->tovikProblemReportIncludeHeader());
    const QString items[] = {
        texts->tovikProblemReportIncludeBullets1(), texts->tovikProblemReportIncludeBullets2(),
        texts->tovikProblemReportIncludeBullets3(), texts->tovikProblemReportIncludeBullets4(),
        texts->tovikProblemReportIncludeBullets5()};
    for (int i = 0; i < m_checklist.size(); ++i)
        m_checklist.at(i)->setText(QStringLiteral("• ") + items[i]);
    m_fieldLabel->setText(QStringLiteral("✍️ ") + texts->tovikProblemReportDescriptionLabel());
    m_field->setPlaceholderText(texts->tovikProblemReportDescriptionHint());
    m_field->setAccessibleName(texts->tovikProblemReportDescriptionLabel());
    // The note and the button's text are localized as well, but depend on the state, so render()
    // sets them.
    render();
}

void ProblemReportScreen::render()
{
    const int minimum = AppSettings::problemReportMinimumLength;
    const int length = descriptionLength();
    const bool longEnough = length >= minimum;
    m_counterColor = longEnough ? QColor(reportCounterDone) : QColor::fromRgba(reportCounterDim);
    m_counter->setText(QString::number(length) + QStringLiteral(" / ") + QString::number(minimum));
    Theme::setOnBrandChip(m_counter, m_counterColor);
    const AppLocalizations *texts = AppLocalizations::of(this);
    m_note->setText(!longEnough && texts ? texts->tovikProblemReportTooShort(minimum) : QString());
    // An empty note is hidden, so that its chip does not remain as an empty patch.
    m_note->setVisible(!m_note->text().isEmpty());
    // The text cannot change while its report is on the way, so after a failure the field still
    // holds what was sent.
    m_field->setReadOnly(m_sending);
    m_send->setEnabled(canSubmit());
    m_sendIcon->setVisible(!m_sending);
    m_spinner->setVisible(m_sending);
    if (texts) {
        m_sendText->setText(m_sending ? texts->tovikProblemReportSubmitting()
                                      : texts->tovikProblemReportSubmit());
        m_send->setAccessibleName(m_sendText->text());
    }
}

void ProblemReportScreen::submit()
{
    if (!canSubmit())
        return;
    // Set before the coroutine starts, so a second click is refused by canSubmit() until the
    // answer arrives.
    m_sending = true;
    render();
    detach(send(trimmedDescription()), "HELP");
}

void ProblemReportScreen::showSendingPreview()
{
    // No request follows that would clear the flag, so submit() does nothing on this page
    // afterwards.
    m_sending = true;
    render();
}

// The description is taken by value: the coroutine keeps its own copy across the wait, independent
// of the field and the caller.
QCoro::Task<> ProblemReportScreen::send(QString description)
{
    StillShown shown(this);
    // A report that got no answer is said like a refused one.
    const ServiceAnswer<void> sent = co_await ProblemReportAnswer::submit(description);
    // The page may have gone during the wait, so no member may be touched before this check.
    if (!shown)
        co_return;
    // Cleared before the outcome is handled, so after a failure the button is usable again for the
    // same text.
    m_sending = false;
    render();
    if (sent) {
        showSentDialog();
        co_return;
    }
    if (const AppLocalizations *texts = AppLocalizations::of(this))
        Snackbar::showError(this, texts->tovikProblemReportSendFailed(), failureShownFor);
}

void ProblemReportScreen::showSentDialog()
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    auto *dialog = new ProblemReportSentDialog();
    nav->showDialog(dialog, DialogOptions{true, DialogPlacement::Center});
    // The guards turn null when their object is destroyed, so the delayed step below can test them
    // instead of relying on this.
    QPointer<ProblemReportScreen> page(this);
    QPointer<Navigator> navigatorGuard(nav);
    // However the dialog closes, the report page goes with it, once.
    // The page is the context: the navigator drops the dialog's connections to itself first.
    connect(dialog, &QDialog::finished, this, [page, navigatorGuard] {
        // The pop waits for the next turn of the event loop, so the dialog's finished signal is
        // fully handled before the page goes. With the navigator as context, the timer does not
        // fire once that is destroyed.
        QTimer::singleShot(0, navigatorGuard, [page, navigatorGuard] {
            if (!page || !navigatorGuard || StillShown::isClosed(page))
                return;
            // pop() takes no page to remove, so it runs only while this page is on top; otherwise
            // it would close another one.
            if (navigatorGuard->top() == page)
                navigatorGuard->pop();
        });
    });
}
