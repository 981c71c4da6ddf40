// The typed service reads: each builds one Get (or, for ProcessCtxIDData, the caller's command),
// sends it through SimpleTAAEventCall, traces what is off and hands back a plain result.
//
// The sized getters build their packet over the caller's buffer: an answer lands there only when
// it fits, and a Get over a buffer sends a data block of size 0. With a null buffer they answer
// `size` at once (a size query); a failed request is 0; otherwise the answer's length, traced
// when it is not `size`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "link/vocabulary.h"

// One key of a chain: object (or parameter) id, value, addressing mode.
struct ChainKey {
    std::int32_t identifier;
    std::uint32_t value = 0;
    std::int32_t mode = qor::kAddressByValue;
};

std::uint32_t GetTAAData(std::int32_t parameter, std::uint32_t size, void* buffer);
std::uint32_t GetTabletData(std::uint32_t systemId, std::int32_t parameter, std::uint32_t size, void* buffer);
std::uint32_t GetTabletMgrData(std::uint32_t systemId, std::int32_t parameter, std::uint32_t size, void* buffer);
std::uint32_t GetTempleteData(std::uint32_t systemId, std::int32_t parameter, std::uint32_t size, void* buffer);
std::uint32_t GetCtxData(std::uint32_t systemId, std::uint32_t contextIndex, std::int32_t parameter,
                         std::uint32_t size, void* buffer);
std::uint32_t GetCursorData(std::int32_t cursor, std::int32_t parameter, std::uint32_t size, void* buffer);
std::uint32_t GetControlData(std::uint16_t systemId, std::uint16_t slot, std::uint16_t control,
                             std::int32_t parameter, std::uint32_t size, void* buffer);

// The caller's command on a context addressed by its handle; the buffer's first `size` bytes go
// as data, for a Get too. 65535 when the request fails.
std::uint32_t ProcessCtxIDData(ECommand command, std::uint32_t systemId, std::uint32_t contextHandle,
                               std::int32_t parameter, std::uint32_t size, void* buffer, std::uint32_t keyValue);

// A Get of a 16-bit value whose answer length is not checked: the first 16 bits of the answer's
// data, wherever it landed (a short answer gives what it holds). Nothing when the request fails;
// the caller writes its own trace line.
std::optional<std::uint16_t> GetAnswerWord(std::span<const ChainKey> objects, const ChainKey& parameter);

// The count of contexts on a tablet, or 65535 when the request fails.
std::uint16_t GetNumCtx(std::uint32_t systemId);
// The system ID of the tablet at `index` (0, 1, … in the service's list), or −1.
std::int32_t GetTabletSystemID(std::uint32_t index);
// The index of the tablet with this system ID, or −1; asks at most 32 indices (a handle's tablet
// field names at most 31 tablets), so that a service that answers every index cannot make it
// loop.
std::int32_t GetTabletIndexFromSystemID(std::int32_t systemId);
// The buttons (controls) of the cursor's transducer; false and `count` untouched on failure.
bool GetNumButtons(std::int32_t cursor, std::uint16_t& count);
// The control's name into the caller's zeroed 256-byte buffer (at most 255 bytes are asked).
bool GetButtonName(std::uint16_t systemId, std::uint16_t slot, std::uint16_t control, char (&name)[256]);
// The manager's 16-byte platform record.
bool GetMgrPlatformData(std::uint32_t manager, std::uint8_t (&record)[16]);
