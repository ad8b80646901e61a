/*
 * Shows one member's account as cards of captioned rows, built once and then only refilled.
 * setAccount and setEmail store the data and call refresh, which derives the shown texts, the
 * role's colours and the visibility of the deactivation part from it. retranslate sets the
 * captions and also ends in refresh, because the role's name depends on the language. Loading is
 * separate: setLoading swaps the spinner and the content, and setting an account does not end it.
 * The text getters read the labels, so they return what is displayed.
 */
#include "widgets/dashboard/profile_account_tab.h"

#include "l10n/app_localizations.h"
#include "utils/iso_date_time.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kAccountBlue = 0xFF2196F3;
constexpr QRgb kAccountGreen = 0xFF4CAF50;
constexpr QRgb kAccountRed = 0xFFE53935;
constexpr QRgb kAccountOrange = 0xFFF57C00;
constexpr QRgb kAccountGrey = 0xFF616161;
// Stands for a missing role or date.
const QString kAccountDash = QStringLiteral("—");

// The label is a pointer to a member function, not a text, so the name is looked up in the current
// language each time it is needed.
struct AccountRole
{
    const char *code;
    QString (AppLocalizations::*label)() const;
    QRgb color;
};

// The codes are compared exactly, including case, so their spelling here ("kassenprufer",
// "mitgliedergrunder") must stay as it is even where the label function is spelled differently. A
// role not listed here still appears, with its code as the text and in blue.
const AccountRole kAccountRoles[] = {
    {"mitglied", &AppLocalizations::roleMitglied, 0xFF2196F3},
    {"vorsitzer", &AppLocalizations::roleVorsitzer, 0xFF9C27B0},
    {"stellvertreter", &AppLocalizations::roleStellvertreter, 0xFF2196F3},
    {"schatzmeister", &AppLocalizations::roleSchatzmeister, 0xFF009688},
    {"schriftfuehrer", &AppLocalizations::roleSchriftfuehrer, 0xFF2196F3},
    {"beisitzer", &AppLocalizations::roleBeisitzer, 0xFF2196F3},
    {"kassierer", &AppLocalizations::roleKassierer, 0xFF3F51B5},
    {"kassenprufer", &AppLocalizations::roleKassenpruefer, 0xFF2196F3},
    {"ehrenamtlich", &AppLocalizations::roleEhrenamtlich, 0xFF2196F3},
    {"mitgliedergrunder", &AppLocalizations::roleMitgliedergruender, 0xFFFF5722},
    {"ehrenmitglied", &AppLocalizations::roleEhrenmitglied, 0xFFFF8F00},
    {"foerdermitglied", &AppLocalizations::roleFoerdermitglied, 0xFF2196F3},
};

// Returns null both for a missing role and for an unknown code; roleLabel tells the two apart by
// checking for the missing role first. The result points into the static table, so it stays valid.
const AccountRole *accountRole(const std::optional<QString> &role)
{
    if (!role)
        return nullptr;
    for (const AccountRole &entry : kAccountRoles)
        if (*role == QLatin1String(entry.code))
            return &entry;
    return nullptr;
}

// Changes a copy of the widget's palette and only its WindowText, the role in which a QLabel draws
// its text; the other colours stay.
void accountTextColor(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    widget->setPalette(palette);
}

QLabel *accountIcon(const char *name, QRgb color, int size, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setFixedSize(size, size);
    icon->setScaledContents(true);
    icon->setPixmap(
        MaterialIcons::pixmap(QString::fromLatin1(name), QColor::fromRgb(color), size, 2.0));
    return icon;
}

// A fill of 0 means the parent's base colour. It cannot be mistaken for a fill passed in this
// file, since those carry 0xFF as their top byte.
RoundedPanel *accountCard(QWidget *parent, QRgb fill = 0)
{
    auto *card = new RoundedPanel(parent);
    card->setFill(fill ? QColor::fromRgb(fill) : parent->palette().color(QPalette::Base));
    card->setBorder(Theme::scheme().outlineVariant, 1.0);
    card->setRadius(12);
    return card;
}

QFrame *accountDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(0,0,0,20);"));
    return divider;
}

// A section title with its icon; returns the title label.
QLabel *accountSection(QVBoxLayout *column, const char *icon, QWidget *parent)
{
    // The title starts empty. The caller keeps the returned label to set its text, either once for
    // a fixed German title or in retranslate.
    auto *row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(accountIcon(icon, Theme::accentBlue, 20, parent));
    QLabel *title = PlainText::label(QString(), parent);
    title->setFont(Theme::font(15.0 / 14.0, QFont::Bold));
    row->addWidget(title, 1);
    column->addLayout(row);
    return title;
}

// One row of a card: icon, small grey caption above the value (or any widget).
QHBoxLayout *accountRow(QVBoxLayout *rows, const char *icon, QRgb iconColor, QLabel *caption,
                        QWidget *value, QWidget *parent)
{
    // The row brings its own side margins, because the cards' layouts have none; that way the
    // dividers between rows reach from edge to edge.
    auto *row = new QHBoxLayout();
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(14);
    row->addWidget(accountIcon(icon, iconColor, 22, parent), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    caption->setFont(Theme::font(12.0 / 14.0));
    accountTextColor(caption, kAccountGrey);
    texts->addWidget(caption);
    // Texts take the row's width (and wrap in it); a pill only its own.
    if (qobject_cast<QLabel *>(value))
        texts->addWidget(value);
    else
        texts->addWidget(value, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    rows->addLayout(row);
    // Returned so that a caller can append to the row, as the e-mail row does with its edit
    // button.
    return row;
}

// Long values wrap instead of widening the card, and they can be selected with the mouse for
// copying.
QLabel *accountValue(QWidget *parent)
{
    QLabel *value = PlainText::label(QString(), parent);
    value->setFont(Theme::font(15.0 / 14.0, QFont::Medium));
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return value;
}

} // namespace

ProfileAccountTab::ProfileAccountTab(QString mitgliedernummer, QWidget *parent)
    : QWidget(parent)
    , m_mitgliedernummer(std::move(mitgliedernummer))
{
    setObjectName(QStringLiteral("ProfileAccountTab"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Spinner and scroll area share one layout; setLoading shows one and hides the other, so the
    // visible one gets the space.
    m_spinner = new ProgressRing(40, this);
    outer->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll, 1);

    // Has no parent until m_scroll->setWidget takes ownership at the end of the construction.
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    // Account facts. Their captions are fixed German texts in every language.
    accountSection(column, "person", content)->setText(QStringLiteral("Kontodaten"));
    RoundedPanel *facts = accountCard(content);
    auto *factRows = new QVBoxLayout(facts);
    factRows->setContentsMargins(0, 4, 0, 4);
    factRows->setSpacing(0);
    m_numberValue = accountValue(facts);
    accountRow(factRows, "badge", Theme::accentBlue,
               PlainText::label(QStringLiteral("Mitgliedernummer"), facts), m_numberValue, facts);
    factRows->addWidget(accountDivider(facts));
    m_nameValue = accountValue(facts);
    accountRow(factRows, "person", Theme::accentBlue,
               PlainText::label(QStringLiteral("Name"), facts), m_nameValue, facts);
    factRows->addWidget(accountDivider(facts));
    m_emailCaption = PlainText::label(QString(), facts);
    m_emailValue = accountValue(facts);
    QHBoxLayout *emailRow =
        accountRow(factRows, "email", Theme::accentBlue, m_emailCaption, m_emailValue, facts);
    m_editEmail = MaterialIcons::toolButton(QStringLiteral("edit"), QString(),
                                            QColor::fromRgb(Theme::accentBlue), facts);
    // The tab only passes the click on. A changed address comes back through setEmail.
    connect(m_editEmail, &QToolButton::clicked, this, &ProfileAccountTab::editEmailRequested);
    emailRow->addWidget(m_editEmail, 0, Qt::AlignVCenter);
    factRows->addWidget(accountDivider(facts));
    m_roleCaption = PlainText::label(QString(), facts);
    // A pill instead of a value label, so that refresh can colour the role. accountRow leaves it
    // at its own width.
    m_role = new Pill(QString(), facts);
    accountRow(factRows, "shield", Theme::accentBlue, m_roleCaption, m_role, facts);
    factRows->addWidget(accountDivider(facts));
    // Kept only as a local pointer because its text is fixed and neither refresh nor retranslate
    // writes to it.
    QLabel *signIn = accountValue(facts);
    signIn->setText(QStringLiteral("Ohne Passwort (Vorstand-Genehmigung)"));
    accountRow(factRows, "verified_user", Theme::accentBlue,
               PlainText::label(QStringLiteral("Anmeldung"), facts), signIn, facts);
    column->addWidget(facts);

    // Registration.
    column->addSpacing(6);
    m_registrationTitle = accountSection(column, "calendar_today", content);
    RoundedPanel *dates = accountCard(content);
    auto *dateRows = new QVBoxLayout(dates);
    dateRows->setContentsMargins(0, 4, 0, 4);
    dateRows->setSpacing(0);
    m_createdCaption = PlainText::label(QString(), dates);
    m_createdValue = accountValue(dates);
    accountRow(dateRows, "event", kAccountGreen, m_createdCaption, m_createdValue, dates);
    dateRows->addWidget(accountDivider(dates));
    m_lastLoginCaption = PlainText::label(QString(), dates);
    m_lastLoginValue = accountValue(dates);
    accountRow(dateRows, "login", kAccountBlue, m_lastLoginCaption, m_lastLoginValue, dates);
    column->addWidget(dates);

    // Deactivation, only for a deactivated account.
    m_deactivationBlock = new QWidget(content);
    auto *block = new QVBoxLayout(m_deactivationBlock);
    block->setContentsMargins(0, 6, 0, 0);
    block->setSpacing(10);
    m_deactivationTitle = accountSection(block, "block", m_deactivationBlock);
    RoundedPanel *deactivation = accountCard(m_deactivationBlock, 0xFFFFEBEE);
    auto *deactivationRows = new QVBoxLayout(deactivation);
    deactivationRows->setContentsMargins(0, 4, 0, 12);
    deactivationRows->setSpacing(0);
    m_deactivatedCaption = PlainText::label(QString(), deactivation);
    m_deactivatedValue = accountValue(deactivation);
    accountTextColor(m_deactivatedValue, kAccountRed);
    accountRow(deactivationRows, "event_busy", kAccountRed, m_deactivatedCaption,
               m_deactivatedValue, deactivation);
    // A layout cannot be hidden, so the reason's row sits in a widget of its own that refresh can
    // hide while the date and the notice stay.
    m_reasonRow = new QWidget(deactivation);
    auto *reasonLayout = new QVBoxLayout(m_reasonRow);
    reasonLayout->setContentsMargins(0, 0, 0, 0);
    m_reasonCaption = PlainText::label(QString(), m_reasonRow);
    m_reasonValue = accountValue(m_reasonRow);
    accountRow(reasonLayout, "info_outline", kAccountGrey, m_reasonCaption, m_reasonValue,
               m_reasonRow);
    deactivationRows->addWidget(m_reasonRow);
    auto *notice = accountCard(deactivation, 0xFFFFF3E0);
    // Replaces the outline that accountCard has just set, so this call must come after it.
    notice->setBorder(QColor::fromRgb(0xFFFFB74D), 1.0);
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(12, 10, 12, 10);
    noticeRow->setSpacing(10);
    noticeRow->addWidget(accountIcon("warning", kAccountOrange, 20, notice), 0, Qt::AlignTop);
    m_autoSuspend = PlainText::label(QString(), notice);
    m_autoSuspend->setWordWrap(true);
    noticeRow->addWidget(m_autoSuspend, 1);
    // Indents the notice by the same 14 pixels as the rows above, since the card's layout has no
    // side margins.
    auto *noticeIndent = new QHBoxLayout();
    noticeIndent->setContentsMargins(14, 4, 14, 0);
    noticeIndent->addWidget(notice);
    deactivationRows->addLayout(noticeIndent);
    block->addWidget(deactivation);
    column->addWidget(m_deactivationBlock);
    column->addStretch();
    m_scroll->setWidget(content);

    // Until setAccount is called the tab holds a default account. retranslate writes it into the
    // labels through refresh, but the spinner stands in front of that.
    setLoading(true);
    retranslate();
}

// Changes only what is visible. The values stay in the labels, so they can be refilled while the
// spinner shows.
void ProfileAccountTab::setLoading(bool loading)
{
    m_loading = loading;
    m_spinner->setVisible(loading);
    m_scroll->setVisible(!loading);
}

// Replaces name, e-mail and account together and leaves the spinner as it is; the caller ends the
// loading with setLoading(false).
void ProfileAccountTab::setAccount(const QString &name, const QString &email,
                                   const ProfileAccount &account)
{
    m_name = name;
    m_email = email;
    m_account = account;
    refresh();
}

// Replaces the e-mail alone; name and account keep the values from the last setAccount.
void ProfileAccountTab::setEmail(const QString &email)
{
    m_email = email;
    refresh();
}

// A missing role gives the dash, a known code its name in the given language, and an unknown code
// is returned as it came, so it stays readable.
QString ProfileAccountTab::roleLabel(const AppLocalizations &l10n,
                                     const std::optional<QString> &role)
{
    if (!role)
        return kAccountDash;
    if (const AccountRole *entry = accountRole(role))
        return (l10n.*entry->label)();
    return *role;
}

// Needs no check for a missing role, since accountRole returns null for it; missing and unknown
// roles both end up blue.
QColor ProfileAccountTab::roleColor(const std::optional<QString> &role)
{
    const AccountRole *entry = accountRole(role);
    return QColor::fromRgb(entry ? entry->color : kAccountBlue);
}

// The text "null" counts as no value, just like a missing or an empty one. Without this test a
// date or reason sent as that word would open the deactivation part.
bool ProfileAccountTab::hasValue(const std::optional<QString> &text)
{
    return text && !text->isEmpty() && *text != QLatin1String("null");
}

// Shown in UTC, not in the computer's zone. 5 March 2024 at 14:07 UTC reads "05.03.2024, 14:07"; a
// text without a value gives the dash.
QString ProfileAccountTab::formatDateTime(const std::optional<QString> &text)
{
    if (!hasValue(text))
        return kAccountDash;
    return IsoDateTime::formatText(*text, u"dd.MM.yyyy, HH:mm", IsoDateTime::Shown::Utc);
}

QString ProfileAccountTab::nameText() const
{
    return m_nameValue->text();
}

QString ProfileAccountTab::emailText() const
{
    return m_emailValue->text();
}

QString ProfileAccountTab::roleText() const
{
    return m_role->text();
}

QString ProfileAccountTab::createdText() const
{
    return m_createdValue->text();
}

QString ProfileAccountTab::lastLoginText() const
{
    return m_lastLoginValue->text();
}

// Uses isHidden, which reports the block's own state; isVisible would also be false while the
// spinner hides the scroll area or the tab is not on screen.
bool ProfileAccountTab::deactivationShown() const
{
    return !m_deactivationBlock->isHidden();
}

QString ProfileAccountTab::deactivatedText() const
{
    return m_deactivatedValue->text();
}

// Both parts are tested because refresh sets them independently: an account with a reason but no
// deactivation date has an unhidden reason row inside a hidden block, and the reason is not on
// screen.
bool ProfileAccountTab::reasonShown() const
{
    return deactivationShown() && !m_reasonRow->isHidden();
}

void ProfileAccountTab::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    PlainText::set(m_emailCaption, l10n->email());
    // The tooltip is put together from the translated field name, so it follows the language
    // together with the caption above.
    MaterialIcons::setToolTip(m_editEmail, l10n->changeField(l10n->email()));
    PlainText::set(m_roleCaption, l10n->labelRole());
    PlainText::set(m_registrationTitle, l10n->registration());
    PlainText::set(m_createdCaption, l10n->labelRegisteredOn());
    PlainText::set(m_lastLoginCaption, l10n->labelLastLogin());
    PlainText::set(m_deactivationTitle, l10n->deactivation());
    PlainText::set(m_deactivatedCaption, l10n->deactivatedOn());
    PlainText::set(m_reasonCaption, l10n->reasonLabel2());
    PlainText::set(m_autoSuspend, l10n->accountAutoSuspend());
    refresh();
}

// Writes everything again from the stored members and can be called at any time once the
// constructor has built the widgets. New data belongs in the members first, since text written
// straight into a label is lost at the next call.
void ProfileAccountTab::refresh()
{
    PlainText::set(m_numberValue, m_mitgliedernummer);
    PlainText::set(m_nameValue, m_name);
    PlainText::set(m_emailValue, m_email);
    // Only the role's text needs the localizations. Without them the pill keeps its previous text,
    // while its colours and the other values are still updated.
    if (const AppLocalizations *l10n = AppLocalizations::of(this))
        m_role->setText(roleLabel(*l10n, m_account.role));
    const QColor color = roleColor(m_account.role);
    QColor ground = color;
    // The pill's ground is the role's own colour at 12 percent opacity, with the text in the full
    // colour, so a new role needs only one colour in the table.
    ground.setAlphaF(0.12f);
    m_role->setColors(ground, color);
    PlainText::set(m_createdValue, formatDateTime(m_account.createdAt));
    PlainText::set(m_lastLoginValue, formatDateTime(m_account.lastLogin));
    // The date alone decides about the section. Its labels are filled even while it is hidden, so
    // no text of an earlier account remains in them.
    m_deactivationBlock->setVisible(hasValue(m_account.deactivatedAt));
    PlainText::set(m_deactivatedValue, formatDateTime(m_account.deactivatedAt));
    m_reasonRow->setVisible(hasValue(m_account.deactivationReason));
    // value_or covers a missing reason; the row is hidden then, as it is for an empty reason or
    // the word "null".
    PlainText::set(m_reasonValue, m_account.deactivationReason.value_or(QString()));
}
