#include "utils/stack_trace.h"

#include "utils/traced_error.h"

#include <QtGlobal>

#include <cxxabi.h>
#include <dlfcn.h>
#include <unwind.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

// Where the libraries the app runs on lie in memory: Qt's Core, Gui and Widgets, the C++
// runtime and the C library. Below the app's own frames a stack runs through them (the event
// loop, a thread's start, main's caller) in the same way for every failure.
struct FrameworkModules
{
    struct Range
    {
        quintptr start = 0;
        quintptr end = 0;
    };
    std::array<Range, 5> ranges{};

    FrameworkModules()
    {
        // Gui and Widgets by the names of their applications' exec(), so programs without
        // them (the fuzz targets) need neither their headers nor the libraries.
        const std::array<const void *, 5> anchors = {
            reinterpret_cast<const void *>(&qVersion),
            ::dlsym(RTLD_DEFAULT, "_ZN15QGuiApplication4execEv"),
            ::dlsym(RTLD_DEFAULT, "_ZN12QApplication4execEv"),
            reinterpret_cast<const void *>(&std::terminate),
            reinterpret_cast<const void *>(&::abort),
        };
        for (size_t i = 0; i < anchors.size(); ++i) {
            dl_find_object found{};
            if (anchors[i] && ::_dl_find_object(const_cast<void *>(anchors[i]), &found) == 0) {
                ranges[i] = {reinterpret_cast<quintptr>(found.dlfo_map_start),
                             reinterpret_cast<quintptr>(found.dlfo_map_end)};
            }
        }
    }

    bool contains(quintptr address) const
    {
        return std::any_of(ranges.begin(), ranges.end(), [address](const Range &range) {
            return address >= range.start && address < range.end;
        });
    }
};

struct StackWalk
{
    void **frames = nullptr;
    int capacity = 0;
    int count = 0;
};

_Unwind_Reason_Code takeFrame(_Unwind_Context *context, void *argument)
{
    static const FrameworkModules frameworks;
    auto *walk = static_cast<StackWalk *>(argument);
    const auto address = quintptr(_Unwind_GetIP(context));
    if (address == 0 || walk->count == walk->capacity)
        return _URC_END_OF_STACK;
    walk->frames[walk->count++] = reinterpret_cast<void *>(address);
    // The first frame in the libraries below the app ends the walk: it says where the app was
    // entered from, and the frames below it are the same for every failure. Each frame walked
    // reads its library's unwind tables, so walking those too kept several hundred KiB of
    // them resident after a start that met a few expected failures (no key store).
    return frameworks.contains(address) ? _URC_END_OF_STACK : _URC_NO_REASON;
}

// The return addresses of the calling function's stack, innermost first; the first is in the
// caller itself.
[[gnu::always_inline]] inline int walkStack(void **frames, int capacity)
{
    StackWalk walk{frames, capacity, 0};
    _Unwind_Backtrace(&takeFrame, &walk);
    return walk.count;
}

QString demangled(const char *symbol)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromUtf8(symbol);
}

QString frameLine(void *address)
{
    // Every frame is a return address, which points after its call and so may already be in
    // the next function: the function is looked up one byte before it.
    const auto at = reinterpret_cast<quintptr>(address) - 1;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void *>(at), &info) == 0 || !info.dli_fname)
        return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(address), 16);
    const QString module = QString::fromUtf8(info.dli_fname).section(QLatin1Char('/'), -1);
    const quintptr offset =
        reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(info.dli_fbase);
    QString line = module + QStringLiteral("+0x") + QString::number(offset, 16);
    if (info.dli_sname)
        line += QLatin1Char(' ') + demangled(info.dli_sname);
    return line;
}

} // namespace

StackTrace StackTrace::fromFrames(void *const *frames, int count)
{
    StackTrace trace;
    trace.m_count = std::clamp(count, 0, maximumFrames);
    std::copy(frames, frames + trace.m_count, trace.m_frames.begin());
    return trace;
}

StackTrace StackTrace::capture(int skip)
{
    std::array<void *, maximumFrames + 8> frames{};
    const int taken = walkStack(frames.data(), int(frames.size()));
    // The first frame is this function's own.
    const int from = std::min(taken, 1 + std::max(0, skip));
    return fromFrames(frames.data() + from, taken - from);
}

StackTrace StackTrace::captureFrom(const void *returnAddress)
{
    std::array<void *, maximumFrames + 8> frames{};
    const int taken = walkStack(frames.data(), int(frames.size()));
    int from = 1;
    for (int i = 1; i < taken; ++i) {
        if (frames[i] == returnAddress) {
            from = i;
            break;
        }
    }
    return fromFrames(frames.data() + from, taken - from);
}

StackTrace StackTrace::of(std::exception_ptr error, const StackTrace &fallback)
{
    if (!error)
        return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const TracedError &traced) {
        return traced.stackTrace().isEmpty() ? fallback : traced.stackTrace();
    } catch (...) {
        return fallback;
    }
}

QStringList StackTrace::lines() const
{
    QStringList lines;
    lines.reserve(m_count);
    for (int i = 0; i < m_count; ++i)
        lines.append(frameLine(m_frames[i]));
    return lines;
}
