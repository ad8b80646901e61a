// The keyboard's mark: a two-tone ring around the focused control that reads on white pages and
// on the brand blue, follows its control, and gives way to the mouse.
#include "support/keyboard_walk.h"

#include "widgets/kit/focus_ring.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FocusRingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Theme::apply();
        window = std::make_unique<QWidget>();
        window->resize(360, 480);
    }

    // A page of `ground` colour holding the given controls in a column.
    void fill(const QColor &ground, const QList<QWidget *> &controls)
    {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, ground);
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        for (QWidget *control : controls)
            column->addWidget(control);
        column->addStretch(1);
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(FocusRingTest, TabShowsAClearMarkOnWhiteAndOnTheBrandBlue)
{
    for (const QColor ground : {QColor(Qt::white), QColor(0x15, 0x65, 0xC0)}) {
        SCOPED_TRACE(ground.name().toStdString());
        SetUp();
        auto *button = new QPushButton(QStringLiteral("Weiter"));
        Theme::styleButton(button, Theme::ButtonRole::Filled);
        QToolButton *icon =
            MaterialIcons::toolButton(QStringLiteral("home"), QStringLiteral("Start"), Qt::white);
        icon->setFixedSize(48, 48);
        auto *field = new QLineEdit();
        fill(ground, {icon, button, field});
        ASSERT_TRUE(KeyboardWalk::activate(window.get()));
        const QList<QWidget *> chain = KeyboardWalk::tabChain(window.get());
        ASSERT_EQ(chain.size(), 3);
        for (QWidget *control : chain) {
            SCOPED_TRACE(control->metaObject()->className());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            EXPECT_EQ(FocusRing::shownAround(), QApplication::focusWidget());
            EXPECT_GE(KeyboardWalk::markPixels(window.get(), control),
                      KeyboardWalk::perimeter(control));
        }
    }
}

TEST_F(FocusRingTest, AClickHidesTheMarkUntilTheNextKeyButNotAroundATextField)
{
    auto *first = new QPushButton(QStringLiteral("Eins"));
    auto *second = new QPushButton(QStringLiteral("Zwei"));
    auto *field = new QLineEdit();
    fill(Qt::white, {first, second, field});
    ASSERT_TRUE(KeyboardWalk::activate(window.get()));
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), first);
    ASSERT_EQ(FocusRing::shownAround(), first);

    QTest::mouseClick(second, Qt::LeftButton);
    second->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(FocusRing::shownAround(), nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(FocusRing::shownAround(), field) << "where the typing goes always shows";
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(FocusRing::shownAround(), first);
}

TEST_F(FocusRingTest, TheMarkFollowsItsControlWhenThePageScrolls)
{
    auto *area = new QScrollArea();
    area->setWidgetResizable(true);
    area->setFocusPolicy(Qt::NoFocus);
    auto *sheet = new QWidget();
    auto *column = new QVBoxLayout(sheet);
    QPushButton *last = nullptr;
    for (int i = 0; i < 20; ++i) {
        last = new QPushButton(QStringLiteral("Knopf %1").arg(i));
        column->addWidget(last);
    }
    area->setWidget(sheet);
    fill(Qt::white, {area});
    ASSERT_TRUE(KeyboardWalk::activate(window.get()));
    QPushButton *first = sheet->findChild<QPushButton *>();
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), last);
    ASSERT_GT(area->verticalScrollBar()->value(), 0) << "scrolled to show the focused button";
    EXPECT_EQ(FocusRing::shownAround(), last);
    EXPECT_GE(KeyboardWalk::markPixels(window.get(), last), KeyboardWalk::perimeter(last));

    // Scrolled away, nothing of the ring shows beside the scroll area.
    area->verticalScrollBar()->setValue(0);
    const QImage shot = window->grab().toImage();
    const QRect areaRect(area->mapTo(window.get(), QPoint(0, 0)), area->size());
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!areaRect.contains(x, y)) {
                ASSERT_NE(shot.pixel(x, y), QColor::fromRgba(FocusRing::innerColor).rgb());
            }
        }
    }
}

} // namespace
