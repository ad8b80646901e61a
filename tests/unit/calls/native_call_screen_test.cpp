#include "screens/calls/native_call_screen.h"
#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/scoped_catalogue.h"
#include "widgets/calls/call_round_button.h"
#include "widgets/calls/pulsing_avatar.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/pill.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

class NativeCallScreenTest : public ::testing::Test
{
protected:
    NativeCallScreen *open(NativeCallScreen::Settings settings)
    {
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, QSize(420, 800), new QWidget);
        page = new NativeCallScreen(std::move(settings));
        navigator->push(page);
        return page;
    }
    NativeCallScreen::Settings ringing()
    {
        NativeCallScreen::Settings settings;
        settings.callerName = QStringLiteral("Eva <b>Support</b>");
        settings.isIncoming = true;
        settings.isSpeakerOn = true;
        settings.onReject = [this] { ++rejects; };
        settings.onAccept = [this] { ++accepts; };
        return settings;
    }

    ScopedCatalogue catalogue;
    ManualTimers timers;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QPointer<NativeCallScreen> page;
    int rejects = 0;
    int accepts = 0;
};

TEST_F(NativeCallScreenTest, TheRingingFaceShowsTheCallerAndCountsDownToOneRefusal)
{
    open(ringing());
    EXPECT_TRUE(page->isRingingFace());
    EXPECT_EQ(page->callerLabel()->text(), QStringLiteral("Eva <b>Support</b>"));
    EXPECT_EQ(page->callerLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Eingehender Anruf"));
    EXPECT_FALSE(page->videoSign()->isVisible());
    EXPECT_EQ(page->countdownPill()->text(), QStringLiteral("Auto-ablehnen in 60 Sekunden"));
    EXPECT_EQ(page->rejectButton()->accessibleName(), QStringLiteral("Ablehnen"));
    EXPECT_EQ(page->acceptButton()->accessibleName(), QStringLiteral("Annehmen"));
    EXPECT_TRUE(page->avatar()->isPulsing());

    timers.advance(1s);
    EXPECT_EQ(page->countdownPill()->text(), QStringLiteral("Auto-ablehnen in 59 Sekunden"));
    timers.advance(58s);
    EXPECT_EQ(page->countdown(), 1);
    EXPECT_EQ(rejects, 0);
    timers.advance(1s);
    EXPECT_EQ(rejects, 1);
    EXPECT_FALSE(page->isCountdownRunning());
    // The page stays: closing is the opener's business. Nothing more is refused.
    timers.advance(120s);
    EXPECT_EQ(rejects, 1);
    EXPECT_EQ(navigator->top(), page.data());
}

TEST_F(NativeCallScreenTest, ButtonsRunTheirActionsAndAbsentOnesDoNothing)
{
    NativeCallScreen::Settings settings = ringing();
    settings.isVideo = true;
    open(settings);
    EXPECT_TRUE(page->videoSign()->isVisible());
    page->acceptButton()->click();
    page->rejectButton()->click();
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(rejects, 1);

    NativeCallScreen::Settings silent;
    silent.isIncoming = true;
    page->setSettings(silent);
    page->acceptButton()->click();
    page->rejectButton()->click();
    timers.advance(60s); // the countdown ends without an action
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(rejects, 1);
}

TEST_F(NativeCallScreenTest, APageClosedBeforeTheEndRefusesNothingLater)
{
    open(ringing());
    timers.advance(10s);
    navigator->pop();
    timers.advance(60s);
    EXPECT_EQ(rejects, 0);

    // Stopped (accepted): no refusal either.
    open(ringing());
    timers.advance(10s);
    page->stopCountdown();
    timers.advance(60s);
    EXPECT_EQ(rejects, 0);
}

TEST_F(NativeCallScreenTest, EscapeAndBackRequestsLeaveTheRingingPage)
{
    open(ringing());
    EXPECT_FALSE(navigator->maybePop());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(navigator, &escape);
    EXPECT_EQ(navigator->top(), page.data());
    EXPECT_TRUE(page->isCountdownRunning());
}

TEST_F(NativeCallScreenTest, TheActiveFaceShowsQualityTimeAndTheToggles)
{
    NativeCallScreen::Settings settings;
    settings.callerName = QStringLiteral("Eva");
    settings.isIncoming = true;
    settings.isAccepted = true;
    settings.callDuration = 3725s;
    int mutes = 0, speakers = 0, ends = 0;
    settings.onToggleMute = [&] { ++mutes; };
    settings.onToggleSpeaker = [&] { ++speakers; };
    settings.onEndCall = [&] { ++ends; };
    open(settings);
    EXPECT_FALSE(page->isRingingFace());
    EXPECT_FALSE(page->isCountdownRunning());
    EXPECT_EQ(page->durationLabel()->text(), QStringLiteral("62:05"));
    EXPECT_EQ(page->qualityPill()->text(), QStringLiteral("Gut"));
    EXPECT_EQ(page->speakerButton()->label(), QStringLiteral("Hören"));
    EXPECT_EQ(page->muteButton()->label(), QStringLiteral("Mikrofon"));
    EXPECT_EQ(page->muteButton()->iconName(), QStringLiteral("mic"));
    EXPECT_EQ(page->endButton()->accessibleName(), QStringLiteral("Auflegen"));
    page->muteButton()->click();
    page->speakerButton()->click();
    page->endButton()->click();
    EXPECT_EQ(mutes, 1);
    EXPECT_EQ(speakers, 1);
    EXPECT_EQ(ends, 1);
    timers.advance(61s);
    EXPECT_EQ(ends, 1);

    settings.isMuted = true;
    settings.isSpeakerOn = true;
    settings.callDuration = 425s;
    page->setSettings(settings);
    EXPECT_EQ(page->durationLabel()->text(), QStringLiteral("07:05"));
    EXPECT_EQ(page->speakerButton()->label(), QStringLiteral("Lautsprecher"));
    EXPECT_EQ(page->muteButton()->label(), QStringLiteral("Stumm"));
    EXPECT_EQ(page->muteButton()->iconName(), QStringLiteral("mic_off"));

    settings.callDuration.reset();
    page->setSettings(settings);
    EXPECT_FALSE(page->durationLabel()->isVisible());
}

TEST_F(NativeCallScreenTest, TheQualityPillFollowsTheWord)
{
    const auto *texts = catalogue.texts();
    struct Row
    {
        std::optional<QString> word;
        const char *text;
        QRgb color;
    };
    const Row rows[] = {
        {std::nullopt, "Gut", 0xFF1565C0},
        {QStringLiteral("good"), "Gut", 0xFF1565C0},
        {QStringLiteral("excellent"), "Ausgezeichnet", 0xFF2E7D32},
        {QStringLiteral("poor"), "Schwach", 0xFFB34700},
        {QStringLiteral("disconnected"), "Getrennt", 0xFFC62828},
        {QStringLiteral("fine"), "Unbekannt", 0xFF616161},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.word.value_or(QStringLiteral("(none)")).toStdString());
        const NativeCallScreen::Quality look = NativeCallScreen::quality(texts, row.word);
        EXPECT_EQ(look.text, QString::fromUtf8(row.text));
        EXPECT_EQ(look.color.rgba(), row.color);
    }
    EXPECT_EQ(NativeCallScreen::formatDuration(75min + 3s), QStringLiteral("75:03"));
    EXPECT_EQ(NativeCallScreen::formatDuration(0s), QStringLiteral("00:00"));
}
