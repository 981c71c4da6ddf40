// The Wintab context record against a context's service parameters on one tablet: the whole
// record both ways, the owner window and the platform record. Narrow records only; the exports
// convert wide ones.
#pragma once

#include <cstdint>

#include "include/wintab.h"
#include "link/vocabulary.h"

// Reads the context into `record` (zeroed first; on failure it keeps what was read). Tablet −1
// reads an all-tablets handle's copy on the first tablet and reports lcDevice −1.
BOOL GetContext(std::int32_t tablet, std::uint32_t handle, LOGCONTEXTA& record);
// Writes the record into the context, field by field; a failure leaves the fields before it
// written. lcStatus and lcDevice are never written. The bytes of lcName after its terminator
// become zero in `record` as the name is written.
BOOL SetContext(std::uint32_t tablet, std::uint32_t handle, LOGCONTEXTA& record);
// Stores the owner window in the context's platform record: 0, or 65535 on failure.
std::uint32_t SetInfoCtxHwnd(std::uint32_t tablet, std::uint32_t handle, HWND window);
// The context's whole 16-byte platform record, read or written: 0, or 65535 on failure.
std::uint32_t GetSetInfoCtxContextData(ECommand command, std::uint32_t tablet, std::uint32_t handle,
                                       std::uint8_t (&record)[16]);
