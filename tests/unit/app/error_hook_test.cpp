#include "main.h"
#include "services/diagnostics/startup_diagnostics.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class ThrowingWidget : public QWidget
{
public:
    int handled = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            ++handled;
            throw std::runtime_error("layout exploded");
        }
        return QWidget::event(event);
    }
};

} // namespace

TEST(ErrorHook, AnExceptionFromAnEventHandlerIsLoggedAndTheAppKeepsRunning)
{
    StartupDiagnostics::resetForTests();
    kalvoro::installErrorHook();
    ThrowingWidget widget;

    testing::internal::CaptureStdout();
    QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
    waitUntil([&] { return widget.handled == 2; });
    spinFor(std::chrono::milliseconds(20));
    const std::string console = testing::internal::GetCapturedStdout();

    EXPECT_EQ(widget.handled, 2) << "the event loop survives the first exception";
    const QStringList logged = StartupDiagnostics::entries().filter(
        QStringLiteral("] Qt event handler error: layout exploded"));
    EXPECT_EQ(logged.size(), 2);
    EXPECT_NE(console.find("[CRASH] Qt event handler error: layout exploded\n"), std::string::npos);
    StartupDiagnostics::resetForTests();
}
