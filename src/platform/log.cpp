// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tamsel::platform {

namespace {
// Sends each line that is written through emit, which under one mutex puts it on the standard
// stream, if asked to, and then hands it to the sink, if one is set. The public functions decide
// whether the stream gets the line. TAMSEL_TRACE is read once per process, while the sink and the
// switches are atomics that can change between lines.
std::mutex g_logMutex;
std::atomic<void (*)(std::string_view)> g_sink{nullptr};
std::atomic<bool> g_toStderr{false};
std::atomic<bool> g_progressTraced{false};

bool traceRequested()
{
    static const bool requested = [] {
        const char* v = std::getenv("TAMSEL_TRACE");
        return v && std::strcmp(v, "1") == 0;
    }();
    return requested;
}

bool timingRequested()
{
    static const bool requested = [] {
        const char* v = std::getenv("TAMSEL_TRACE");
        return v && std::strcmp(v, "timing") == 0;
    }();
    return requested;
}

void emit(std::string_view text, bool toStdout)
{
    // Held across the sink call too, so that lines from several threads stay whole and in the same
    // order in both places. A sink must not log: the mutex is not recursive.
    std::lock_guard lock(g_logMutex);
    if (toStdout) {
        std::FILE* stream = g_toStderr.load() ? stderr : stdout;
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fputc('\n', stream);
        std::fflush(stream);
    }
    if (auto sink = g_sink.load())
        sink(text);
}
} // namespace

void logLine(std::string_view text)
{
    emit(text, true);
}

void progressLine(std::string_view text)
{
    emit(text, !g_progressTraced.load() || traceRequested());
}

// A sink (a test reading the log) sees trace lines too, whether or not they go to standard output.
bool traceEnabled()
{
    return traceRequested() || g_sink.load() != nullptr;
}

void traceLine(std::string_view text)
{
    // When only a sink turned tracing on, the second argument is false and the stream stays
    // untouched.
    if (traceEnabled())
        emit(text, traceRequested());
}

bool timingTraceEnabled()
{
    return timingRequested() || traceEnabled();
}

void timingLine(std::string_view text)
{
    if (timingRequested())
        emit(text, true);
    else
        traceLine(text);
}

void setLogSink(void (*sink)(std::string_view line))
{
    g_sink.store(sink);
}

void setLogToStandardError(bool toStderr)
{
    g_toStderr.store(toStderr);
}

void setProgressLinesOnlyWhenTracing(bool onlyWhenTracing)
{
    g_progressTraced.store(onlyWhenTracing);
}

} // namespace tamsel::platform
