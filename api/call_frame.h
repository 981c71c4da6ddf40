// The frame every standard Wintab export runs in: the API lock around the operation, its
// call-record dump and its call-result line, and no exception past the export.
#pragma once

#include <cstdint>

#include "diag/orv_semaphore.h"

namespace qor {

// Serialises every standard export of every thread. Empty once static destruction has run;
// calls that still arrive then run unlocked.
extern SemaphorePtr g_apiLock;

// "SendDebugReport": set once at process attach.
void SetCallResultTraceOn(bool on);

// The call-result trace line ("SendDebugReport"), written only when it differs from the last
// one written. Called under the API lock.
void LogCallResult(const char* label, uint32_t callId, uint32_t result, uint32_t threadId,
                   uint32_t value1, uint32_t value2);

// Runs an export's body under the API lock. The lock is left on every way out; anything thrown
// beneath is answered with the export's failure value.
template <typename Result, typename Body>
Result RunInFrame(Result failure, Body&& body) noexcept
{
    try {
        SemaphorePtr lock = g_apiLock;
        StSemaphoreLock guard(lock);
        return body();
    } catch (...) {
        return failure;
    }
}

template <typename T>
uint32_t AsDword(T* handle)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace qor
