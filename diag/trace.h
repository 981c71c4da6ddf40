// Trace lines: the library's human-readable diagnostics.
//
// Every line goes to the debugger output and, when a trace file is configured, to that file
// with a time, process and thread prefix. The entry points always write what they are given;
// call sites decide whether a line is wanted (TRACE_DEBUG tests the switch before it formats).
#pragma once

#include <string_view>

namespace qor {

// "TraceToDebugOut": set once at process attach, only read afterwards. Read in line: every
// trace call site asks, on every call, and while it is off that must cost next to nothing.
extern bool g_debugTraceOn;
inline bool IsDebugTraceOn() { return g_debugTraceOn; }
void SetDebugTraceOn(bool on);

}  // namespace qor

// printf-style, narrow UTF-8. A failed format writes nothing.
void TraceMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A finished UTF-8 text, written as it stands ("%" is not interpreted).
void TraceText(std::string_view text);

// The output stage shared by both: debugger output, then the trace file. Lives with the platform
// side of the trace facility (the native test build supplies a recorder instead).
void WriteTraceLine(std::u16string_view text);

// A diagnostic line that is written only while "TraceToDebugOut" is on; nothing is formatted
// while it is off. The benchmark's build without trace call sites keeps each line's arguments
// checked and compiles none of it in.
#ifdef QOR_NO_TRACE_CALL_SITES
#define TRACE_DEBUG(...)                     \
    do {                                     \
        if (false)                           \
            ::TraceMessage(__VA_ARGS__);     \
    } while (0)
#else
#define TRACE_DEBUG(...)                           \
    do {                                           \
        if (::qor::IsDebugTraceOn()) [[unlikely]]  \
            ::TraceMessage(__VA_ARGS__);           \
    } while (0)
#endif
