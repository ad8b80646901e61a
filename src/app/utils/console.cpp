#include "utils/console.h"

#include <cstdio>

void Console::line(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void Console::line(const char *prefix, const QString &text)
{
    std::fprintf(stdout, "[%s] %s\n", prefix, text.toUtf8().constData());
    std::fflush(stdout);
}
