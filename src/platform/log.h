// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace tamsel::platform {

/// Lines that carry meaning ("Error", "----CloudKit:Save Success----", ...): always written to standard output.
void logLine(std::string_view text);

/// Lines that tell of progress or success ("----CloudKit:Save Success----", a gateway's answer): written
/// like `logLine`, except in a program that set `setProgressLinesOnlyWhenTracing`, where they are trace.
void progressLine(std::string_view text);
/// The command line speaks in its own messages: there the progress lines show only under TAMSEL_TRACE=1.
void setProgressLinesOnlyWhenTracing(bool onlyWhenTracing);

/// Diagnostic trace lines: written only when the environment has TAMSEL_TRACE=1.
bool traceEnabled();
void traceLine(std::string_view text);

/// Start-up timing lines ("First paint: ..."): written when TAMSEL_TRACE=1 along with the trace, and
/// alone when TAMSEL_TRACE=timing, so that a measurement of start-up does not also measure the
/// trace of every row that the load writes.
bool timingTraceEnabled();
void timingLine(std::string_view text);

/// Redirects every line (meaningful and trace) to a sink as well; tests use it to read the log.
/// Pass an empty function to remove the sink.
void setLogSink(void (*sink)(std::string_view line));

/// Writes the log to standard error instead of standard output; the command line keeps its standard
/// output for its results.
void setLogToStandardError(bool toStderr);

/// Builds a trace line only when tracing is on: TAMSEL_TRACE("Index " << i);
#define TAMSEL_TRACE(expr)                                                                                             \
    do {                                                                                                               \
        if (::tamsel::platform::traceEnabled()) {                                                                      \
            std::ostringstream tamsel_trace_stream_;                                                                   \
            tamsel_trace_stream_ << expr;                                                                              \
            ::tamsel::platform::traceLine(tamsel_trace_stream_.str());                                                 \
        }                                                                                                              \
    } while (false)

} // namespace tamsel::platform
