#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "widgets/kit/app_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/pull_to_reload.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

class PullToReloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        auto *content = new QWidget();
        auto *column = new QVBoxLayout(content);
        button = new QPushButton(QStringLiteral("Herunterladen"), content);
        column->addWidget(button);
        column->addSpacing(1200); // taller than the view: it scrolls
        area->setWidget(content);
        layout->addWidget(area);
        pull = new PullToReload(area);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void wheel(int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::ScrollPhase phase = Qt::NoScrollPhase, QPoint pixels = QPoint())
    {
        const QPointF at(100, 100);
        QWheelEvent event(at, area->viewport()->mapToGlobal(at), pixels, QPoint(0, angle),
                          Qt::NoButton, modifiers, phase, false);
        QApplication::sendEvent(area->viewport(), &event);
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QWidget *viewport = area->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    void drag(int distance)
    {
        // From below the button, on the content's own ground.
        const QPoint start(200, 120);
        mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int y = 0; y <= distance; y += 10)
            mouse(QEvent::MouseMove, start + QPoint(0, y), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, start + QPoint(0, distance), Qt::NoButton);
    }

    ManualTimers timers;
    QWidget window;
    QScrollArea *area = nullptr;
    QPushButton *button = nullptr;
    PullToReload *pull = nullptr;
};

TEST_F(PullToReloadTest, TheWheelPastTheTopPullsAndReloadsAtTheThreshold)
{
    QSignalSpy reloads(pull, &PullToReload::reloadRequested);
    wheel(120);
    wheel(120);
    EXPECT_TRUE(pull->isPulling());
    EXPECT_TRUE(pull->isVisible());
    EXPECT_NEAR(pull->progress(), 60.0 / PullToReload::threshold, 0.01);
    EXPECT_EQ(reloads.count(), 0);
    wheel(120);
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_FALSE(pull->isPulling());
    EXPECT_FALSE(pull->isVisible());

    // A pull that stops short springs back without a reload.
    wheel(120);
    timers.advance(300ms);
    EXPECT_FALSE(pull->isPulling());
    wheel(120);
    wheel(-120); // turning back undoes the pull
    EXPECT_FALSE(pull->isPulling());
    EXPECT_EQ(reloads.count(), 1);

    // Ctrl with the wheel zooms elsewhere; it never pulls.
    for (int i = 0; i < 4; ++i)
        wheel(120, Qt::ControlModifier);
    EXPECT_EQ(reloads.count(), 1);
}

TEST_F(PullToReloadTest, OnlyAViewAtItsTopPulls)
{
    QSignalSpy reloads(pull, &PullToReload::reloadRequested);
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(200);
    // Scrolling up from further down only scrolls.
    wheel(120);
    EXPECT_FALSE(pull->isPulling());
    EXPECT_LT(bar->value(), 200);
    bar->setValue(bar->minimum());
    // A touchpad's fling that carries on at the top is no pull; a new stroke is.
    wheel(120, Qt::NoModifier, Qt::ScrollMomentum, QPoint(0, 40));
    EXPECT_FALSE(pull->isPulling());
    wheel(120, Qt::NoModifier, Qt::ScrollUpdate, QPoint(0, 50));
    EXPECT_TRUE(pull->isPulling());
    // Lifting the fingers short of the threshold springs back at once.
    wheel(0, Qt::NoModifier, Qt::ScrollEnd);
    EXPECT_FALSE(pull->isPulling());
    EXPECT_EQ(reloads.count(), 0);
}

TEST_F(PullToReloadTest, DraggingTheContentDownReloadsWhenReleasedFarEnough)
{
    QSignalSpy reloads(pull, &PullToReload::reloadRequested);
    QSignalSpy clicks(button, &QPushButton::clicked);
    drag(60); // pulls 26 px: not enough
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_FALSE(pull->isPulling());
    drag(200);
    EXPECT_EQ(reloads.count(), 1);

    // Away from the top a drag does nothing; clicks still reach the content.
    area->verticalScrollBar()->setValue(100);
    drag(200);
    EXPECT_EQ(reloads.count(), 1);
    area->verticalScrollBar()->setValue(0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(reloads.count(), 1);
}

TEST_F(PullToReloadTest, F5ReloadsTheShownViewOnly)
{
    QSignalSpy reloads(pull, &PullToReload::reloadRequested);
    area->setFocus();
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_EQ(reloads.count(), 1);
    area->hide();
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_EQ(reloads.count(), 1);
}

TEST(PullToReloadKey, F5BelongsToThePageOrDialogThatHasTheFocus)
{
    QWidget window;
    auto *page = new Page();
    auto *pageArea = new QScrollArea(page);
    (new QVBoxLayout(page))->addWidget(pageArea);
    auto *pagePull = new PullToReload(pageArea);
    Navigator *navigator = showNavigator(window, {600, 400}, page);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto *dialog = new AppDialog();
    auto *dialogArea = new QScrollArea(dialog);
    (new QVBoxLayout(dialog))->addWidget(dialogArea);
    auto *dialogPull = new PullToReload(dialogArea);
    navigator->showDialog(dialog);
    QSignalSpy pageReloads(pagePull, &PullToReload::reloadRequested);
    QSignalSpy dialogReloads(dialogPull, &PullToReload::reloadRequested);
    dialogArea->setFocus();
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_EQ(dialogReloads.count(), 1);
    EXPECT_EQ(pageReloads.count(), 0);

    dialog->reject();
    pageArea->setFocus();
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_EQ(pageReloads.count(), 1);
    EXPECT_EQ(dialogReloads.count(), 1);
}

TEST(PullToReloadKey, OfTwoViewsTakingTurnsTheShownOneReloads)
{
    // A list and its empty state in one place: both bind F5 to the same window.
    QWidget window;
    window.resize(400, 300);
    auto *stack = new QStackedWidget(&window);
    (new QVBoxLayout(&window))->addWidget(stack);
    auto *list = new QScrollArea();
    auto *empty = new QScrollArea();
    stack->addWidget(list);
    stack->addWidget(empty);
    auto *listPull = new PullToReload(list);
    auto *emptyPull = new PullToReload(empty);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy listReloads(listPull, &PullToReload::reloadRequested);
    QSignalSpy emptyReloads(emptyPull, &PullToReload::reloadRequested);

    for (int round = 1; round <= 2; ++round) {
        stack->setCurrentWidget(empty);
        empty->setFocus();
        QTest::keyClick(&window, Qt::Key_F5);
        EXPECT_EQ(emptyReloads.count(), round);
        stack->setCurrentWidget(list);
        list->setFocus();
        QTest::keyClick(&window, Qt::Key_F5);
        EXPECT_EQ(listReloads.count(), round);
    }
}
