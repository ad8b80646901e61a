#include "app/mitglied_app.h"
#include "fake_backend.h"
#include "l10n/localization_scope.h"
#include "screens/onboarding/language_selection_screen.h"
#include "screens/onboarding/welcome_screen.h"
#include "services/api/api_service.h"
#include "services/core/app_language.h"
#include "services/core/app_settings.h"
#include "services/core/language_service.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/wizard/wizard_service.h"
#include "support/backend_environment.h"
#include "support/fake_storage.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "widgets/assistant/tovik_welcome.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/language_switch.h"
#include "widgets/kit/navigator.h"
#include "widgets/onboarding/language_card.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoroTimer>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

// Preferences whose writes take a while, so a choice is still being stored when the next tap
// comes.
class SlowLanguagePreferences : public FakePreferencesStore
{
public:
    QCoro::Task<> setString(QString key, QString value) override
    {
        ++pendingWrites;
        co_await QCoro::sleepFor(150ms);
        co_await FakePreferencesStore::setString(key, value);
        --pendingWrites;
    }
    int pendingWrites = 0;
};

class LanguageSelectionScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LanguageService::instance().resetForTests();
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {420, 800});
    }
    void TearDown() override
    {
        window.reset();
        LanguageService::instance().resetForTests();
        LocalizationScope::instance().install(u"de");
        LanguageSwitch::instance().apply(QStringLiteral("de"));
    }

    static QStringList markedCodes(const LanguageSelectionScreen &screen)
    {
        QStringList marked;
        for (const LanguageCard *card : screen.cards()) {
            if (card->isCurrent())
                marked << card->code();
        }
        return marked;
    }

    FakeStorage storage;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
};

TEST_F(LanguageSelectionScreenTest, FirstStartShowsTheTwentyEightLanguagesInOrderNoneMarked)
{
    auto *screen = new LanguageSelectionScreen([] {}, false);
    navigator->push(screen);
    const QStringList expected = {"ar", "bg", "cs", "da", "de", "et", "en", "es", "fr", "hr",
                                  "it", "lv", "lt", "hu", "nl", "nb", "pl", "pt", "ro", "sk",
                                  "sl", "sr", "fi", "sv", "tr", "el", "ru", "uk"};
    QStringList codes;
    for (const LanguageCard *card : screen->cards()) {
        codes << card->code();
        // Each card: flag labelled with the native name, the name, the code in capitals.
        EXPECT_EQ(card->accessibleName(), card->nativeName());
        EXPECT_EQ(card->flagLabel()->accessibleName(), card->nativeName());
        EXPECT_EQ(card->codeLabel()->text(), card->code().toUpper());
        EXPECT_FALSE(card->flagLabel()->pixmap().isNull());
        // Made before the page was shown, shown with it.
        EXPECT_TRUE(card->isVisible());
    }
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(screen->cards().at(4)->nativeName(), QStringLiteral("Deutsch"));
    EXPECT_EQ(screen->cards().at(25)->nativeName(), QStringLiteral("Ελληνικά"));
    // German is the fallback, not a choice: nothing is marked on a first start.
    EXPECT_TRUE(markedCodes(*screen).isEmpty());

    // Three columns, each card 0.85 as wide as it is high.
    const LanguageCard *first = screen->cards().at(0);
    const LanguageCard *second = screen->cards().at(1);
    const LanguageCard *fourth = screen->cards().at(3);
    EXPECT_EQ(first->y(), second->y());
    EXPECT_GT(second->x(), first->x());
    EXPECT_EQ(fourth->x(), first->x());
    EXPECT_GT(fourth->y(), first->y());
    EXPECT_NEAR(double(first->width()) / first->height(), LanguageCard::aspectRatio, 0.02);
}

TEST_F(LanguageSelectionScreenTest, TappingRomanianSwitchesStoresAndMovesOn)
{
    int selected = 0;
    auto *screen = new LanguageSelectionScreen([&] { ++selected; }, false);
    navigator->push(screen);
    QTest::mouseClick(screen->cards().at(18), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return selected == 1; }));
    EXPECT_EQ(LanguageService::instance().currentCode(), QStringLiteral("ro"));
    EXPECT_EQ(storage.preferences->values.value(PreferenceKeys::appLocale).toString(),
              QStringLiteral("ro"));
    EXPECT_EQ(markedCodes(*screen), QStringList{QStringLiteral("ro")});
}

TEST_F(LanguageSelectionScreenTest, TapsWhileAChoiceIsBeingStoredAreIgnored)
{
    auto slow = std::make_shared<SlowLanguagePreferences>();
    PlatformRegistry::instance().set<PreferencesStore>(slow);
    int selected = 0;
    auto *screen = new LanguageSelectionScreen([&] { ++selected; }, false);
    navigator->push(screen);
    QTest::mouseClick(screen->cards().at(6), Qt::LeftButton); // en
    EXPECT_TRUE(screen->isSaving());
    QTest::mouseClick(screen->cards().at(8), Qt::LeftButton); // fr, ignored
    ASSERT_TRUE(waitUntil([&] { return selected == 1; }));
    spinFor(300ms);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(slow->writes, 1);
    EXPECT_EQ(slow->values.value(PreferenceKeys::appLocale).toString(), QStringLiteral("en"));
    EXPECT_EQ(LanguageService::instance().currentCode(), QStringLiteral("en"));
    EXPECT_FALSE(screen->isSaving());
}

TEST_F(LanguageSelectionScreenTest, APageClosedWhileStoringKeepsTheChoiceButDoesNotMoveOn)
{
    auto slow = std::make_shared<SlowLanguagePreferences>();
    PlatformRegistry::instance().set<PreferencesStore>(slow);
    int selected = 0;
    navigator->push(new QWidget());
    auto *screen = new LanguageSelectionScreen([&] { ++selected; }, false);
    navigator->push(screen);
    QTest::mouseClick(screen->cards().at(11), Qt::LeftButton); // lv
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return slow->pendingWrites == 0 && slow->writes == 1; }));
    spinFor(50ms);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(slow->values.value(PreferenceKeys::appLocale).toString(), QStringLiteral("lv"));
}

TEST_F(LanguageSelectionScreenTest, LongNamesEndInAnEllipsisAndTheCodeStays)
{
    auto *screen = new LanguageSelectionScreen([] {}, false);
    navigator->push(screen);
    window->resize(200, 800);
    navigator->resize(200, 800);
    QCoreApplication::processEvents();
    // "Slovenščina" does not fit a card of a 200 px window on two lines of large text.
    LanguageCard *card = screen->cards().at(20);
    QFont big = card->nameLabel()->font();
    big.setPixelSize(40);
    card->nameLabel()->setFont(big);
    card->nameLabel()->setText(QStringLiteral("Slovenščina Slovenščina Slovenščina"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->nameLabel()->isElided());
    EXPECT_LE(card->nameLabel()->visibleLines().size(), 2);
    EXPECT_TRUE(card->nameLabel()->visibleLines().last().endsWith(QChar(0x2026)));
    EXPECT_TRUE(card->codeLabel()->isVisible());
    EXPECT_EQ(card->codeLabel()->text(), QStringLiteral("SL"));
}

TEST_F(LanguageSelectionScreenTest, AChoiceLeadsToTheWelcomePageAndTheNextStartGoesStraightThere)
{
    // The welcome page's start sequence talks to the loopback backend only.
    FakeBackend backend;
    ASSERT_TRUE(backend.start());
    std::optional<BackendEnvironment> environment(std::in_place, backend);
    WizardService::resetForTests();
    ApiService::resetForTests();
    // The consent question was answered before.
    storage.preferences->values.insert(PreferenceKeys::diagnosticAsked, true);
    const auto restore = qScopeGuard([&environment] {
        environment.reset();
        WizardService::resetForTests();
        ApiService::resetForTests();
    });
    {
        MitgliedApp root;
        root.resize(420, 800);
        root.show();
        auto *choice = qobject_cast<LanguageSelectionScreen *>(root.navigator()->top());
        ASSERT_NE(choice, nullptr);
        QTest::mouseClick(choice->cards().at(18), Qt::LeftButton); // ro
        ASSERT_TRUE(waitUntil(
            [&] { return qobject_cast<WelcomeScreen *>(root.navigator()->top()) != nullptr; }));
        EXPECT_EQ(root.navigator()->depth(), 1);
        // The catalogue followed without a restart.
        EXPECT_EQ(LocalizationScope::instance().current()->localeName(), QStringLiteral("ro"));
    }
    EXPECT_EQ(storage.preferences->values.value(PreferenceKeys::appLocale).toString(),
              QStringLiteral("ro"));

    LanguageService::instance().resetForTests();
    runTask(LanguageService::instance().load());
    MitgliedApp next;
    EXPECT_NE(qobject_cast<WelcomeScreen *>(next.navigator()->top()), nullptr);
    EXPECT_EQ(LanguageService::instance().currentCode(), QStringLiteral("ro"));
    // Nothing remembered, nothing applied for: the assistant greets in Romanian.
    auto *welcome = qobject_cast<WelcomeScreen *>(next.navigator()->top());
    ASSERT_TRUE(waitUntil([&] { return !welcome->isShowingSplash(); }));
    EXPECT_TRUE(welcome->tovik()->askLabel()->text().startsWith(QStringLiteral("Cu ce")))
        << welcome->tovik()->askLabel()->text().toStdString();
    EXPECT_TRUE(backend.requestsTo("/api/auth/login_request.php").isEmpty());
}

// The page's scroll area takes no focus of its own: the first Tab lands on the first language.
TEST_F(LanguageSelectionScreenTest, TheFirstTabLandsOnALanguageNotOnTheScrollArea)
{
    auto *screen = new LanguageSelectionScreen([] {}, false);
    navigator->push(screen);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->setFocus();
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(qobject_cast<LanguageCard *>(focused), nullptr) << focused->metaObject()->className();
    for (QAbstractScrollArea *area : screen->findChildren<QAbstractScrollArea *>())
        EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
}
