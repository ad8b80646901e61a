#include "utils/stack_trace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace stack_trace_test {

[[gnu::noinline]] StackTrace takenHere()
{
    StackTrace trace = StackTrace::capture();
    // Keeps the call from becoming a jump, which would leave this frame out.
    asm volatile("" ::: "memory");
    return trace;
}

StackTrace takenFromTheEventLoop()
{
    StackTrace trace;
    bool done = false;
    QTimer::singleShot(0, [&] {
        trace = takenHere();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return trace;
}

StackTrace takenOnAThread()
{
    StackTrace trace;
    std::thread([&trace] { trace = takenHere(); }).join();
    return trace;
}

struct WalkCase
{
    const char *name;
    std::function<StackTrace()> take;
    const char *lastModule;
};

class StackTraceWalkTest : public ::testing::TestWithParam<WalkCase>
{
};

// A stack runs from the app's own frames into the libraries below it; the walk keeps the
// frame where the app was entered and nothing below it (the event loop, the thread's start,
// main's caller), whose unwind tables it would otherwise read for every failure.
TEST_P(StackTraceWalkTest, EndsAtTheFirstFrameInTheLibrariesBelowTheApp)
{
    const QStringList lines = GetParam().take().lines();
    ASSERT_GE(lines.size(), 3) << lines.join('\n').toStdString();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(lines.first().startsWith(program + QStringLiteral("+0x")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.last().startsWith(QLatin1String(GetParam().lastModule)))
        << lines.join('\n').toStdString();
    for (const QString &line : lines.mid(0, lines.size() - 1)) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("libQt6"))
                     || line.startsWith(QStringLiteral("libc."))
                     || line.startsWith(QStringLiteral("libstdc++")))
            << lines.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Stacks, StackTraceWalkTest,
                         ::testing::Values(WalkCase{"EventLoop", &takenFromTheEventLoop,
                                                    "libQt6Core.so"},
                                           WalkCase{"Thread", &takenOnAThread, "libstdc++.so"}),
                         [](const auto &walk) { return std::string(walk.param.name); });

} // namespace stack_trace_test
