#include "screens/signin/login_page.h"

#include "l10n/app_localizations.h"
#include "services/api/login_api.h"
#include "services/core/app_settings.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/core/user_friendly_error.h"
#include "utils/app_timer.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "utils/log_categories.h"
#include "widgets/assistant/tovik_login_coach.h"
#include "widgets/kit/app_updates.h"
#include "widgets/kit/in_app_browser.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/legal_links.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/member_sign_in.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/kit/width_band_watcher.h"
#include "widgets/signin/approval_waiting_dialog.h"
#include "widgets/signin/login_tab.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Not inside the coroutine: GCC 12 cannot put a logging category's holder into its frame.
void loginAutoLoginFailed(const QString &why)
{
    qCWarning(lcSignin).noquote() << "auto-login check failed:" << why;
}

constexpr int kLoginColumnMaxWidth = 560;

// The page's own error texts, in German in every language.
const QString kLoginFailed = QStringLiteral("Anmeldung fehlgeschlagen");
const QString kLoginError = QStringLiteral("Login-Fehler");
const QString kLoginDenied = QStringLiteral("Login-Anfrage wurde abgelehnt.");
const QString kLoginExpired = QStringLiteral("Anfrage abgelaufen. Bitte erneut versuchen.");
// The login request got no answer (the failure text of the REST client).
const QString kRequestFailed = QStringLiteral("Request failed");

struct LoginWidthFactors
{
    qreal font;
    qreal space;
};

LoginWidthFactors loginFactors(WidthBand band)
{
    return WidthBands::pick<LoginWidthFactors>(band, {0.85, 0.5}, {0.95, 0.75}, {1.0, 1.0});
}

QPushButton *loginFooterLink(QWidget *parent)
{
    auto *link = new QPushButton(parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 2px 4px; color: white; "
                       "background: transparent; }"
                       "QPushButton:hover, QPushButton:focus { background: rgba(255,255,255,0.12); "
                       "border-radius: 4px; }"));
    return link;
}

QLabel *loginFooterLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

} // namespace

LoginPage::LoginPage(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    const QString phone = AppSettings::instance().phoneNumber();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Top bar: back arrow, the centred title, and as much room on the other side.
    auto *bar = new QHBoxLayout();
    bar->setContentsMargins(4, 4, 4, 4);
    m_back = MaterialIcons::backButton(Qt::white, this);
    m_back->setObjectName(QStringLiteral("LoginBackButton"));
    m_back->setFixedSize(48, 48);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
    bar->addSpacing(48);
    layout->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget();
    // On a wide window the column keeps a readable width in the middle.
    auto *centring = new QHBoxLayout(body);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(body);
    column->setMaximumWidth(kLoginColumnMaxWidth);
    centring->addWidget(column);
    m_content = new QVBoxLayout(column);
    m_content->setSpacing(20);
    m_content->addWidget(new KalvoroHeader(column));
    m_coach = new TovikLoginCoach(phone, column);
    m_content->addWidget(m_coach);
    m_tab = new LoginTab(m_memberNumber, column);
    m_content->addWidget(m_tab);
    m_content->addStretch();
    scroll->setWidget(body);
    // The scroll area gives its widget the window colour; the brand gradient shows through.
    body->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    layout->addWidget(scroll, 1);

    // Footer: the legal links, the version, the rights line.
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("LoginFooter"));
    auto *footer = new QVBoxLayout(m_footer);
    footer->setSpacing(4);
    auto *links = new QHBoxLayout();
    links->setSpacing(4);
    links->addStretch();
    for (const LegalLink &page : LegalLink::pageFooter()) {
        if (!m_footerLinks.isEmpty()) {
            QLabel *divider = loginFooterLabel(QStringLiteral("|"), m_footer);
            m_footerDividers.append(divider);
            links->addWidget(divider);
        }
        QPushButton *link = loginFooterLink(m_footer);
        const QUrl url = page.url();
        connect(link, &QPushButton::clicked, this,
                [this, link, url] { InAppBrowser::open(this, link->text(), url); });
        m_footerLinks.append(link);
        links->addWidget(link);
    }
    links->addStretch();
    footer->addLayout(links);
    AppUpdates *updates = AppUpdates::find();
    m_version = loginFooterLabel(
        QStringLiteral("v") + (updates ? updates->currentVersion() : QString()), m_footer);
    footer->addWidget(m_version);
    m_rights =
        loginFooterLabel(QStringLiteral("© %1 KALVORO e.V").arg(Clock::today().year()), m_footer);
    footer->addWidget(m_rights);
    layout->addWidget(m_footer);

    connect(m_back, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = navigator())
            nav->maybePop();
    });
    connect(m_tab, &LoginTab::loginRequested, this, [this](const QString &number) {
        m_memberNumber = number;
        detach(login(), "LOGIN");
    });
    connect(m_tab, &LoginTab::digitCountChanged, this, [this](int count) {
        m_digitCount = count;
        updateParts();
    });
    connect(m_tab, &LoginTab::inputRejected, this, [this] { setErrorMessage(std::nullopt); });
    // Enter signs in from anywhere on the page: the digit field gives the focus away at its
    // fifth digit, and before that its check would swallow the key without a word. A dialog
    // above the page keeps its own Enter.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &LoginPage::submitFromKeyboard);
    }
    // A covering on-screen keyboard hides the footer.
    if (QInputMethod *input = QGuiApplication::inputMethod()) {
        connect(input, &QInputMethod::keyboardRectangleChanged, this,
                &LoginPage::updateFooterVisibility);
        connect(input, &QInputMethod::visibleChanged, this, &LoginPage::updateFooterVisibility);
    }

    m_widthBand = new WidthBandWatcher(this);
    connect(m_widthBand, &WidthBandWatcher::bandChanged, this, &LoginPage::applyWidthBand);
    applyWidthBand();
    retranslate();
    updateParts();
    // Once the page is on the stack: the remembered number is tried without a button press.
    QTimer::singleShot(0, this, [this] { detach(tryAutoLogin(), "LOGIN"); });
}

void LoginPage::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_title->setText(texts->login());
    MaterialIcons::setToolTip(m_back, texts->goBack());
    const std::span<const LegalLink> pages = LegalLink::pageFooter();
    for (qsizetype i = 0; i < m_footerLinks.size(); ++i) {
        const QString label = pages[i].labelIn(texts);
        m_footerLinks[i]->setText(label);
        m_footerLinks[i]->setAccessibleName(label);
    }
}

void LoginPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient brand(0, 0, 0, height());
    brand.setColorAt(0.0, QColor(0x0D, 0x47, 0xA1));
    brand.setColorAt(0.5, QColor(0x15, 0x65, 0xC0));
    brand.setColorAt(1.0, QColor(0x19, 0x76, 0xD2));
    painter.fillRect(rect(), brand);
}

QCoro::Task<> LoginPage::tryAutoLogin()
{
    StillShown shown(this);
    const ServiceAnswer<std::optional<QString>> remembered =
        co_await secureStorage.readAnswer(SecureKeys::approvalMitgliedernummer);
    if (!remembered) {
        loginAutoLoginFailed(remembered.failure().text());
        co_return;
    }
    if (!shown || !remembered.value() || remembered.value()->isEmpty())
        co_return;
    // The form keeps showing what it showed; only the number to sign in with changes.
    m_memberNumber = *remembered.value();
    co_await login();
}

QCoro::Task<> LoginPage::login()
{
    const QString number = m_memberNumber.trimmed();
    if (number.isEmpty() || m_isLoading)
        co_return;
    StillShown shown(this);
    setErrorMessage(std::nullopt);
    setLoading(true);
    const LoginAnswer answer = co_await requestLogin(number);
    if (!shown)
        co_return;
    if (answer.failure) {
        // A request that got no answer in time says so; other failures keep the request's
        // own failure text.
        setErrorMessage(userFriendlyErrorKey(*answer.failure) == UserFriendlyErrorKey::errorTimeout
                            ? getUserFriendlyError(AppLocalizations::of(this), *answer.failure,
                                                   QStringLiteral("LOGIN"))
                            : kRequestFailed);
        setLoading(false);
        co_return;
    }
    if (!answer.success) {
        setErrorMessage(answer.message.value_or(kLoginFailed));
        setLoading(false);
        co_return;
    }
    if (answer.autoApproved) {
        co_await handleAutoApproved(answer, number);
        co_return;
    }
    if (!answer.requestToken || answer.requestToken->isEmpty()) {
        showSignInFailure(
            ServiceFailure::other(QStringLiteral("login answer without request_token")));
        co_return;
    }
    // The dialog first: the focus then stays with it rather than going back to the form.
    openApprovalDialog(answer, number);
    setLoading(false);
}

void LoginPage::showSignInFailure(const ServiceFailure &failure)
{
    setErrorMessage(
        getUserFriendlyError(AppLocalizations::of(this), failure, QStringLiteral("LOGIN")));
    setLoading(false);
}

void LoginPage::openApprovalDialog(const LoginAnswer &answer, const QString &number)
{
    const QString memberName = answer.memberName.value_or(number);
    Navigator *nav = navigator();
    if (!nav)
        return;
    // The dialog lies above the page; still, a callback never reaches a page that is gone.
    const QPointer<LoginPage> page(this);
    ApprovalWaitingDialog::Callbacks callbacks;
    callbacks.onApproved = [page, number](const LoginAnswer &result) {
        if (!page)
            return;
        if (page->m_dialog)
            page->m_dialog->accept();
        detach(page->handleApprovalSuccess(result, number), "LOGIN");
    };
    callbacks.onRejected = [page] {
        if (!page)
            return;
        if (page->m_dialog)
            page->m_dialog->accept();
        if (StillShown(page))
            page->setErrorMessage(kLoginDenied);
    };
    callbacks.onExpired = [page] {
        if (!page)
            return;
        if (page->m_dialog)
            page->m_dialog->accept();
        if (StillShown(page))
            page->setErrorMessage(kLoginExpired);
    };
    m_dialog =
        new ApprovalWaitingDialog(*answer.requestToken, memberName,
                                  AppSettings::instance().phoneNumber(), std::move(callbacks));
    nav->showDialog(m_dialog, DialogOptions{false});
}

QCoro::Task<> LoginPage::handleAutoApproved(LoginAnswer answer, QString number)
{
    StillShown shown(this);
    // Nothing is stored for an answer that cannot complete a sign-in.
    if (!answer.canSignIn()) {
        setErrorMessage(kLoginError);
        setLoading(false);
        co_return;
    }
    // A failure on the way removes the tokens again.
    const ServiceAnswer<void> stored = co_await storeSignIn(answer, number, true);
    if (!shown)
        co_return;
    if (!stored) {
        showSignInFailure(stored.failure());
        co_return;
    }
    announceAndOpenDashboard(*answer.user);
}

QCoro::Task<> LoginPage::handleApprovalSuccess(LoginAnswer result, QString number)
{
    StillShown shown(this);
    if (!shown)
        co_return;
    if (!result.canSignIn()) {
        setErrorMessage(kLoginError);
        co_return;
    }
    setErrorMessage(std::nullopt);
    setLoading(true);
    const ServiceAnswer<void> stored = co_await storeSignIn(result, number, true);
    if (!shown)
        co_return;
    if (!stored) {
        showSignInFailure(stored.failure());
        co_return;
    }
    announceAndOpenDashboard(*result.user);
}

void LoginPage::announceAndOpenDashboard(const LoginMember &member)
{
    setFoundName(member.firstName());
    AppTimer::singleShot(announcePause, this, [this, member] {
        if (!StillShown(this))
            return;
        // The app root makes the member's session and its dashboard the only page.
        MemberSignIn::signIn(this, member);
    });
}

void LoginPage::submitFromKeyboard()
{
    // Not through an open dialog (the approval dialog lies above the page).
    const Navigator *nav = navigator();
    if (!nav || nav->top() != this)
        return;
    m_tab->submit();
}

void LoginPage::setLoading(bool loading)
{
    const bool ended = m_isLoading && !loading;
    m_isLoading = loading;
    updateParts();
    // The member goes on with the number (the tab kept the focus there while the button was
    // disabled).
    const Navigator *nav = navigator();
    if (ended && StillShown(this) && nav && nav->top() == this)
        m_tab->focusNumber();
}

void LoginPage::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    updateParts();
}

void LoginPage::setFoundName(std::optional<QString> name)
{
    m_foundName = std::move(name);
    updateParts();
}

void LoginPage::updateParts()
{
    m_tab->setLoading(m_isLoading);
    m_tab->setErrorMessage(m_errorMessage);
    TovikLoginCoach::Inputs inputs;
    inputs.digitCount = m_digitCount;
    // Once the member is found the check is over for the coach, which then names them; the
    // button keeps its spinner until the dashboard opens.
    inputs.isLoading = m_isLoading && !m_foundName;
    inputs.errorMessage = m_errorMessage;
    inputs.foundName = m_foundName;
    m_coach->setInputs(inputs);
}

void LoginPage::applyWidthBand()
{
    const LoginWidthFactors factors = loginFactors(m_widthBand->band());
    QFont title = Theme::font(1.0, QFont::Bold);
    title.setPixelSize(qRound(20 * factors.font));
    m_title->setFont(title);
    const int side = qRound(24 * factors.space);
    m_content->setContentsMargins(side, qRound(8 * factors.space), side, side);
    QFont linkFont = Theme::font();
    linkFont.setPixelSize(qRound(12 * factors.font));
    linkFont.setUnderline(true);
    for (QPushButton *link : std::as_const(m_footerLinks))
        link->setFont(linkFont);
    QFont small = Theme::font();
    small.setPixelSize(qRound(11 * factors.font));
    m_version->setFont(small);
    m_rights->setFont(small);
    for (QLabel *divider : std::as_const(m_footerDividers))
        divider->setFont(small);
    m_footer->layout()->setContentsMargins(side, qRound(8 * factors.space), side,
                                           qRound(12 * factors.space));
}

void LoginPage::updateFooterVisibility()
{
    const QInputMethod *input = QGuiApplication::inputMethod();
    const bool covered = input && input->isVisible() && input->keyboardRectangle().height() > 0;
    m_footer->setVisible(!covered);
}
