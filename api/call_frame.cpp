/*
 * Builds the API lock and writes the call-result trace. A result passes the on/off switch, then a
 * comparison with the last line written, and only then reaches the trace. The switch and the last
 * record are plain globals with no lock of their own.
 */
#include "api/call_frame.h"

#include "diag/trace.h"

namespace qor {

// Priority 202 has the lock built before namespace-scope objects with a higher number or none,
// whatever file they are in.
__attribute__((init_priority(202))) SemaphorePtr g_apiLock = std::make_shared<COrvSemaphore>(0);

namespace {

bool g_callResultTraceOn = false;

struct CallResultRecord {
    uint32_t callId, result, threadId, value1, value2;
    bool operator==(const CallResultRecord&) const = default;
};
// No thread has id 0, so the first call cannot pass for a repeat.
CallResultRecord g_lastCallResult = {0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF};

constexpr const char* kModuleTag = "Kestrel_Slate";

}  // namespace

void SetCallResultTraceOn(bool on) { g_callResultTraceOn = on; }

void LogCallResult(const char* label, uint32_t callId, uint32_t result, uint32_t threadId,
                   uint32_t value1, uint32_t value2)
{
    if (!g_callResultTraceOn)
        return;
    const CallResultRecord record{callId, result, threadId, value1, value2};
    if (record == g_lastCallResult)
        return;
    TraceMessage("(%s)%s result_I(%i,0x%X) threadID_I(%lu), 0x%x, 0x%x\n", kModuleTag, label,
                 static_cast<int>(result), result, static_cast<unsigned long>(threadId), value1,
                 value2);
    // Only the latest line is remembered: calls A, A, B, A write three lines.
    g_lastCallResult = record;
}

}  // namespace qor
