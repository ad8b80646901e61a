#include "widgets/security/network_security_banner.h"

#include "l10n/app_localizations.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/diagnostics/network_details_access.h"
#include "services/net/network_resilience.h"
#include "utils/coro/detach.h"
#include "utils/coro/dialog_result.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/theme.h"
#include "widgets/security/ssid_permission_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVariantAnimation>

namespace {
constexpr QRgb kBannerInterceptionRed = 0xFFB71C1C;
constexpr QRgb kBannerDnsOrange = 0xFFE65100;
constexpr QRgb kBannerSlowBlue = 0xFF1565C0;
constexpr int kBannerIconSize = 20;
const QString kBannerPermissionSettled = QStringLiteral("true");
} // namespace

NetworkSecurityBanner::NetworkSecurityBanner(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_strip(new QWidget(this))
    , m_iconLabel(new QLabel())
    , m_textLabel(new QLabel())
    , m_hideTimer(new QTimer(this))
    , m_colorAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("NetworkSecurityBanner"));
    if (!m_child) {
        // Without a navigator there is nothing to wrap: an empty box of size 0 x 0.
        m_child = new QWidget(this);
        m_child->setFixedSize(0, 0);
    } else {
        m_child->setParent(this);
    }

    m_strip->setObjectName(QStringLiteral("NetworkSecurityBannerStrip"));
    m_strip->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(m_strip);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    m_iconLabel->setFixedSize(kBannerIconSize, kBannerIconSize);
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setWordWrap(true);
    m_textLabel->setFont(Theme::font(13.0 / 14.0, QFont::Medium));
    QPalette text = m_textLabel->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    m_textLabel->setPalette(text);
    row->addWidget(m_iconLabel, 0, Qt::AlignVCenter);
    row->addWidget(m_textLabel, 1);
    m_strip->hide();
    // Above the navigator and everything it holds: pages, dialogs and the snackbar.
    m_strip->raise();

    m_hideTimer->setSingleShot(true);
    // A coarse timer may end the strip up to 5 % early; its time is what the user reads by.
    m_hideTimer->setTimerType(Qt::PreciseTimer);
    m_hideTimer->setInterval(showDuration);
    connect(m_hideTimer, &QTimer::timeout, this, &NetworkSecurityBanner::hideBanner);

    m_colorAnimation->setDuration(int(colorChangeDuration.count()));
    connect(m_colorAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setStripColor(value.value<QColor>()); });

    connect(&NetworkResilience::instance(), &NetworkResilience::events, this,
            &NetworkSecurityBanner::onEvent);
}

NetworkSecurityBanner::~NetworkSecurityBanner() = default;

void NetworkSecurityBanner::setShowDurationForTests(std::chrono::milliseconds duration)
{
    m_hideTimer->setInterval(duration);
}

QString NetworkSecurityBanner::bannerText() const
{
    return m_category ? m_textLabel->text() : QString();
}

std::optional<NetworkSecurityBanner::BannerData>
NetworkSecurityBanner::bannerFor(NetworkErrorCategory category) const
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return std::nullopt;
    switch (category) {
    case NetworkErrorCategory::tlsInterception:
        return BannerData{l10n->securityBannerTlsInterception(), QColor(kBannerInterceptionRed),
                          QStringLiteral("shield")};
    case NetworkErrorCategory::dnsFailure:
        return BannerData{l10n->securityBannerDnsFailure(), QColor(kBannerDnsOrange),
                          QStringLiteral("dns")};
    case NetworkErrorCategory::timeout:
    case NetworkErrorCategory::connectionRefused:
        return BannerData{l10n->securityBannerSlowNetwork(), QColor(kBannerSlowBlue),
                          QStringLiteral("signal_wifi_statusbar_connected_no_internet_4")};
    case NetworkErrorCategory::unknown:
        break;
    }
    return std::nullopt;
}

void NetworkSecurityBanner::onEvent(const CircuitBreakerEvent &event)
{
    if (event.state != CircuitState::open)
        return;
    const NetworkErrorCategory category = event.category.value_or(NetworkErrorCategory::unknown);
    const std::optional<BannerData> banner = bannerFor(category);
    // An unclassified failure, or no catalogue to say it with: the strip shown stays as it is.
    if (!banner)
        return;
    showBanner(category, *banner);
    // A new opening replaces the strip and gives it the full time again.
    m_hideTimer->start();
    if (category == NetworkErrorCategory::tlsInterception)
        detach(maybeRequestSsidPermission(), "SECURITY");
}

void NetworkSecurityBanner::showBanner(NetworkErrorCategory category, const BannerData &banner)
{
    const bool wasShown = m_category.has_value();
    m_category = category;
    m_icon = banner.icon;
    m_iconLabel->setPixmap(
        MaterialIcons::pixmap(banner.icon, Qt::white, kBannerIconSize, devicePixelRatioF()));
    m_textLabel->setText(banner.text);
    m_strip->setAccessibleName(banner.text);
    m_colorAnimation->stop();
    if (wasShown && m_targetColor != banner.color) {
        m_colorAnimation->setStartValue(m_strip->palette().color(QPalette::Window));
        m_colorAnimation->setEndValue(banner.color);
        m_colorAnimation->start();
    } else {
        setStripColor(banner.color);
    }
    m_targetColor = banner.color;
    m_strip->show();
    m_strip->raise();
    placeChildren();
}

void NetworkSecurityBanner::hideBanner()
{
    m_hideTimer->stop();
    m_colorAnimation->stop();
    m_category.reset();
    m_targetColor = QColor();
    m_icon.clear();
    m_strip->hide();
}

void NetworkSecurityBanner::setStripColor(const QColor &color)
{
    QPalette palette = m_strip->palette();
    palette.setColor(QPalette::Window, color);
    m_strip->setPalette(palette);
}

void NetworkSecurityBanner::retranslate()
{
    if (!m_category)
        return;
    if (const std::optional<BannerData> banner = bannerFor(*m_category)) {
        m_textLabel->setText(banner->text);
        m_strip->setAccessibleName(banner->text);
        placeChildren();
    }
}

void NetworkSecurityBanner::resizeEvent(QResizeEvent *)
{
    placeChildren();
}

void NetworkSecurityBanner::placeChildren()
{
    // The child fills the area (the empty stand-in keeps its fixed 0 x 0); the strip lies over its
    // top edge.
    m_child->setGeometry(rect());
    if (!m_strip->isHidden()) {
        const int height = m_strip->layout()->hasHeightForWidth()
                               ? m_strip->layout()->totalHeightForWidth(width())
                               : m_strip->sizeHint().height();
        m_strip->setGeometry(0, 0, width(), height);
    }
}

QSize NetworkSecurityBanner::sizeHint() const
{
    return m_child->sizeHint();
}

QSize NetworkSecurityBanner::minimumSizeHint() const
{
    return m_child->minimumSizeHint();
}

QCoro::Task<> NetworkSecurityBanner::maybeRequestSsidPermission()
{
    if (m_asking)
        co_return;
    // Taken at once, so a second interception while the store answers asks no second time.
    m_asking = true;
    QPointer<NetworkSecurityBanner> self(this);
    NetworkDetailsAccess &details = NetworkDetailsAccess::instance();
    // A failing store leaves the question open for the next interception.
    const ServiceAnswer<std::optional<QString>> settled =
        co_await secureStorage.readAnswer(SecureKeys::securityPermissionAsked);
    if (settled && settled.value() != kBannerPermissionSettled) {
        const bool granted = co_await details.hasSsidAccess();
        // Where no permission is needed (the desktop) the question is settled unasked.
        std::optional<int> answer = granted ? std::optional<int>(0) : std::nullopt;
        if (!granted && self) {
            if (Navigator *navigator = Navigator::of(m_child)) {
                auto *dialog = new SsidPermissionDialog();
                navigator->showDialog(dialog, DialogOptions{.dismissible = false});
                answer = co_await dialogResult(dialog);
                // A request whose details cannot be read still settles the question.
                if (answer == 1)
                    co_await details.requestSsidAccess();
            }
        }
        // Unasked (the banner went away first, or the dialog vanished unanswered) or not stored:
        // the question comes again at the next interception.
        if (answer)
            co_await secureStorage.writeAnswer(SecureKeys::securityPermissionAsked,
                                               kBannerPermissionSettled);
    }
    if (self)
        m_asking = false;
}
