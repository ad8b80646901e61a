/*
 * Checks when the April decoration appears, what it paints and how it sits around the content.
 * Pictures are rendered off screen and compared by their pixels, while widgets are built under a
 * fixed clock, so the day of the run has no influence. The widget tests set the clock before they
 * build or refresh a page, as the season is taken from it then. Clock and settings outlive a
 * single test, so changes to them are undone at its end.
 */
#include "screens/dashboard/mitglied_dashboard.h"
#include "screens/onboarding/welcome_screen.h"
#include "services/core/app_settings.h"
#include "services/session/signed_in_session.h"
#include "support/run_task.h"
#include "utils/clock.h"
#include "widgets/dashboard/mitglied_app_bar.h"
#include "widgets/kit/app_bar.h"
#include "widgets/seasonal/easter_app_bar_painter.h"
#include "widgets/seasonal/easter_background_painter.h"
#include "widgets/seasonal/easter_scene_layer.h"
#include "widgets/seasonal/seasonal_background.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The bar is first filled with one solid colour, so a pixel that still has it shows no trace of
// the painter.
QImage renderAppBar(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(QStringLiteral("#4A90D9")));
    QPainter painter(&image);
    EasterAppBarPainter().paint(painter, QSizeF(size));
    return image;
}

} // namespace

// 31 March 23:59:59 is out and 1 April 00:00 is in, so the start is inclusive. The season is tied
// to the month and not to the date of Easter, which moves from year to year.
TEST(EasterSeason, IsExactlyTheMonthOfAprilInEveryYear)
{
    struct Case
    {
        QDateTime when;
        bool season;
    };
    const Case cases[] = {
        {QDateTime(QDate(2027, 3, 31), QTime(23, 59, 59)), false},
        {QDateTime(QDate(2027, 4, 1), QTime(0, 0)), true},
        {QDateTime(QDate(2027, 4, 30), QTime(23, 59)), true},
        {QDateTime(QDate(2027, 5, 1), QTime(0, 0)), false},
        {QDateTime(QDate(2031, 4, 15), QTime(12, 0)), true},
        {QDateTime(QDate(2026, 12, 16), QTime(12, 0)), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SeasonalBackground::isEasterSeason(c.when), c.season)
            << c.when.toString(Qt::ISODate).toStdString();
}

TEST(EasterScene, SameSizeAndBrightnessGiveTheSamePicture)
{
    const QImage first = EasterSceneLayer::render(QSize(360, 640), false);
    EXPECT_EQ(first, EasterSceneLayer::render(QSize(360, 640), false));
    EXPECT_NE(first, EasterSceneLayer::render(QSize(361, 640), false))
        << "positions scale with the size";
    EXPECT_NE(first, EasterSceneLayer::render(QSize(360, 640), true)) << "dark has its own palette";

    // Something was painted, and faintly: no pixel is fully opaque.
    int painted = 0;
    // Every fourth pixel each way gives 90 x 160 = 14400 samples; more than 1000 of them, about 7
    // percent, must be painted.
    for (int y = 0; y < first.height(); y += 4) {
        for (int x = 0; x < first.width(); x += 4) {
            const int alpha = qAlpha(first.pixel(x, y));
            painted += alpha > 0;
            EXPECT_LT(alpha, 255);
        }
    }
    EXPECT_GT(painted, 1000);
}

TEST(EasterScene, RepaintIsNeededOnlyForAnotherBrightness)
{
    EXPECT_FALSE(EasterBackgroundPainter(false).shouldRepaint(EasterBackgroundPainter(false)));
    EXPECT_TRUE(EasterBackgroundPainter(true).shouldRepaint(EasterBackgroundPainter(false)));
}

TEST(EasterAppBar, DecorationIsStableAndItsEarsFollowTheRightEdge)
{
    const QImage narrow = renderAppBar(QSize(360, 70));
    EXPECT_EQ(narrow, renderAppBar(QSize(360, 70)));
    const QImage wide = renderAppBar(QSize(1280, 70));
    // The right-hand ears stand on the bottom edge between w - 45 and w - 30 at any width.
    auto earPixel = [](const QImage &image, int fromRight) {
        // Reads two rows above the lower end of the image. Counted from the right, 42 lands at x =
        // 318 on the 360 wide bar and at 1238 on the 1280 wide one, both inside the ears; 60 gives
        // 1220, left of their start at 1235.
        return image.pixel(image.width() - fromRight, image.height() - 2);
    };
    const QRgb bar = QColor(QStringLiteral("#4A90D9")).rgb();
    EXPECT_NE(earPixel(narrow, 42), bar);
    EXPECT_NE(earPixel(wide, 42), bar);
    EXPECT_NE(earPixel(narrow, 33), bar);
    EXPECT_EQ(earPixel(wide, 60), bar) << "nothing stands beside the ears";
    EXPECT_NE(narrow.pixel(37, 68), bar) << "the left ears stand at 35 to 50";
}

class SeasonalBackgroundWidgetTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT as well, so a fixed date cannot leak into the tests that follow.
    void TearDown() override { Clock::reset(); }
};

TEST_F(SeasonalBackgroundWidgetTest, TheSceneComesWithAprilAndNeverTakesAClick)
{
    Clock::setFixed(QDateTime(QDate(2027, 4, 1), QTime(0, 0)));
    auto *button = new QPushButton(QStringLiteral("content"));
    SeasonalBackground background(button, false);
    background.resize(400, 300);
    background.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&background));
    ASSERT_NE(background.scene(), nullptr);
    EXPECT_TRUE(background.scene()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(background.scene()->geometry(), button->geometry()) << "the scene covers the content";
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // A click where the scene lies over the button still reaches the button.
    QWidget *target = background.childAt(button->geometry().center());
    EXPECT_EQ(target, button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    // A page rebuilt in May loses the scene; the content stays.
    Clock::setFixed(QDateTime(QDate(2027, 5, 1), QTime(0, 0)));
    background.refresh();
    EXPECT_EQ(background.scene(), nullptr);
    EXPECT_EQ(background.child(), button);
}

TEST_F(SeasonalBackgroundWidgetTest, PaintedBehindTheSceneLiesUnderTheContent)
{
    Clock::setFixed(QDateTime(QDate(2027, 4, 20), QTime(12, 0)));
    auto *list = new QWidget();
    SeasonalBackground background(list, true);
    background.resize(300, 200);
    background.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&background));
    ASSERT_NE(background.scene(), nullptr);
    const QObjectList order = background.children();
    // Qt stacks later siblings over earlier ones, so the lower index lies underneath. The true
    // given to the constructor asks for this order; the test before passes false and gets the
    // scene on top.
    EXPECT_LT(order.indexOf(background.scene()), order.indexOf(list));
}

TEST_F(SeasonalBackgroundWidgetTest, TheWelcomePageCarriesTheSceneOnlyInApril)
{
    // The welcome view follows the page's start sequence, which may only reach loopback.
    qputenv("KALVORO_API_HOST", "127.0.0.1:1");
    // Setting the variable is not enough; the reload makes the settings take it up before the
    // first page is built.
    AppSettings::reload();
    // Undoes both steps even when an ASSERT leaves the test early. The variable has to go before
    // the reload, which would otherwise find it still set.
    const auto restore = qScopeGuard([] {
        qunsetenv("KALVORO_API_HOST");
        AppSettings::reload();
    });
    Clock::setFixed(QDateTime(QDate(2027, 3, 31), QTime(23, 59)));
    WelcomeScreen march;
    // The scene is looked for only after the splash has gone, since its absence earlier would say
    // nothing about the welcome view.
    ASSERT_TRUE(waitUntil([&] { return !march.isShowingSplash(); }));
    EXPECT_EQ(march.findChild<EasterSceneLayer *>(), nullptr);
    Clock::setFixed(QDateTime(QDate(2027, 4, 1), QTime(0, 0)));
    WelcomeScreen april;
    ASSERT_TRUE(waitUntil([&] { return !april.isShowingSplash(); }));
    EXPECT_NE(april.findChild<EasterSceneLayer *>(), nullptr);
}

TEST_F(SeasonalBackgroundWidgetTest, TheDashboardCarriesTheSceneAndTheAppBarDecorationInApril)
{
    struct Case
    {
        QDateTime when;
        bool season;
    };
    const Case cases[] = {
        {QDateTime(QDate(2027, 4, 15), QTime(9, 0)), true},
        {QDateTime(QDate(2027, 5, 1), QTime(0, 0)), false},
    };
    for (const auto &c : cases) {
        Clock::setFixed(c.when);
        LoginMember member;
        member.name = QStringLiteral("Erika Muster");
        member.mitgliedernummer = QStringLiteral("M12345");
        member.status = QStringLiteral("active");
        // Declared before the dashboard that is built on it, so it is destroyed after it.
        SignedInSession session(member, SignedInSession::Mode::Still);
        MitgliedDashboard dashboard(session);
        EXPECT_EQ(dashboard.season()->scene() != nullptr, c.season);
        EXPECT_EQ(dashboard.appBar()->hasBackgroundDecoration(), c.season);
    }
}
