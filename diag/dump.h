// The call-record dump: a readable record of a Wintab call and the data that passed through it,
// written when "LogDataFile" names a destination.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

// Process attach: the "LogDataFile" value. Empty: no dump; "-…": the trace; else a file name.
void SetDumpFileName(const std::wstring& name);

}  // namespace qor

// Category codes of the calls that are not WTInfoA: a new context handle, an integer result.
constexpr uint32_t kDumpCategoryHandleResult = 997;
constexpr uint32_t kDumpCategoryIntegerResult = 998;

void DumpCallRecord(const char* label, uint32_t contextOrResult, const void* buffer, int32_t value,
                    uint32_t categoryCode, uint32_t index, uint32_t bufferSize);
