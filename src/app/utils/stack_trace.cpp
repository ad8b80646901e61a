#include "utils/stack_trace.h"

#include "utils/traced_error.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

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
    const int taken = ::backtrace(frames.data(), int(frames.size()));
    // The first frame is this function's own.
    const int from = std::min(taken, 1 + std::max(0, skip));
    return fromFrames(frames.data() + from, taken - from);
}

StackTrace StackTrace::captureFrom(const void *returnAddress)
{
    std::array<void *, maximumFrames + 8> frames{};
    const int taken = ::backtrace(frames.data(), int(frames.size()));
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
