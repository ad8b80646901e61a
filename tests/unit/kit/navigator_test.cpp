#include "support/navigator_window.h"
#include "support/run_task.h"

#include "widgets/kit/app_dialog.h"
#include "widgets/kit/dialog_overlay.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/still_shown.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

class NavTestPage : public Page
{
public:
    explicit NavTestPage(QString name, bool mayPop = true)
        : m_mayPop(mayPop)
    {
        setObjectName(name);
    }
    bool mayPop() override { return m_mayPop; }

private:
    bool m_mayPop;
};

class NavigatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {800, 600});
    }

    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
};

TEST_F(NavigatorTest, StackOperationsKeepOnlyTheTopPageVisibleAndDeleteRemovedPages)
{
    QSignalSpy changed(navigator, &Navigator::stackChanged);
    QPointer<QWidget> a = new NavTestPage("a");
    QPointer<QWidget> b = new NavTestPage("b");
    navigator->push(a);
    navigator->push(b);
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(navigator->top(), b);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->geometry(), navigator->rect());

    QPointer<QWidget> c = new NavTestPage("c");
    navigator->replaceTop(c);
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{a, c}));
    EXPECT_TRUE(StillShown::isClosed(b));
    flushDeletes();
    EXPECT_TRUE(b.isNull());

    EXPECT_TRUE(navigator->pop());
    EXPECT_EQ(navigator->top(), a);
    EXPECT_TRUE(a->isVisible());
    // The last page stays.
    EXPECT_FALSE(navigator->pop());
    EXPECT_EQ(navigator->depth(), 1);
    flushDeletes();
    EXPECT_TRUE(c.isNull());
    EXPECT_FALSE(a.isNull());
    // One signal per operation that changed the stack: push, push, replaceTop, pop.
    EXPECT_EQ(changed.count(), 4);

    // A page deleted from outside leaves the stack.
    QPointer<QWidget> d = new NavTestPage("d");
    navigator->push(d);
    delete d.data();
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{a}));
}

TEST_F(NavigatorTest, ReplaceAllRemovesPagesAndRejectsOpenDialogs)
{
    QPointer<QWidget> a = new NavTestPage("a");
    navigator->push(a);
    navigator->push(new NavTestPage("b"));
    auto *dialog = new AppDialog();
    QSignalSpy finished(dialog, &QDialog::finished);
    navigator->showDialog(dialog);
    EXPECT_EQ(navigator->depth(), 3);

    QPointer<QWidget> welcome = new NavTestPage("welcome");
    navigator->replaceAll(welcome);
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{welcome}));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
    EXPECT_TRUE(StillShown::isClosed(a));
    flushDeletes();
    EXPECT_TRUE(a.isNull());
}

TEST_F(NavigatorTest, PagePushedAboveAnOpenDialogCoversItUntilPopped)
{
    auto *base = new NavTestPage("base");
    navigator->push(base);
    auto *dialog = new AppDialog();
    navigator->showDialog(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(base->isVisible()); // dimmed beneath the dialog

    auto *call = new NavTestPage("call");
    navigator->push(call);
    EXPECT_EQ(navigator->top(), call);
    EXPECT_TRUE(call->isVisible());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(base->isVisible());

    // Accepting the call swaps the ringing page; ending it shows the dialog again.
    auto *active = new NavTestPage("active");
    navigator->replaceTop(active);
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{base, dialog, active}));
    EXPECT_TRUE(navigator->pop());
    EXPECT_EQ(navigator->top(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(base->isVisible());

    // pop() on a dialog rejects it.
    QSignalSpy finished(dialog, &QDialog::finished);
    EXPECT_TRUE(navigator->pop());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(navigator->top(), base);
}

TEST_F(NavigatorTest, BackRequestRespectsThePage)
{
    navigator->push(new NavTestPage("welcome"));
    auto *status = new NavTestPage("status", false);
    navigator->push(status);
    EXPECT_FALSE(navigator->maybePop());
    EXPECT_EQ(navigator->top(), status);
    EXPECT_TRUE(navigator->pop());
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(NavigatorTest, EscapeOnAPageIsABackRequest)
{
    navigator->push(new NavTestPage("welcome"));
    auto *form = new NavTestPage("form");
    auto *field = new QLineEdit(form);
    navigator->push(form);
    field->setFocus();
    auto *status = new NavTestPage("status", false);
    navigator->push(status);

    // A page that refuses stays.
    QTest::keyClick(status, Qt::Key_Escape);
    EXPECT_EQ(navigator->top(), status);
    navigator->pop();

    // From a field inside the page: the page goes.
    ASSERT_EQ(navigator->top(), form);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(navigator->depth(), 1);

    // An open dialog takes Escape itself: the page under it stays.
    auto *dialog = new AppDialog();
    QSignalSpy finished(dialog, &QDialog::finished);
    navigator->showDialog(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(navigator->top()->objectName(), QStringLiteral("welcome"));
}

TEST_F(NavigatorTest, ClickBesideClosesOnlyDismissibleDialogs)
{
    struct Case
    {
        bool dismissible;
        DialogPlacement placement;
    };
    const Case cases[] = {{true, DialogPlacement::Center},
                          {true, DialogPlacement::BottomSheet},
                          {false, DialogPlacement::Center}};
    navigator->push(new NavTestPage("base"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dismissible);
        auto *dialog = new AppDialog();
        dialog->setMinimumSize(300, 200);
        QSignalSpy finished(dialog, &QDialog::finished);
        navigator->showDialog(dialog, DialogOptions{c.dismissible, c.placement});
        auto *overlay = qobject_cast<DialogOverlay *>(dialog->parentWidget());
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(overlay->isVisible());

        // A click on the dialog itself never closes it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(finished.count(), 0);

        // Beside it, on the dimmed page (top left corner is outside every placement).
        ASSERT_FALSE(dialog->geometry().contains(QPoint(5, 5)));
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        if (c.dismissible) {
            ASSERT_EQ(finished.count(), 1);
            EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
            EXPECT_EQ(navigator->depth(), 1);
        } else {
            // Escape does not close it either.
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_EQ(finished.count(), 0);
            EXPECT_EQ(navigator->top(), dialog);
            dialog->accept();
            EXPECT_EQ(navigator->depth(), 1);
        }
    }
}

TEST_F(NavigatorTest, TabStaysInsideTheOpenDialog)
{
    auto *page = new NavTestPage("base");
    auto *pageField = new QLineEdit(page);
    navigator->push(page);
    auto *dialog = new AppDialog();
    auto *layout = new QVBoxLayout(dialog);
    auto *first = new QPushButton(QStringLiteral("first"));
    auto *second = new QPushButton(QStringLiteral("second"));
    layout->addWidget(first);
    layout->addWidget(second);
    navigator->showDialog(dialog);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    first->setFocus();
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
        visited.append(button ? button->text() : QStringLiteral("outside"));
    }
    EXPECT_EQ(visited, (QStringList{"second", "first", "second", "first"}));
    EXPECT_FALSE(pageField->hasFocus());
}
