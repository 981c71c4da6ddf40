/*
 * Turns trace text into UTF-16 and hands it to WriteTraceLine. TraceMessage formats its arguments
 * first, in one pass to measure and one to write; TraceText skips that step.
 */
#include "diag/trace.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "diag/text_encoding.h"

namespace qor {

bool g_debugTraceOn = false;

void SetDebugTraceOn(bool on) { g_debugTraceOn = on; }

}  // namespace qor

void TraceMessage(const char* format, ...)
{
    // A trace line must never fail its caller: a bad format or no memory drops the line.
    try {
        va_list args;
        va_start(args, format);
        va_list measure;
        // vsnprintf uses up its argument list, so the measuring pass takes a copy.
        va_copy(measure, args);
        const int length = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (length < 0) {
            va_end(args);
            return;
        }
        std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
        if (!text) {
            va_end(args);
            return;
        }
        const int written = std::vsnprintf(text.get(), static_cast<size_t>(length) + 1, format, args);
        va_end(args);
        // The passes can differ if a string argument changes in between; such a line is dropped.
        if (written != length)
            return;
        WriteTraceLine(qor::Utf8ToUtf16(std::string_view(text.get(), static_cast<size_t>(length))));
    } catch (...) {
    }
}

void TraceText(std::string_view text)
{
    try {
        WriteTraceLine(qor::Utf8ToUtf16(text));
    } catch (...) {
    }
}
