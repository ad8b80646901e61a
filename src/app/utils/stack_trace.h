#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <exception>

// The call stack at one moment, from the innermost frame out to the first frame in the
// libraries the app runs on (Qt's Core, Gui and Widgets, the C++ runtime, the C library),
// which says where the app was entered from. Kept as return addresses and turned into text
// only when it is written out, so taking one costs a few microseconds.
class StackTrace
{
public:
    static constexpr int maximumFrames = 32;

    // The stack of the function that calls this, leaving out `skip` more frames of its own.
    [[gnu::noinline]] static StackTrace capture(int skip = 0);
    // The stack from the frame that returns to `returnAddress` on: a function that passes its
    // own __builtin_return_address(0) leaves itself out, however the compiler arranged it.
    [[gnu::noinline]] static StackTrace captureFrom(const void *returnAddress);
    // The stack kept by one of the app's own exceptions (TracedError), else `fallback`.
    static StackTrace of(std::exception_ptr error, const StackTrace &fallback);

    bool isEmpty() const { return m_count == 0; }
    int size() const { return m_count; }
    // One line per frame, innermost first: the module's file name and the offset in it, then
    // the function's name where the dynamic symbol table has it
    // ("libApp.so+0x3f2a1c ApiService::initialize()").
    QStringList lines() const;
    QString text() const { return lines().join(QLatin1Char('\n')); }

private:
    static StackTrace fromFrames(void *const *frames, int count);

    std::array<void *, maximumFrames> m_frames{};
    int m_count = 0;
};
