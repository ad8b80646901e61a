#include "support/run_task.h"

#include "widgets/kit/app_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/still_shown.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

// Stands in for a request: the coroutine waits until the test lets it answer.
class ShownTestAnswer : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void ready();
};

struct ShownTestOutcome
{
    int applied = 0;
    int dropped = 0;
};

// A view that loads something and writes the result into its label, as pages do.
class ShownTestView : public QWidget
{
public:
    explicit ShownTestView(QWidget *parent = nullptr)
        : QWidget(parent)
        , label(new QLabel(this))
    {}

    QCoro::Task<> load(ShownTestAnswer *answer, ShownTestOutcome *outcome)
    {
        StillShown shown(this);
        co_await qCoro(answer, &ShownTestAnswer::ready);
        if (!shown) {
            ++outcome->dropped;
            co_return;
        }
        label->setText(QStringLiteral("loaded"));
        ++outcome->applied;
    }

    QLabel *label;
};

enum class ShownTestClose { None, PopPending, PopDeleted, DialogFinished };

class StillShownTest : public ::testing::TestWithParam<ShownTestClose>
{
};

TEST_P(StillShownTest, ALateAnswerTouchesOnlyAViewThatIsStillShown)
{
    QWidget window;
    auto *navigator = new Navigator(&window);
    window.resize(400, 600);
    window.show();
    navigator->push(new Page());

    ShownTestView *view = nullptr;
    AppDialog *dialog = nullptr;
    if (GetParam() == ShownTestClose::DialogFinished) {
        // A tab inside a dialog: the dialog closes, the tab itself is never removed directly.
        dialog = new AppDialog();
        view = new ShownTestView(dialog);
        navigator->showDialog(dialog);
    } else {
        auto *page = new Page();
        view = new ShownTestView(page);
        navigator->push(page);
    }

    ShownTestAnswer answer;
    ShownTestOutcome outcome;
    auto task = view->load(&answer, &outcome);

    switch (GetParam()) {
    case ShownTestClose::None:
        break;
    case ShownTestClose::PopPending:
        navigator->pop(); // deleted later, still in memory when the answer comes
        break;
    case ShownTestClose::PopDeleted:
        navigator->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        break;
    case ShownTestClose::DialogFinished:
        dialog->reject();
        break;
    }
    Q_EMIT answer.ready();
    runTask(std::move(task));

    if (GetParam() == ShownTestClose::None) {
        EXPECT_EQ(outcome.applied, 1);
        EXPECT_EQ(view->label->text(), QStringLiteral("loaded"));
    } else {
        EXPECT_EQ(outcome.applied, 0);
        EXPECT_EQ(outcome.dropped, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Closings, StillShownTest,
                         ::testing::Values(ShownTestClose::None, ShownTestClose::PopPending,
                                           ShownTestClose::PopDeleted,
                                           ShownTestClose::DialogFinished));

#include "still_shown_test.moc"
