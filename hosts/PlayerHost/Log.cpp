/*
 * Writes each message as one prefixed, flushed line on standard output, and formats HRESULTs with
 * eight hex digits, as in 0x80004005.
 */
#include "Log.h"

#include <cstdarg>
#include <cstdio>

void HostLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("[PlayerHost] ", stdout);
    vfprintf(stdout, format, args);
    fputc('\n', stdout);
    fflush(stdout);
    va_end(args);
}

std::string HresultText(HRESULT hr)
{
    char buffer[16];
    snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(hr));
    return buffer;
}
