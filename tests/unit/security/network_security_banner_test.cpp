#include "l10n/localization_scope.h"
#include "services/core/storage_keys.h"
#include "services/diagnostics/network_details_access.h"
#include "services/net/network_resilience.h"
#include "support/fake_network_details_access.h"
#include "support/fake_storage.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/kit/dialog_overlay.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/security/network_security_banner.h"
#include "widgets/security/ssid_permission_dialog.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

// The banner around a navigator with a page, in German, on the fake key store.
class NetworkSecurityBannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        catalogue.emplace();
        NetworkResilience::resetForTests();
        navigator = new Navigator();
        banner = std::make_unique<NetworkSecurityBanner>(navigator);
        banner->resize(400, 700);
        banner->show();
        navigator->push(new Page());
    }

    void TearDown() override
    {
        banner.reset();
        NetworkResilience::resetForTests();
        catalogue.reset();
    }

    static void emitEvent(CircuitState state, std::optional<NetworkErrorCategory> category)
    {
        CircuitBreakerEvent event;
        event.state = state;
        event.category = category;
        event.timestamp = QDateTime::currentDateTime();
        Q_EMIT NetworkResilience::instance().events(event);
    }
    static void open(NetworkErrorCategory category) { emitEvent(CircuitState::open, category); }

    SsidPermissionDialog *question() const
    {
        return qobject_cast<SsidPermissionDialog *>(navigator->top());
    }
    std::optional<QString> permissionEntry() const
    {
        const auto &items = storage.keyStore->items;
        if (!items.contains(SecureKeys::securityPermissionAsked))
            return std::nullopt;
        return items.value(SecureKeys::securityPermissionAsked);
    }

    FakeStorage storage;
    std::optional<ScopedCatalogue> catalogue;
    Navigator *navigator = nullptr;
    std::unique_ptr<NetworkSecurityBanner> banner;
};

TEST_F(NetworkSecurityBannerTest, EachKindOfOpeningHasItsStrip)
{
    const struct
    {
        std::optional<NetworkErrorCategory> category;
        QRgb color;
        const char *text;
    } cases[] = {
        {NetworkErrorCategory::tlsInterception, 0xFFB71C1C,
         "Ihr Netzwerk fängt sichere Verbindungen ab. Bitte wechseln Sie das Netzwerk oder "
         "deaktivieren Sie VPN/Antivirus."},
        {NetworkErrorCategory::dnsFailure, 0xFFE65100,
         "DNS-Problem erkannt. Prüfen Sie Ihre Verbindung oder wechseln Sie das Netzwerk."},
        {NetworkErrorCategory::timeout, 0xFF1565C0, "Langsame Verbindung."},
        {NetworkErrorCategory::connectionRefused, 0xFF1565C0, "Langsame Verbindung."},
        {NetworkErrorCategory::unknown, 0, nullptr},
        {std::nullopt, 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no strip");
        emitEvent(CircuitState::open, c.category);
        if (!c.text) {
            EXPECT_FALSE(banner->isBannerShown());
            continue;
        }
        ASSERT_TRUE(banner->isBannerShown());
        EXPECT_EQ(banner->bannerText(), QString::fromUtf8(c.text));
        EXPECT_EQ(banner->bannerColor(), QColor(c.color));
        EXPECT_TRUE(banner->strip()->isVisible());
        banner->setShowDurationForTests(1ms);
        open(*c.category);
        ASSERT_TRUE(waitUntil([this] { return !banner->isBannerShown(); }));
        EXPECT_FALSE(banner->strip()->isVisible());
        banner->setShowDurationForTests(NetworkSecurityBanner::showDuration);
    }
}

TEST_F(NetworkSecurityBannerTest, OnlyOpeningsWithACatalogueShowAStrip)
{
    emitEvent(CircuitState::halfOpen, std::nullopt);
    emitEvent(CircuitState::closed, std::nullopt);
    EXPECT_FALSE(banner->isBannerShown());

    LocalizationScope::instance().clear();
    open(NetworkErrorCategory::dnsFailure);
    EXPECT_FALSE(banner->isBannerShown());
}

TEST_F(NetworkSecurityBannerTest, TheStripLiesOverTheTopOfEveryPageAndDialog)
{
    navigator->showDialog(new SsidPermissionDialog());
    open(NetworkErrorCategory::timeout);
    ASSERT_TRUE(banner->isBannerShown());
    const QRect strip = banner->strip()->geometry();
    EXPECT_EQ(strip.topLeft(), QPoint(0, 0));
    EXPECT_EQ(strip.width(), banner->width());
    EXPECT_GT(strip.height(), 20);
    // What the user sees at the top edge is the strip, not the dimmed page or the dialog.
    QWidget *atTop = banner->childAt(QPoint(banner->width() / 2, strip.height() / 2));
    ASSERT_NE(atTop, nullptr);
    EXPECT_TRUE(atTop == banner->strip() || banner->strip()->isAncestorOf(atTop));
    // The navigator beneath keeps the whole area.
    EXPECT_EQ(navigator->geometry(), banner->rect());
}

TEST_F(NetworkSecurityBannerTest, ANewOpeningGivesTheStripItsFullTimeAgain)
{
    banner->setShowDurationForTests(600ms);
    open(NetworkErrorCategory::timeout);
    spinFor(300ms);
    open(NetworkErrorCategory::dnsFailure);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    EXPECT_EQ(banner->bannerColor(), QColor(0xFFE65100));
    ASSERT_TRUE(waitUntil([this] { return !banner->isBannerShown(); }, 5s));
    EXPECT_GE(sinceSecond.elapsed(), 590);
}

TEST_F(NetworkSecurityBannerTest, OnTheDesktopAnInterceptionSettlesTheWifiQuestionUnasked)
{
    open(NetworkErrorCategory::tlsInterception);
    ASSERT_TRUE(waitUntil([this] { return permissionEntry().has_value(); }));
    EXPECT_EQ(permissionEntry(), QStringLiteral("true"));
    EXPECT_EQ(question(), nullptr);
    EXPECT_FALSE(banner->isAsking());
}

TEST_F(NetworkSecurityBannerTest, WhereAPermissionIsNeededTheQuestionIsAskedOnce)
{
    for (bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "allow" : "not now");
        storage.keyStore->items.clear();
        FakeNetworkDetailsAccess access;
        access.granted = false;

        open(NetworkErrorCategory::tlsInterception);
        ASSERT_TRUE(waitUntil([this] { return question() != nullptr; }));
        SsidPermissionDialog *dialog = question();
        // A click beside it does not close it.
        QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_EQ(question(), dialog);
        EXPECT_FALSE(permissionEntry().has_value());

        (allow ? dialog->allowButton() : dialog->denyButton())->click();
        ASSERT_TRUE(waitUntil([this] { return !banner->isAsking(); }));
        EXPECT_EQ(permissionEntry(), QStringLiteral("true"));
        EXPECT_EQ(access.requests, allow ? 1 : 0);

        // Settled: later interceptions ask nothing.
        open(NetworkErrorCategory::tlsInterception);
        spinFor(50ms);
        EXPECT_EQ(question(), nullptr);
    }
}

TEST_F(NetworkSecurityBannerTest, AKeyStoreThatFailsLeavesTheQuestionForTheNextInterception)
{
    FakeNetworkDetailsAccess access;
    access.granted = false;

    // Unreadable: nothing is asked.
    storage.keyStore->readFailure = KeyStoreError::Kind::Locked;
    open(NetworkErrorCategory::tlsInterception);
    ASSERT_TRUE(waitUntil([this] { return !banner->isAsking(); }));
    spinFor(50ms);
    EXPECT_EQ(question(), nullptr);
    storage.keyStore->readFailure.reset();

    // Unwritable: the answer is not kept, so the next interception asks again.
    storage.keyStore->writeFailure = KeyStoreError::Kind::Locked;
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "not stored");
        open(NetworkErrorCategory::tlsInterception);
        ASSERT_TRUE(waitUntil([this] { return question() != nullptr; }));
        question()->denyButton()->click();
        ASSERT_TRUE(waitUntil([this] { return !banner->isAsking(); }));
        EXPECT_EQ(permissionEntry().has_value(), stored);
        storage.keyStore->writeFailure.reset();
    }
    EXPECT_EQ(access.requests, 0);
}
