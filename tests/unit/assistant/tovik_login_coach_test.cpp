/*
 * Drives one coach widget, built and shown before each test, through its inputs, its idle timer
 * and its phone action. A test hands over a complete set of inputs at a time and then reads the
 * message, the mascot icon or the state of the forgot panel. The manual timers stand in for real
 * time, so the tests can stop one millisecond short of the limit.
 */
#include "support/fake_launcher.h"
#include "support/manual_timers.h"
#include "support/scoped_catalogue.h"

#include "l10n/app_localizations.h"
#include "services/platform/platform_registry.h"
#include "widgets/assistant/tovik_login_coach.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

class TovikLoginCoachTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        coach = std::make_unique<TovikLoginCoach>(QStringLiteral("+493023125640"));
        coach->show();
    }
    void TearDown() override
    {
        // The coach goes while the catalogue and timers it was built on still exist, and before
        // its launcher is unregistered.
        coach.reset();
        PlatformRegistry::instance().remove<Launcher>();
    }

    void set(int digits, bool loading = false, std::optional<QString> error = std::nullopt,
             std::optional<QString> found = std::nullopt)
    {
        coach->setInputs({digits, loading, std::move(error), std::move(found)});
    }

    // The catalogue and timers are constructed before SetUp runs, so the coach finds both in place
    // when it starts its idle wait.
    ScopedCatalogue catalogue;
    ManualTimers timers;
    std::unique_ptr<TovikLoginCoach> coach;
};

TEST_F(TovikLoginCoachTest, TheFirstRuleThatHoldsChoosesMessageAndMascot)
{
    const AppLocalizations *t = catalogue.texts();
    struct Case
    {
        TovikLoginCoach::Inputs inputs;
        QString message;
        QString icon;
    };
    const QString error = QStringLiteral("Anmeldung fehlgeschlagen");
    // The rows build up the ranking on one coach: five digits alone give the thumb, an error
    // replaces it, and a found name replaces the error. An empty found name still counts as found
    // and selects the plain text.
    const Case cases[] = {
        {{0, false, {}, {}}, t->tovikLoginAsk(), "accessible_forward"},
        {{3, false, {}, {}}, t->tovikLoginProgress(), "accessible_forward"},
        {{5, false, {}, {}}, t->tovikLoginReady(), "thumb_up_off_alt"},
        {{5, false, error, {}}, t->tovikLoginError(), "sentiment_dissatisfied"},
        {{5, false, error, QStringLiteral("Anna")}, t->tovikLoginFoundNamed("Anna"), "celebration"},
        {{5, false, {}, QString()}, t->tovikLoginFoundPlain(), "celebration"},
        // Loading wins over everything, an error and a found name included.
        {{5, true, error, QStringLiteral("Anna")}, t->tovikLoginLoading(), "search"},
    };
    for (const Case &c : cases) {
        coach->setInputs(c.inputs);
        EXPECT_EQ(coach->message(), c.message) << c.message.toStdString();
        EXPECT_EQ(coach->mascotIcon(), c.icon) << c.message.toStdString();
    }
}

TEST_F(TovikLoginCoachTest, EightIdleSecondsRevealTheFoldedForgotPanel)
{
    timers.advance(7999ms);
    EXPECT_FALSE(coach->isForgotRevealed());
    timers.advance(1ms);
    EXPECT_TRUE(coach->isForgotRevealed());
    EXPECT_FALSE(coach->isForgotExpanded());
    coach->toggleForgotDetails();
    EXPECT_TRUE(coach->isForgotExpanded());
    coach->toggleForgotDetails();
    EXPECT_FALSE(coach->isForgotExpanded());
}

TEST_F(TovikLoginCoachTest, TypingCancelsTheRevealAndAnEmptyFieldStartsTheWaitAgain)
{
    timers.advance(5s);
    set(1);
    timers.advance(60s);
    EXPECT_FALSE(coach->isForgotRevealed()) << "resting on typed digits never reveals";
    set(5);
    timers.advance(60s);
    EXPECT_FALSE(coach->isForgotRevealed());

    set(0);
    // The wait starts from zero: had the five seconds before the first digit counted, the panel
    // would show after three.
    timers.advance(7s);
    EXPECT_FALSE(coach->isForgotRevealed());
    timers.advance(1s);
    EXPECT_TRUE(coach->isForgotRevealed());
}

TEST_F(TovikLoginCoachTest, TheFirstErrorRevealsThePanelForGood)
{
    set(5);
    set(5, false, QStringLiteral("Anmeldung fehlgeschlagen"));
    // No time is advanced here, so the error itself opens the panel.
    EXPECT_TRUE(coach->isForgotRevealed());
    set(5, false, QStringLiteral("Login-Fehler"));
    set(5, false, std::nullopt);
    set(4);
    EXPECT_TRUE(coach->isForgotRevealed());
    // Once the panel is revealed, no idle timer is left running.
    EXPECT_EQ(timers.activeCount(), 0);
}

TEST_F(TovikLoginCoachTest, ThePhoneActionDialsTheAssociation)
{
    auto launcher = std::make_shared<FakeLauncher>();
    launcher->launchableSchemes = {QStringLiteral("tel")};
    PlatformRegistry::instance().set<Launcher>(launcher);
    coach->callAssociation();
    ASSERT_EQ(launcher->launched.size(), 1);
    EXPECT_EQ(launcher->launched.first().toString(), QStringLiteral("tel:+493023125640"));

    // A launcher that cannot open the link is dropped silently.
    launcher->launchFailure = QStringLiteral("no handler for tel");
    EXPECT_NO_THROW(coach->callAssociation());
    // The count is still that of the first call, as the failed launch is not recorded.
    EXPECT_EQ(launcher->launched.size(), 1);
}
