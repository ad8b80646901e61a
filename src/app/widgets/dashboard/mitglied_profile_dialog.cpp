/*
 * Shows a member's record in six tabs and runs the server calls behind the account and device
 * tabs. The constructor builds header, tab strip and stack, fills in the texts through
 * retranslate, then starts two coroutines: one for the account facts, one for the sessions
 * followed by the devices. Both store their results in members and pass them on to the account tab
 * or the device widget. These two report the member's wishes by signal, and the dialog answers
 * with a second dialog on the navigator, then a request and a snackbar. One tab number serves as
 * button id, stack index and index into m_pages.
 */
#include "widgets/dashboard/mitglied_profile_dialog.h"

#include "l10n/app_localizations.h"
#include "services/api/member_status.h"
#include "services/api/profile_account.h"
#include "services/api/profile_api.h"
#include "services/core/user_friendly_error.h"
#include "utils/coro/detach.h"
#include "widgets/dashboard/device_logout_confirm_dialog.h"
#include "widgets/dashboard/email_change_dialog.h"
#include "widgets/dashboard/mitglieder_device_widget.h"
#include "widgets/dashboard/profile_account_tab.h"
#include "widgets/dashboard/welcome_card.h"
#include "widgets/kit/accessible_control.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/records/dokumente_tab.h"
#include "widgets/records/mitgliedschaft_tab.h"
#include "widgets/records/verwarnungen_tab.h"
#include "widgets/verification/verifizierung_tab.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr const char *kProfileTag = "DASH";
constexpr QRgb kProfileOrange = 0xFFFF9800;
constexpr QRgb kProfileGreen = 0xFF4CAF50;
constexpr int kProfileWidth = 550;
constexpr int kProfileHeight = 720;

// One icon name per tab, in the order of the Tab enum, since the constructor reads them by tab
// number. A list that is too short still compiles and ends in null pointers, so a new tab needs
// its entry at the same position.
constexpr const char *kProfileTabIcons[MitgliedProfileDialog::TabCount] = {
    "settings", "devices", "verified_user", "warning", "folder", "card_membership"};

} // namespace

// The arguments are moved into the members, so the code from here on reads the members and not the
// parameters. m_accountName and m_accountEmail copy m_name and m_currentEmail; that works because
// the class declares them after their sources, and members are initialised in the order of
// declaration.
MitgliedProfileDialog::MitgliedProfileDialog(QString name, QString mitgliedernummer,
                                             QString currentEmail, QString status, QWidget *parent)
    : AppDialog(parent)
    , m_name(std::move(name))
    , m_mitgliedernummer(std::move(mitgliedernummer))
    , m_currentEmail(std::move(currentEmail))
    , m_status(std::move(status))
    , m_accountName(m_name)
    , m_accountEmail(m_currentEmail)
{
    setObjectName(QStringLiteral("MitgliedProfileDialog"));
    setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header on the accent blue, the tab strip under it.
    auto *header = new QWidget(this);
    // Must equal the selector in the style sheet. The selector keeps blue ground and round corners
    // on the header itself, away from the labels and buttons inside it.
    header->setObjectName(QStringLiteral("profileHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#profileHeader { background: #4A90D9; "
                                         "border-top-left-radius: 28px; "
                                         "border-top-right-radius: 28px; }"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 18, 12, 0);
    headerLayout->setSpacing(12);
    auto *identity = new QHBoxLayout();
    identity->setSpacing(14);
    m_avatar = new QLabel(WelcomeCard::avatarLetter(m_name), header);
    m_avatar->setTextFormat(Qt::PlainText);
    m_avatar->setFixedSize(52, 52);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setFont(Theme::font(22.0 / 14.0, QFont::Bold));
    // The radius is half of the fixed 52 px side, which turns the square into a circle; change
    // both together.
    m_avatar->setStyleSheet(
        QStringLiteral("QLabel { background: white; color: #4A90D9; border-radius: 26px; }"));
    identity->addWidget(m_avatar);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    m_nameLabel = PlainText::label(m_name, header);
    m_nameLabel->setFont(Theme::font(18.0 / 14.0, QFont::Bold));
    QPalette white = m_nameLabel->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_nameLabel->setPalette(white);
    texts->addWidget(m_nameLabel);
    auto *numberRow = new QHBoxLayout();
    numberRow->setSpacing(8);
    m_numberLabel = PlainText::label(m_mitgliedernummer, header);
    m_numberLabel->setPalette(white);
    numberRow->addWidget(m_numberLabel);
    // Empty for now: retranslate sets text and colours, as it does for the tool tips of the close
    // and tab buttons.
    m_statusPill = new Pill(QString(), header);
    m_statusPill->setFont(Theme::font(11.0 / 14.0, QFont::Bold));
    numberRow->addWidget(m_statusPill);
    numberRow->addStretch(1);
    texts->addLayout(numberRow);
    identity->addLayout(texts, 1);
    m_close = MaterialIcons::toolButton(QStringLiteral("close"), QString(), Qt::white, header);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    identity->addWidget(m_close, 0, Qt::AlignTop);
    headerLayout->addLayout(identity);

    auto *strip = new QHBoxLayout();
    strip->setSpacing(0);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int tab = 0; tab < TabCount; ++tab) {
        QToolButton *button = MaterialIcons::toolButton(QString::fromLatin1(kProfileTabIcons[tab]),
                                                        QString(), Qt::white, header);
        button->setCheckable(true);
        AccessibleControl::mark(button, AccessibleControl::Kind::PageTab);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(48);
        // The unchecked button has a transparent line of the same 3 px, so its icon does not move
        // when the white line appears.
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-bottom: 3px solid transparent; }"
                           "QToolButton:checked { border-bottom: 3px solid white; }"));
        // The tab number becomes the button's id, so idClicked can go straight to showTab.
        group->addButton(button, tab);
        strip->addWidget(button);
        m_tabButtons[tab] = button;
    }
    connect(group, &QButtonGroup::idClicked, this, &MitgliedProfileDialog::showTab);
    headerLayout->addLayout(strip);
    layout->addWidget(header);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    // These two pages are made at once, not in showTab, because both loads deliver into them
    // whether or not their tab has been opened.
    m_accountTab = new ProfileAccountTab(m_mitgliedernummer, this);
    // Shows the name and address the caller passed in until runLoadAccount has its answer.
    m_accountTab->setAccount(m_accountName, m_accountEmail, ProfileAccount{});
    connect(m_accountTab, &ProfileAccountTab::editEmailRequested, this,
            &MitgliedProfileDialog::editEmail);
    m_deviceWidget = new MitgliederDeviceWidget(this);
    connect(m_deviceWidget, &MitgliederDeviceWidget::revokeRequested, this,
            &MitgliedProfileDialog::confirmRevokeSession);
    for (int tab = 0; tab < TabCount; ++tab) {
        // Empty holders keep the order; a record tab is made when first shown.
        auto *holder = new QWidget(m_stack);
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        m_stack->addWidget(holder);
    }
    // Entered before the first showTab: makePage has no case for these two tabs and would put a
    // blank widget in their place.
    m_pages[AccountTab] = m_accountTab;
    m_stack->widget(AccountTab)->layout()->addWidget(m_accountTab);
    m_pages[DevicesTab] = m_deviceWidget;
    m_stack->widget(DevicesTab)->layout()->addWidget(m_deviceWidget);

    // The order counts. retranslate needs the pill and all tab buttons, showTab the stack with its
    // holders. The loads come last because a QCoro task runs at once up to its first wait, and
    // what they call later touches the widgets built above.
    retranslate();
    showTab(AccountTab);
    // Both loads run side by side.
    reloadSessions();
    detach(runLoadAccount(), kProfileTag);
}

// Has the name of QWidget::show and hides it, so a call without arguments on this type does not
// compile. The dialog is made without a parent and handed to the navigator.
MitgliedProfileDialog *MitgliedProfileDialog::show(Navigator &navigator, QString name,
                                                   QString mitgliedernummer, QString currentEmail,
                                                   QString status)
{
    auto *dialog = new MitgliedProfileDialog(std::move(name), std::move(mitgliedernummer),
                                             std::move(currentEmail), std::move(status));
    navigator.showDialog(dialog, DialogOptions{true, DialogPlacement::Center});
    return dialog;
}

// Runs for clicks on the strip and for calls from code. setChecked does not emit idClicked, so the
// call below cannot lead back here; for a call from code it is what moves the white line, the
// exclusive group unchecking the previous button.
void MitgliedProfileDialog::showTab(int tab)
{
    // TabCount itself is refused too: it is the number of tabs, not a page. Numbers from 0 to 5
    // pass.
    if (tab < 0 || tab >= TabCount)
        return;
    // A null entry means the tab has not been opened yet. The page goes into its holder, whose
    // place in the stack is already settled, so the order of opening does not matter.
    if (!m_pages[tab]) {
        m_pages[tab] = makePage(tab);
        m_stack->widget(tab)->layout()->addWidget(m_pages[tab]);
    }
    m_tabButtons[tab]->setChecked(true);
    m_stack->setCurrentIndex(tab);
}

int MitgliedProfileDialog::currentTab() const
{
    return m_stack->currentIndex();
}

// Returns the page without a parent; the holder's layout in showTab takes it over. Membership and
// verification get the member number, the other two record tabs need no argument.
QWidget *MitgliedProfileDialog::makePage(int tab)
{
    switch (tab) {
    case WarningsTab:
        return new VerwarnungenTab();
    case DocumentsTab:
        return new DokumenteTab();
    case MembershipTab:
        return new MitgliedschaftTab(m_mitgliedernummer);
    case VerificationTab:
        return new VerifizierungTab(m_mitgliedernummer);
    default:
        break;
    }
    return new QWidget();
}

QString MitgliedProfileDialog::statusPillText() const
{
    return m_statusPill->text();
}

// Tells the same three cases apart as retranslate does for the pill's text. A status with its own
// word needs a branch in both places, or word and colour drift apart.
QColor MitgliedProfileDialog::statusPillColor() const
{
    if (m_status == QLatin1String("neu"))
        return QColor::fromRgb(kProfileOrange);
    if (m_status == QLatin1String("active"))
        return QColor::fromRgb(kProfileGreen);
    return MemberStatus::color(m_status);
}

QString MitgliedProfileDialog::avatarText() const
{
    return m_avatar->text();
}

// Runs in the constructor and again from applySessions, because the device tab's tool tip contains
// the session total. Without localizations it leaves the texts as they are.
void MitgliedProfileDialog::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    setAccessibleName(m_name);
    MaterialIcons::setToolTip(m_close, l10n->close());
    // "neu" and "active" have their own words here; any other status (a suspended account is
    // never "verified") its label from the status table.
    if (m_status == QLatin1String("neu"))
        m_statusPill->setText(l10n->newBadge());
    else if (m_status == QLatin1String("active"))
        m_statusPill->setText(l10n->verified());
    else
        m_statusPill->setText(MemberStatus::label(*l10n, m_status));
    m_statusPill->setColors(statusPillColor(), Qt::white);
    // Same order as the Tab enum. With a session total of 2 the second tip ends in "(2/3)"; before
    // the first answer the total is 0.
    const QString tips[TabCount] = {l10n->account(),
                                    l10n->myDevices() + QStringLiteral(" (")
                                        + QString::number(m_sessionTotal) + QStringLiteral("/3)"),
                                    l10n->tabVerification(),
                                    l10n->tabWarnings(),
                                    l10n->tabDocuments(),
                                    l10n->tabMembership()};
    for (int tab = 0; tab < TabCount; ++tab)
        MaterialIcons::setToolTip(m_tabButtons[tab], tips[tab]);
}

QSize MitgliedProfileDialog::sizeHint() const
{
    return QSize(kProfileWidth, kProfileHeight);
}

// Leaves m_sessionsLoading alone, so the present cards stay visible until the new lists arrive.
void MitgliedProfileDialog::reloadSessions()
{
    detach(runLoadSessions(), kProfileTag);
}

// Hands both lists and the loading flag to the device widget. The entries go first, so the cards
// are ready when the spinner makes way for them.
void MitgliedProfileDialog::applySessions()
{
    m_deviceWidget->setEntries(m_sessions, m_devices);
    m_deviceWidget->setLoading(m_sessionsLoading);
    retranslate();
}

// Asks for the sessions, then for the devices, and stores both only after the second answer, so
// the widget is rebuilt once and does not show new sessions beside old devices.
QCoro::Task<> MitgliedProfileDialog::runLoadSessions()
{
    // Created before the first wait. The dialog may be closed while a request is under way, so the
    // test after each co_await has to come before any use of a member.
    StillShown shown(this);
    auto request = ProfileApi::instance().getMySessions();
    const ServiceAnswer<MemberSessionList> answer = co_await std::move(request);
    if (!shown)
        co_return;
    // Ends the spinner as well; if this was the first load, the widget then shows its two empty
    // cards. The devices are not requested in this case.
    if (!answer) {
        // The lists stay as they were.
        m_sessionsLoading = false;
        applySessions();
        co_return;
    }
    auto deviceRequest = ProfileApi::instance().getMyDevices();
    const ServiceAnswer<QList<MemberDevice>> devices = co_await std::move(deviceRequest);
    if (!shown)
        co_return;
    m_sessions = answer->sessions;
    m_sessionTotal = answer->total;
    // A failed device list leaves it empty, without a message.
    m_devices = devices ? devices.value() : QList<MemberDevice>();
    m_sessionsLoading = false;
    applySessions();
}

// Affects the account tab alone; the header keeps the name the dialog was opened with.
QCoro::Task<> MitgliedProfileDialog::runLoadAccount()
{
    StillShown shown(this);
    auto request = ProfileApi::instance().getProfile(m_mitgliedernummer);
    const ServiceAnswer<ProfileRecord> answer = co_await std::move(request);
    if (!shown)
        co_return;
    std::optional<ProfileAccount> account;
    if (answer)
        account = answer->account;
    // Each field falls back by itself: a record with a name but no address shows the loaded name
    // beside m_currentEmail.
    if (account) {
        m_accountName = account->name.value_or(m_name);
        m_accountEmail = account->email.value_or(m_currentEmail);
    }
    // After a failure the dialog's own name and address with dashes for the rest.
    m_accountTab->setAccount(m_accountName, m_accountEmail, account.value_or(ProfileAccount{}));
    m_accountTab->setLoading(false);
}

// The navigator is checked before the dialog is created, as the dialog has no parent and nobody
// would own it without one.
void MitgliedProfileDialog::editEmail()
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    auto *dialog = new EmailChangeDialog(m_accountEmail);
    connect(dialog, &EmailChangeDialog::submitted, this,
            [this](const QString &newEmail, const QString &password) {
                detach(runChangeEmail(newEmail, password), kProfileTag);
            });
    nav->showDialog(dialog, DialogOptions{true, DialogPlacement::Center});
}

// Takes its strings by value: the signal's references end with the emission, while the coroutine
// still needs the text after its wait.
QCoro::Task<> MitgliedProfileDialog::runChangeEmail(QString newEmail, QString password)
{
    StillShown shown(this);
    const AppLocalizations *l10n = AppLocalizations::of(this);
    // The address goes as typed; only an empty one or one without "@" is refused here.
    if (newEmail.isEmpty() || !newEmail.contains(QLatin1Char('@'))) {
        if (l10n)
            Snackbar::showError(this, l10n->validEmailRequired());
        co_return;
    }
    auto request = ProfileApi::instance().changeEmail(m_mitgliedernummer, newEmail, password);
    const ServiceAnswer<void> answer = co_await std::move(request);
    // Stands before the test so that the coroutine drops its copy even when the dialog has been
    // closed meanwhile.
    password.clear();
    if (!shown)
        co_return;
    // Fetched again because the language may have changed during the wait.
    l10n = AppLocalizations::of(this);
    // Tested ahead of the general failure, so that the refusal's own message is shown if it has
    // one.
    if (answer.refused()) {
        if (l10n)
            Snackbar::showError(this, answer.refusalMessage().value_or(l10n->errorChangingEmail()));
        co_return;
    }
    if (!answer) {
        Snackbar::showError(this, l10n ? l10n->error(getUserFriendlyError(
                                      l10n, answer.failure(), QString::fromLatin1(kProfileTag)))
                                       : QString());
        co_return;
    }
    // Directly connected slots run here, before the members change: accountEmail() still returns
    // the old address to them, so they should use the argument.
    Q_EMIT emailChanged(newEmail);
    m_accountEmail = newEmail;
    m_currentEmail = newEmail;
    m_accountTab->setEmail(newEmail);
    if (l10n)
        Snackbar::showSuccess(this, l10n->emailChangedSuccessfully());
}

// Nothing is sent until the confirmation is accepted; the id travels by value in the lambda. With
// this dialog as context, the connection ends when it is destroyed.
void MitgliedProfileDialog::confirmRevokeSession(qint64 sessionId)
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    auto *dialog = new DeviceLogoutConfirmDialog();
    connect(dialog, &QDialog::accepted, this,
            [this, sessionId] { detach(runRevokeSession(sessionId), kProfileTag); });
    nav->showDialog(dialog, DialogOptions{true, DialogPlacement::Center});
}

QCoro::Task<> MitgliedProfileDialog::runRevokeSession(qint64 sessionId)
{
    StillShown shown(this);
    auto request = ProfileApi::instance().revokeMySession(sessionId);
    const ServiceAnswer<void> answer = co_await std::move(request);
    if (!shown)
        co_return;
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        co_return;
    if (answer.refused()) {
        Snackbar::showError(this,
                            l10n->error(answer.refusalMessage().value_or(l10n->unknownValue())));
        co_return;
    }
    if (!answer) {
        Snackbar::showError(this, l10n->connectionError(getUserFriendlyError(
                                      l10n, answer.failure(), QString::fromLatin1(kProfileTag))));
        co_return;
    }
    // The card is not removed locally. The lists are loaded again, which also renews the total in
    // the device tab's tool tip.
    Snackbar::showSuccess(this, l10n->deviceLoggedOut());
    reloadSessions();
}
