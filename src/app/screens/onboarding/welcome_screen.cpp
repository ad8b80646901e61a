#include "screens/onboarding/welcome_screen.h"

#include "l10n/app_localizations.h"
#include "screens/help/problem_help_screen.h"
#include "screens/onboarding/webview_screen.h"
#include "screens/onboarding/welcome_diagnostics.h"
#include "screens/signin/login_page.h"
#include "screens/wizard/wizard_final_screen.h"
#include "screens/wizard/wizard_screen.h"
#include "services/api/login_api.h"
#include "services/core/app_settings.h"
#include "services/core/installed_version.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/wizard/wizard_service.h"
#include "utils/clock.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "widgets/assistant/tovik_welcome.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/brand_scroll_area.h"
#include "widgets/kit/flow_layout.h"
#include "widgets/kit/legal_links.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/member_sign_in.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/route_closed.h"
#include "widgets/kit/slogan_row.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/kit/underlined_link.h"
#include "widgets/kit/width_band_watcher.h"
#include "widgets/seasonal/seasonal_background.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The welcome view keeps a phone-like column on wide windows.
constexpr int kWelcomeColumnMaxWidth = 560;
constexpr QRgb kWelcomeSupportColor = 0xFF4FC3F7;

QLabel *welcomeLabel(const QColor &color)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QFont welcomeFont(qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    return Theme::font(pixelSize / 14.0, weight);
}

} // namespace

qreal WelcomeScreen::responsiveFontSize(int windowWidth, qreal base)
{
    return base * WidthBands::pick(WidthBands::of(windowWidth), 0.85, 0.95, 1.0);
}

qreal WelcomeScreen::responsiveSpacing(int windowWidth, qreal base)
{
    return base * WidthBands::pick(WidthBands::of(windowWidth), 0.5, 0.75, 1.0);
}

WelcomeScreen::WelcomeScreen(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("WelcomeScreen"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(buildSplash());
    m_bandWatcher = new WidthBandWatcher(this);
    connect(m_bandWatcher, &WidthBandWatcher::bandChanged, this, [this] { applySizes(); });
    retranslate();
    applySizes();
    // The sequence starts once the page has been handed to its navigator; a page that is
    // gone before then starts nothing.
    QTimer::singleShot(0, this, [this] {
        detach(checkAutoLogin(), "WELCOME");
        detach(loadVersion(), "WELCOME");
    });
}

QWidget *WelcomeScreen::buildSplash()
{
    auto *splash = new BrandBackground();
    auto *column = new QVBoxLayout(splash);
    column->addStretch(1);
    m_splashBadge = new QLabel();
    m_splashBadge->setAlignment(Qt::AlignCenter);
    column->addWidget(m_splashBadge, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    m_splashTitle = welcomeLabel(Qt::white);
    m_splashTitle->setText(QString::fromUtf8(nameText));
    column->addWidget(m_splashTitle);
    column->addSpacing(12);
    m_splashStatus = welcomeLabel(Qt::white);
    column->addWidget(m_splashStatus);
    column->addSpacing(24);
    m_splashRing = new ProgressRing(36);
    m_splashRing->setColor(Qt::white);
    column->addWidget(m_splashRing, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return splash;
}

void WelcomeScreen::buildWelcomeView()
{
    auto *content = new BrandBackground();
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *scroll = new BrandScrollArea();
    auto *scrolled = new QWidget();
    auto *centre = new QHBoxLayout(scrolled);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *columnWidget = new QWidget();
    columnWidget->setMaximumWidth(kWelcomeColumnMaxWidth);
    centre->addWidget(columnWidget);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setSpacing(0);
    m_column->addSpacing(80); // the gap above the title, sized in applySizes()
    m_title = welcomeLabel(Qt::white);
    m_title->setText(QString::fromUtf8(nameText));
    m_column->addWidget(m_title);
    m_column->addSpacing(8);
    m_slogan = new SloganRow(11);
    m_column->addWidget(m_slogan);
    m_column->addSpacing(6);
    m_support = welcomeLabel(QColor::fromRgb(kWelcomeSupportColor));
    m_support->setText(QString::fromUtf8(supportText));
    m_column->addWidget(m_support);
    m_column->addSpacing(28);
    // Built now, so its entrance runs from the moment the welcome view first appears.
    m_tovik = new TovikWelcome(fontSize(14) / 14.0);
    connect(m_tovik, &TovikWelcome::pageRequested, this, &WelcomeScreen::openChosenPage);
    m_column->addWidget(m_tovik);
    m_column->addStretch(1);
    scroll->setSheet(scrolled);
    outer->addWidget(scroll, 1);

    auto *footer = new QWidget();
    auto *footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(16, 8, 16, 12);
    footerColumn->setSpacing(2);
    auto *linkHost = new QWidget();
    m_linkRow = new FlowLayout(linkHost, 4, 0);
    for (const LegalLink &page : LegalLink::pageFooter()) {
        if (!m_links.isEmpty()) {
            auto *divider = welcomeLabel(Qt::white);
            divider->setText(QStringLiteral("|"));
            divider->setWordWrap(false);
            m_linkRow->addWidget(divider);
            m_dividers.append(divider);
        }
        auto *link = new UnderlinedLink();
        link->setColor(Qt::white);
        const QUrl url = page.url();
        connect(link, &QAbstractButton::clicked, this,
                [this, link, url] { WebViewScreen::openUrl(this, link->text(), url.toString()); });
        m_linkRow->addWidget(link);
        m_links.append(link);
    }
    footerColumn->addWidget(linkHost);
    m_version = welcomeLabel(Qt::white);
    footerColumn->addWidget(m_version);
    m_rights = welcomeLabel(Qt::white);
    footerColumn->addWidget(m_rights);
    outer->addWidget(footer);

    // In April the Easter decorations are painted over the page.
    m_welcomeView = new SeasonalBackground(content, false);
    m_stack->addWidget(m_welcomeView);
}

void WelcomeScreen::showWelcomeView()
{
    if (!m_welcomeView) {
        buildWelcomeView();
        retranslate();
        applySizes();
    }
    m_version->setText(QStringLiteral("v") + m_appVersion);
    m_rights->setText(QStringLiteral("© %1 KALVORO e.V").arg(Clock::today().year()));
    m_stack->setCurrentWidget(m_welcomeView);
    Q_EMIT welcomeShown();
}

bool WelcomeScreen::isShowingSplash() const
{
    return !m_welcomeView || m_stack->currentWidget() != m_welcomeView;
}

int WelcomeScreen::titleGap() const
{
    if (!m_column)
        return 0;
    QLayoutItem *gap = m_column->itemAt(0);
    return gap && gap->spacerItem() ? gap->spacerItem()->sizeHint().height() : 0;
}

qreal WelcomeScreen::fontSize(qreal base) const
{
    return responsiveFontSize(window()->width(), base);
}

qreal WelcomeScreen::spacing(qreal base) const
{
    return responsiveSpacing(window()->width(), base);
}

void WelcomeScreen::applySizes()
{
    m_splashTitle->setFont(welcomeFont(fontSize(32), QFont::Bold));
    m_splashStatus->setFont(welcomeFont(fontSize(14)));
    const int badge = int(std::lround(spacing(24) + 72));
    m_splashBadge->setFixedSize(badge, badge);
    m_splashBadge->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 40);"
                                                " border-radius: %1px;")
                                     .arg(badge / 2));
    m_splashBadge->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("groups"), Qt::white, badge / 2, devicePixelRatioF()));
    if (!m_welcomeView)
        return;
    const auto px = [](qreal value) { return int(std::lround(value)); };
    if (QLayoutItem *gap = m_column->itemAt(0); gap && gap->spacerItem())
        gap->spacerItem()->changeSize(0, px(spacing(80)), QSizePolicy::Minimum, QSizePolicy::Fixed);
    const int side = px(spacing(32));
    m_column->setContentsMargins(side, 0, side, px(spacing(24)));
    QFont title = welcomeFont(fontSize(38), QFont::Bold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    m_title->setFont(title);
    m_slogan->setFontSize(fontSize(11));
    QFont support = welcomeFont(fontSize(12), QFont::DemiBold);
    support.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    m_support->setFont(support);
    // The panel scales its own sizes by the font factor.
    m_tovik->setScale(fontSize(14) / 14.0);
    const QFont linkFont = welcomeFont(fontSize(12));
    for (UnderlinedLink *link : m_links)
        link->setFont(linkFont);
    for (QLabel *divider : m_dividers)
        divider->setFont(linkFont);
    m_version->setFont(welcomeFont(fontSize(11)));
    m_rights->setFont(welcomeFont(fontSize(11)));
    m_column->invalidate();
}

void WelcomeScreen::updateSplash()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_splashStatus->setText(m_autoLoggingIn ? texts->welcomeAutoLogin() : texts->welcomeLoading());
}

void WelcomeScreen::retranslate()
{
    updateSplash();
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts || m_links.isEmpty())
        return;
    const std::span<const LegalLink> pages = LegalLink::pageFooter();
    for (qsizetype i = 0; i < m_links.size(); ++i)
        m_links.at(i)->setLabel(pages[i].labelIn(texts));
}

QCoro::Task<> WelcomeScreen::checkAutoLogin()
{
    Console::line("Welcome", QStringLiteral("_checkAutoLogin called"));
    StillShown shown(this);
    if (shown) {
        // Consent first: on a first start the dialog is open over the splash until answered.
        QCoro::Task<> consent = WelcomeDiagnostics::instance().askConsent(this);
        co_await std::move(consent);
        if (!shown)
            co_return;
        WelcomeDiagnostics::instance().recordScreen(QStringLiteral("welcome"));
    }

    const ServiceAnswer<std::optional<QString>> read =
        co_await secureStorage.readAnswer(SecureKeys::approvalMitgliedernummer);
    std::optional<QString> stored;
    if (read) {
        stored = read.value();
        Console::line("Welcome", QStringLiteral("Saved mitgliedernummer: ")
                                     + (stored ? QStringLiteral("found") : QStringLiteral("none")));
    } else {
        Console::line("Welcome",
                      QStringLiteral("SecureStorage read failed: ") + read.failure().text());
    }

    if (stored && !stored->isEmpty()) {
        const QString number = *stored;
        Console::line("Welcome",
                      QStringLiteral("AUTO-LOGIN: Attempting passwordless login for ") + number);
        if (!shown)
            co_return;
        m_autoLoggingIn = true;
        updateSplash();
        co_await performAutoLogin(number);
        if (!shown)
            co_return;
    }

    co_await resumePendingRegistration();
    if (!shown)
        co_return;
    m_checking = false;
    m_autoLoggingIn = false;
    updateSplash();
    showWelcomeView();
}

QCoro::Task<> WelcomeScreen::performAutoLogin(QString mitgliedernummer)
{
    StillShown shown(this);
    const LoginAnswer answer = co_await requestLogin(mitgliedernummer);
    if (answer.failure) {
        Console::line("Welcome", QStringLiteral("Auto-login failed: ") + answer.failure->text());
        co_return;
    }
    // Only an immediate approval signs in here; a login that waits for the board's
    // approval is left to the login page, which repeats the request.
    if (!answer.success || !shown || !answer.autoApproved || !answer.hasUser)
        co_return;
    if (!answer.token || answer.token->isEmpty()) {
        Console::line("Welcome",
                      QStringLiteral("Auto-login failed: the approval carries no token"));
        co_return;
    }
    // The dashboard needs the member's name and number; without them nothing is stored.
    if (!answer.user) {
        Console::line("Welcome", QStringLiteral("Auto-login failed: the approval names no member"));
        co_return;
    }
    // The number is remembered already; a failure removes the tokens again.
    const ServiceAnswer<void> stored = co_await storeSignIn(answer, mitgliedernummer, false);
    if (!stored) {
        Console::line("Welcome", QStringLiteral("Auto-login failed: ") + stored.failure().text());
        co_return;
    }
    if (!shown)
        co_return;
    // The app root makes the member's session and its dashboard the only page.
    MemberSignIn::signIn(this, *answer.user);
}

QCoro::Task<> WelcomeScreen::resumePendingRegistration()
{
    StillShown shown(this);
    // A probe that got no answer was logged by the wizard's service; nothing is resumed then.
    const auto probe = co_await WizardService::instance().checkUserStatus();
    if (!shown || !probe)
        co_return;
    Navigator *navigator = this->navigator();
    if (!navigator)
        co_return;
    const QString status = probe->status.value_or(QString());
    QWidget *page = nullptr;
    if (status == QLatin1String("neu") || status == QLatin1String("waiting_for_parent_consent")) {
        // A submitted application: its status page, once the server has a user record.
        if (!probe->userId)
            co_return;
        page = new WizardFinalScreen(WizardFinalizeResult{
            probe->mitgliedernummer.value_or(QString()), probe->isMinor, QString()});
    } else if (!probe->status || status == QLatin1String("nicht_verifiziert")) {
        page = new WizardScreen();
    } else {
        co_return;
    }
    navigator->push(page);
    // The splash stays underneath; the welcome view follows when the user comes back.
    co_await RouteClosed::wait(page);
}

QCoro::Task<> WelcomeScreen::loadVersion()
{
    StillShown shown(this);
    const ServiceAnswer<QString> version = co_await InstalledVersion::read();
    // The footer keeps "v..." when the platform cannot tell.
    if (!version || !shown)
        co_return;
    m_appVersion = version.value();
    if (m_version)
        m_version->setText(QStringLiteral("v") + m_appVersion);
}

void WelcomeScreen::openChosenPage(int option)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    switch (option) {
    case TovikWelcome::BecomeMember:
        navigator->push(new WizardScreen());
        break;
    case TovikWelcome::Login:
        navigator->push(new LoginPage());
        break;
    case TovikWelcome::Problem:
        navigator->push(new ProblemHelpScreen(AppSettings::instance().phoneNumber()));
        break;
    default:
        break;
    }
}
