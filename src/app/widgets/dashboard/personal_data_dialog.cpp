/*
 * Runs a load, edit and save cycle over a stack of three pages. The constructor builds the pages
 * and calls load, which shows the spinner page and starts runLoad; the answer leads to the error
 * page or fills the fields and shows the form. save checks the names, copies the fields into a
 * ProfileUpdate and starts runSave, which closes the dialog on success and leaves the form as
 * typed on failure. Both coroutines check after waiting that the dialog is still shown. Fields,
 * icons, labels and server keys share one index, so their orders must match.
 */
#include "widgets/dashboard/personal_data_dialog.h"

#include "l10n/app_localizations.h"
#include "services/api/profile_api.h"
#include "services/core/user_friendly_error.h"
#include "utils/coro/detach.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tags both detached coroutines and the failure text of a save.
constexpr const char *kPersonalTag = "PERSONAL";

// Indexed by Field: an entry moved here puts its icon on another field.
constexpr const char *kPersonalIcons[PersonalDataDialog::FieldCount] = {
    "person",      "person_outline", "home",       "numbers",
    "location_on", "location_city",  "smartphone", "phone"};

// The accented letters the name fields take besides ASCII letters.
const QString kPersonalNameLetters =
    QStringLiteral("äöüÄÖÜßéèêëàâáíìîïóòôúùûñçÉÈÊËÀÂÁÍÌÎÏÓÒÔÚÙÛÑÇ");

// White space as the name pattern's "\s" counts it.
bool personalIsSpace(QChar c)
{
    // Spelled out because QChar::isSpace draws the line elsewhere: it takes U+0085 and leaves out
    // U+FEFF.
    const char16_t u = c.unicode();
    return u == 0x09 || u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x20 || u == 0xA0
           || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029
           || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

// Keeps the characters that pass keep, up to limit of them; a negative limit means no limit. Each
// dropped character that stood before the cursor moves the cursor one to the left. With digits
// only, "1a2" and cursor 2 become "12" and cursor 1. A null cursor means that only the text is
// wanted.
QString personalFilter(const QString &text, int *cursor, bool (*keep)(QChar), int limit)
{
    QString kept;
    int newCursor = cursor ? *cursor : 0;
    for (int i = 0; i < text.size(); ++i) {
        // The limit counts kept characters, so the surplus falls off the end. Typing 9 after the 1
        // of "123456" gives "1923456" with cursor 2; with limit 6 the last 6 is dropped, the
        // cursor stays at 2 and the 9 remains.
        const bool take = keep(text.at(i)) && (limit < 0 || kept.size() < limit);
        if (take)
            kept.append(text.at(i));
        else if (cursor && i < *cursor)
            --newCursor;
    }
    // Keeps the result a valid position in the shortened text, even if the caller passed one
    // outside the original.
    if (cursor)
        *cursor = std::clamp(newCursor, 0, int(kept.size()));
    return kept;
}

// ASCII digits only; QChar::isDigit would also accept the decimal digits of other scripts.
bool personalIsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The focus rule replaces only the border; background, radius and padding still come from the
// first rule.
const QString kPersonalFieldStyle =
    QStringLiteral("QLineEdit { background: white; border: 1px solid #79747E; border-radius: 6px; "
                   "padding: 8px 8px 8px 4px; }"
                   "QLineEdit:focus { border: 2px solid #4A90D9; }");

} // namespace

// The loops that load and save index m_fields and the keys together, so a key added without a
// Field stops the build. Only the count is checked; the order must be kept by hand.
static_assert(PersonalDataDialog::FieldCount == ProfilePersonalData::keys.size());

// Builds all three pages up front and keeps pointers to the widgets that change later. The texts
// set here directly, such as those of the save button and the phone placeholders, are the same in
// every language; the others come from retranslate.
PersonalDataDialog::PersonalDataDialog(QString name, QString mitgliedernummer, QWidget *parent)
    : AppDialog(parent)
    , m_name(std::move(name))
    , m_mitgliedernummer(std::move(mitgliedernummer))
{
    setObjectName(QStringLiteral("PersonalDataDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout();
    header->setSpacing(12);
    auto *square = new RoundedPanel(this);
    QColor pale = QColor::fromRgb(Theme::accentBlue);
    pale.setAlphaF(0.12f);
    square->setFill(pale);
    square->setRadius(10);
    square->setFixedSize(44, 44);
    auto *squareLayout = new QVBoxLayout(square);
    squareLayout->setContentsMargins(10, 10, 10, 10);
    auto *icon = new QLabel(square);
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("person"),
                                          QColor::fromRgb(Theme::accentBlue), 24, 2.0));
    squareLayout->addWidget(icon);
    header->addWidget(square);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setFont(Theme::font(18.0 / 14.0, QFont::Bold));
    titles->addWidget(m_title);
    m_subtitle = new QLabel(this);
    QPalette grey = m_subtitle->palette();
    grey.setColor(QPalette::WindowText, QColor::fromRgb(Theme::mutedText));
    m_subtitle->setPalette(grey);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_close = MaterialIcons::toolButton(QStringLiteral("close"), QString(),
                                        QColor::fromRgb(0xFF616161), this);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close, 0, Qt::AlignTop);
    layout->addLayout(header);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(0,0,0,25);"));
    layout->addWidget(divider);

    // The pages must be added in the order of View (Loading 0, Failed 1, Form 2), because setView
    // uses the enum value as the page index.
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    // Loading.
    auto *loading = new QWidget(m_stack);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new ProgressRing(36, loading), 0, Qt::AlignHCenter);
    m_loadingText = new QLabel(loading);
    m_loadingText->setAlignment(Qt::AlignCenter);
    loadingLayout->addWidget(m_loadingText);
    loadingLayout->addStretch(1);
    m_stack->addWidget(loading);

    // Failed read: no form, so nothing stored can be sent back blank.
    auto *failed = new QWidget(m_stack);
    auto *failedLayout = new QVBoxLayout(failed);
    failedLayout->addStretch(1);
    auto *failedIcon = new QLabel(failed);
    failedIcon->setFixedSize(40, 40);
    failedIcon->setScaledContents(true);
    failedIcon->setPixmap(MaterialIcons::pixmap(QStringLiteral("error_outline"),
                                                QColor::fromRgb(Theme::errorRed), 40, 2.0));
    failedLayout->addWidget(failedIcon, 0, Qt::AlignHCenter);
    m_failedText = new QLabel(failed);
    m_failedText->setAlignment(Qt::AlignCenter);
    m_failedText->setWordWrap(true);
    failedLayout->addWidget(m_failedText);
    m_retry = new QPushButton(failed);
    Theme::styleButton(m_retry, Theme::ButtonRole::Tonal);
    m_retry->setIcon(
        MaterialIcons::icon(QStringLiteral("refresh"), QColor::fromRgb(Theme::accentBlue), 18));
    connect(m_retry, &QPushButton::clicked, this, &PersonalDataDialog::load);
    failedLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    failedLayout->addStretch(1);
    m_stack->addWidget(failed);

    // The form.
    auto *scroll = new QScrollArea(m_stack);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent at first; scroll->setWidget below takes ownership once the grid is filled.
    auto *form = new QWidget();
    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < FieldCount; ++i) {
        m_labels[i] = new QLabel(form);
        m_labels[i]->setFont(Theme::font(12.0 / 14.0, QFont::Medium));
        m_fields[i] = new QLineEdit(form);
        m_fields[i]->setStyleSheet(kPersonalFieldStyle);
        m_fields[i]->addAction(MaterialIcons::icon(QString::fromLatin1(kPersonalIcons[i]),
                                                   QColor::fromRgb(0xFF616161), 20),
                               QLineEdit::LeadingPosition);
        m_labels[i]->setBuddy(m_fields[i]);
    }
    for (Field f : {FirstName, LastName}) {
        QLineEdit *edit = m_fields[f];
        // textEdited fires for the user's edits but not for setText. So the setText in the handler
        // does not call it again, and text set by runLoad does not pass through the filter.
        connect(edit, &QLineEdit::textEdited, this, [edit](const QString &text) {
            int cursor = edit->cursorPosition();
            const QString kept = filterName(text, &cursor);
            // An edit that needs no filtering leaves the field alone, since setText clears the
            // undo history and moves the cursor to the end. That jump is also why the cursor is
            // set again afterwards.
            if (kept != text) {
                edit->setText(kept);
                edit->setCursorPosition(cursor);
            }
        });
    }
    QLineEdit *plz = m_fields[PostalCode];
    plz->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(plz, &QLineEdit::textEdited, this, [plz](const QString &text) {
        int cursor = plz->cursorPosition();
        const QString kept = filterPostalCode(text, &cursor);
        if (kept != text) {
            plz->setText(kept);
            plz->setCursorPosition(cursor);
        }
    });
    m_fields[PhoneMobile]->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_fields[PhoneMobile]->setPlaceholderText(QStringLiteral("+49 151 12345678"));
    m_fields[PhoneLandline]->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_fields[PhoneLandline]->setPlaceholderText(QStringLiteral("+49 30 1234567"));

    // Makes a red message label that starts explicitly hidden; fieldError reads that flag and so
    // reports no message before the first check.
    const auto errorLabel = [form] {
        QLabel *label = PlainText::label(QString(), form);
        label->setFont(Theme::font(12.0 / 14.0));
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, QColor::fromRgb(Theme::errorRed));
        label->setPalette(red);
        label->hide();
        return label;
    };
    m_firstNameError = errorLabel();
    m_lastNameError = errorLabel();
    // Four rows over twelve columns: names 6/6, street 9 and number 3, postal code 4 and
    // city 8, phones 6/6.
    const auto place = [&](int row, Field f, int column, int span) {
        // Each form row takes three grid rows: label, field and a gap. Form row 2 has its labels
        // in grid row 6 and its fields in 7, with 8 as the gap.
        grid->addWidget(m_labels[f], row * 3, column, 1, span);
        grid->addWidget(m_fields[f], row * 3 + 1, column, 1, span);
    };
    place(0, FirstName, 0, 6);
    place(0, LastName, 6, 6);
    // The name errors sit in grid row 2, the gap below the first form row, each under its own
    // field.
    grid->addWidget(m_firstNameError, 2, 0, 1, 6);
    grid->addWidget(m_lastNameError, 2, 6, 1, 6);
    place(1, Street, 0, 9);
    place(1, HouseNumber, 9, 3);
    place(2, PostalCode, 0, 4);
    place(2, City, 4, 8);
    place(3, PhoneMobile, 0, 6);
    place(3, PhoneLandline, 6, 6);
    for (int column = 0; column < 12; ++column)
        grid->setColumnStretch(column, 1);
    // Keeps these gaps at least 10 pixels high, so the one in row 2 remains while both error
    // labels are hidden.
    for (int row : {2, 5, 8})
        grid->setRowMinimumHeight(row, 10);

    m_save = new QPushButton(form);
    Theme::styleButton(m_save, Theme::ButtonRole::Filled);
    m_save->setMinimumHeight(46);
    m_save->setText(QStringLiteral("Daten speichern"));
    // Set once and not touched by setSaving, so the button keeps its name for screen readers while
    // the spinner replaces its text.
    m_save->setAccessibleName(QStringLiteral("Daten speichern"));
    auto *saveLayout = new QHBoxLayout(m_save);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    m_saveSpinner = new ProgressRing(20, m_save);
    m_saveSpinner->setColor(Qt::white);
    m_saveSpinner->hide();
    saveLayout->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    connect(m_save, &QPushButton::clicked, this, &PersonalDataDialog::save);
    grid->addWidget(m_save, 12, 0, 1, 12);
    grid->setRowMinimumHeight(11, 12);
    // The empty row below the button takes the spare height, which keeps the form at the top.
    grid->setRowStretch(13, 1);
    scroll->setWidget(form);
    m_stack->addWidget(scroll);

    // Both calls need the finished widgets: retranslate writes to labels on each page, and load
    // switches the stack.
    retranslate();
    load();
}

// The dialog is created without a parent and given to the navigator. Its constructor has already
// called load by then, so a caller does not start the loading.
PersonalDataDialog *PersonalDataDialog::show(Navigator &navigator, QString name,
                                             QString mitgliedernummer)
{
    auto *dialog = new PersonalDataDialog(std::move(name), std::move(mitgliedernummer));
    navigator.showDialog(dialog, DialogOptions{true, DialogPlacement::Center});
    return dialog;
}

// Only the two name fields have an error label; for the others the result is empty. isHidden is
// used instead of isVisible because it tells whether the label itself was hidden, even while the
// dialog or the form page is not on screen.
QString PersonalDataDialog::fieldError(Field which) const
{
    const QLabel *label = which == FirstName  ? m_firstNameError
                          : which == LastName ? m_lastNameError
                                              : nullptr;
    return label && !label->isHidden() ? label->text() : QString();
}

// Case is covered by listing both forms of each accented letter that has them. Digits, periods and
// apostrophes are refused, so typing "O'Neil" leaves "ONeil".
bool PersonalDataDialog::isNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-')
        return true;
    return personalIsSpace(c) || kPersonalNameLetters.contains(c);
}

// Needed besides the typing filter because a name loaded from the server can hold characters the
// filter would have dropped.
bool PersonalDataDialog::isValidName(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!isNameCharacter(c))
            return false;
    return true;
}

QString PersonalDataDialog::filterName(const QString &text, int *cursor)
{
    return personalFilter(text, cursor, &PersonalDataDialog::isNameCharacter, -1);
}

// At most six ASCII digits: "D-10115" becomes "10115".
QString PersonalDataDialog::filterPostalCode(const QString &text, int *cursor)
{
    return personalFilter(text, cursor, &personalIsDigit, 6);
}

// Switches to the spinner page before the request starts. That takes the form or the retry button
// out of view, and save refuses to run until the form is back.
void PersonalDataDialog::load()
{
    setView(View::Loading);
    detach(runLoad(), kPersonalTag);
}

QCoro::Task<> PersonalDataDialog::runLoad()
{
    // Created before the wait, because afterwards the dialog may be gone. No member may be used
    // after co_await until this has been checked.
    StillShown shown(this);
    auto request = ProfileApi::instance().getProfile(m_mitgliedernummer);
    const ServiceAnswer<ProfileRecord> answer = co_await std::move(request);
    if (!shown)
        co_return;
    if (!answer) {
        // The fields are left untouched; the retry button calls load for a new attempt.
        setView(View::Failed);
        co_return;
    }
    // Loaded text is shown as stored, unfiltered; a number (a numeric "plz") as its digits.
    for (int i = 0; i < FieldCount; ++i)
        m_fields[i]->setText(answer->personalData.*ProfilePersonalData::keys[i].field);
    // Switched only after the fields are filled, so the form does not appear with old or empty
    // text.
    setView(View::Form);
}

// Checks both names even if the first one fails, so that both messages appear at once. A name that
// has become valid gets an empty message and its label is hidden.
bool PersonalDataDialog::validate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    bool valid = true;
    const auto check = [&](Field f, QLabel *error, QString (AppLocalizations::*empty)() const) {
        const QString text = m_fields[f]->text();
        QString message;
        if (text.isEmpty())
            message = l10n ? (l10n->*empty)() : QString();
        else if (!isValidName(text))
            message = l10n ? l10n->nameOnlyLetters() : QString();
        PlainText::set(error, message);
        error->setVisible(!message.isEmpty());
        // Judged by the text and not by the message, which is also empty when there are no
        // localizations; a bad name still blocks the save then.
        if (text.isEmpty() || !isValidName(text))
            valid = false;
    };
    check(FirstName, m_firstNameError, &AppLocalizations::pleaseEnterFirstName);
    check(LastName, m_lastNameError, &AppLocalizations::pleaseEnterLastName);
    return valid;
}

void PersonalDataDialog::save()
{
    // The order matters: validate changes the error labels, so it runs only when no save is under
    // way and the form is showing.
    if (m_saving || m_view != View::Form || !validate())
        return;
    // The whole form goes out, with unchanged fields as well. Trimming affects only what is sent:
    // " Anna " goes out as "Anna" while the field still shows the spaces.
    ProfileUpdate update;
    update.mitgliedernummer = m_mitgliedernummer;
    for (int i = 0; i < FieldCount; ++i)
        update.data.*ProfilePersonalData::keys[i].field = m_fields[i]->text().trimmed();
    setSaving(true);
    detach(runSave(update), kPersonalTag);
}

// Takes the update by value so that the coroutine owns a copy; the one in save is gone before the
// answer arrives.
QCoro::Task<> PersonalDataDialog::runSave(ProfileUpdate update)
{
    StillShown shown(this);
    auto request = ProfileApi::instance().updateProfile(update);
    const ServiceAnswer<void> answer = co_await std::move(request);
    if (!shown)
        co_return;
    // Done before the answer is examined, so after a failure the button works again and the typed
    // text can be sent once more.
    setSaving(false);
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!answer) {
        Snackbar::showError(this,
                            failureText(l10n, answer.failure(), QString::fromLatin1(kPersonalTag),
                                        l10n ? l10n->errorSaving() : QString()));
        co_return;
    }
    if (l10n)
        Snackbar::showSuccess(this, l10n->dataSavedSuccess());
    accept();
}

void PersonalDataDialog::setView(View view)
{
    m_view = view;
    m_stack->setCurrentIndex(static_cast<int>(view));
}

// The flag makes save return early even if it is called directly; disabling the button covers
// clicks.
void PersonalDataDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    // A small white spinner instead of the text while saving.
    m_save->setText(saving ? QString() : QStringLiteral("Daten speichern"));
    m_saveSpinner->setVisible(saving);
}

void PersonalDataDialog::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    setWindowTitle(l10n->personalData());
    m_title->setText(l10n->personalData());
    m_subtitle->setText(l10n->personalDataSubtitle());
    MaterialIcons::setToolTip(m_close, l10n->close());
    m_loadingText->setText(l10n->dataLoadingText());
    m_failedText->setText(l10n->errorLoading());
    m_retry->setText(l10n->retry());
    // In the order of Field, like the fields themselves. Each text serves as the visible label and
    // as the field's accessible name.
    const QString labels[FieldCount] = {l10n->firstNameLabel(),   l10n->lastNameLabel(),
                                        l10n->streetLabel(),      l10n->houseNumberLabel(),
                                        l10n->postalCodeLabel(),  l10n->cityLabel(),
                                        l10n->phoneMobileLabel(), l10n->phoneLandlineLabel()};
    for (int i = 0; i < FieldCount; ++i) {
        m_labels[i]->setText(labels[i]);
        m_fields[i]->setAccessibleName(labels[i]);
    }
}

// A fixed preferred size, so switching pages or showing an error message does not change what the
// dialog asks for.
QSize PersonalDataDialog::sizeHint() const
{
    return QSize(520, 600);
}
