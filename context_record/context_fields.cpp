/*
 * Reads and writes the fields of one open context through Get and Set requests to the service.
 * Exchange carries the requests, apart from the overlap half of the status. The number and triple
 * helpers above it convert between fields and little-endian bytes, so most field functions only
 * pick a parameter and a width. The options word, message base and window share one 16-byte
 * platform record, which is read, patched and written back whole. Nothing is cached between calls,
 * and a failed request ends the function at once with kCtxRequestFailed.
 */
#include "context_record/context_fields.h"

#include <array>
#include <cstring>
#include <span>

#include "access/handles.h"
#include "access/service_data.h"
#include "context_record/context_translation.h"
#include "diag/trace.h"
#include "link/image_bytes.h"

using qor::ReadLe;
using qor::WriteLe;

namespace {

// The record always travels whole, so this is also the array size that GetSetInfoCtxContextData
// takes from its callers.
constexpr std::size_t kPlatformSize = 16;
// Offsets within the platform record: the options and the message base are 16 bits each, in bytes
// 0-1 and 2-3, and the window is 32 bits in bytes 8-11. The width given to RewritePlatform must
// match, or a write runs into the next field.
constexpr std::size_t kOptionsWordOffset = 0;
constexpr std::size_t kMsgBaseOffset = 2;
constexpr std::size_t kWindowOffset = 8;
// Together with kMappingOptions this covers the bits 0xC01F; SetInfoCtxOptions drops any other bit
// of the caller's options.
constexpr UINT kPlatformOptions = 0x000E;   // CXO_PEN, CXO_MESSAGES, CXO_CSRMESSAGES
constexpr UINT kMappingOptions = 0xC011;    // CXO_SYSTEM, bit 4, CXO_MGNINSIDE, CXO_MARGIN
constexpr UINT kMappingAlwaysSet = 0x0010;  // not a Wintab option: the service's own bit
constexpr std::uint16_t kOriginMark = 1;

using Platform = std::uint8_t[kPlatformSize];

// Widens through uintptr_t first, so that in a 64-bit build the upper half of the handle is zero.
HCTX AsHCtx(std::uint32_t handle) { return reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(handle)); }

// One request over `bytes`, which go as its data for a Get too and take the answer when it fits.
std::uint32_t Exchange(ECommand command, std::uint32_t tablet, std::uint32_t handle, std::int32_t parameter,
                       std::span<std::uint8_t> bytes)
{
    IsValidHCtx(AsHCtx(handle));
    // The span gives both the length and the buffer, so its size has to be the exact width of the
    // parameter on the wire.
    const std::uint32_t answered = ProcessCtxIDData(command, tablet, handle, parameter,
                                                    static_cast<std::uint32_t>(bytes.size()), bytes.data(), 0);
    // Any answer other than the failure value becomes 0, so callers need to test for
    // kCtxRequestFailed only and cannot learn how much data came back.
    return answered == kCtxRequestFailed ? kCtxRequestFailed : 0;
}

// A 1-, 2- or 4-byte value, zero-extended into the field.
template <std::unsigned_integral Wire, class Field>
std::uint32_t GetNumber(std::uint32_t tablet, std::uint32_t handle, std::int32_t parameter, Field& field)
{
    // Starts zeroed because these bytes also go out with the Get, and because whatever the answer
    // leaves unwritten then reads as 0.
    std::array<std::uint8_t, sizeof(Wire)> bytes{};
    // Returning before the assignment leaves the caller's field as it was when the request fails.
    if (Exchange(ECommand::Get, tablet, handle, parameter, bytes) == kCtxRequestFailed)
        return kCtxRequestFailed;
    // Wire is unsigned, so nothing is sign-extended: a byte 0xFF becomes 255 in a BOOL field, not
    // -1.
    field = static_cast<Field>(ReadLe<Wire>(bytes, 0).value_or(0));
    return 0;
}

// The field cut to the value's width.
template <std::unsigned_integral Wire>
std::uint32_t SetNumber(std::uint32_t tablet, std::uint32_t handle, std::int32_t parameter, std::uint32_t value)
{
    std::array<std::uint8_t, sizeof(Wire)> bytes{};
    // Higher bits are lost without an error: with a 16-bit Wire, 0x00012345 goes out as 0x2345, in
    // the bytes 45 23.
    WriteLe<Wire>(bytes, 0, static_cast<Wire>(value));
    return Exchange(ECommand::Set, tablet, handle, parameter, bytes);
}

std::uint32_t GetTriple(std::uint32_t tablet, std::uint32_t handle, std::int32_t parameter, CtxTriple& triple)
{
    // Three 32-bit values in the order x, y, z, at bytes 0, 4 and 8.
    std::array<std::uint8_t, 12> bytes{};
    if (Exchange(ECommand::Get, tablet, handle, parameter, bytes) == kCtxRequestFailed)
        return kCtxRequestFailed;
    // Read as unsigned and then cast, which keeps the bit pattern: the bytes FF FF FF FF give -1.
    // All three are assigned only after the request has succeeded, so a triple is never half
    // updated.
    triple.x = static_cast<std::int32_t>(ReadLe<std::uint32_t>(bytes, 0).value_or(0));
    triple.y = static_cast<std::int32_t>(ReadLe<std::uint32_t>(bytes, 4).value_or(0));
    triple.z = static_cast<std::int32_t>(ReadLe<std::uint32_t>(bytes, 8).value_or(0));
    return 0;
}

std::uint32_t SetTriple(std::uint32_t tablet, std::uint32_t handle, std::int32_t parameter, const CtxTriple& triple)
{
    std::array<std::uint8_t, 12> bytes{};
    // The cast to a 32-bit type is what makes WriteLe put four bytes at each offset. A y of -2
    // goes out as FE FF FF FF in bytes 4 to 7.
    WriteLe(std::span<std::uint8_t>(bytes), 0, static_cast<std::uint32_t>(triple.x));
    WriteLe(std::span<std::uint8_t>(bytes), 4, static_cast<std::uint32_t>(triple.y));
    WriteLe(std::span<std::uint8_t>(bytes), 8, static_cast<std::uint32_t>(triple.z));
    return Exchange(ECommand::Set, tablet, handle, parameter, bytes);
}

// The one place that names the platform parameter, for both directions. A Get overwrites the
// record in place, so the caller passes in a buffer it can afford to lose.
std::uint32_t PlatformExchange(ECommand command, std::uint32_t tablet, std::uint32_t handle, Platform& record)
{
    return Exchange(command, tablet, handle, EParameterIDPlatformData, record);
}

// Reads the platform record, changes one 16- or 32-bit field and writes the record back: the
// other fields stay as the service holds them.
template <std::unsigned_integral Wire>
std::uint32_t RewritePlatform(std::uint32_t tablet, std::uint32_t handle, std::size_t offset, Wire value)
{
    Platform record = {};
    // Stops here when the read fails: writing the zeroed record back would wipe the fields that
    // were to be kept.
    if (PlatformExchange(ECommand::Get, tablet, handle, record) == kCtxRequestFailed)
        return kCtxRequestFailed;
    // Only the bytes of this field change. A message base of 0x7FF0 at offset 2 puts F0 7F into
    // bytes 2 and 3 and leaves the other 14 as they were read.
    WriteLe<Wire>(record, offset, value);
    return PlatformExchange(ECommand::Set, tablet, handle, record);
}

}  // namespace

std::uint32_t GetInfoCtxName(std::uint32_t tablet, std::uint32_t handle, char (&name)[LCNAMELEN])
{
    // Works directly in the caller's buffer without a copy, so what the buffer holds on entry goes
    // out as the request's data.
    return Exchange(ECommand::Get, tablet, handle, EParameterIDName,
                    std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(name), LCNAMELEN));
}

std::uint32_t GetInfoCtxOptions(std::uint32_t tablet, std::uint32_t handle, UINT& options)
{
    Platform record = {};
    UINT mapping = 0;
    // The second request is made only when the first succeeded, and the options are assigned only
    // when both did.
    if (PlatformExchange(ECommand::Get, tablet, handle, record) == kCtxRequestFailed ||
        GetNumber<std::uint16_t>(tablet, handle, EParameterIDMappingOptions, mapping) == kCtxRequestFailed)
        return kCtxRequestFailed;
    // The mapping word is not masked, so the service's own bit 4 shows in the result: a platform
    // word of 0x0006 and a mapping word of 0x0011 give 0x0017.
    options = ReadLe<std::uint16_t>(record, kOptionsWordOffset).value_or(0) | mapping;
    return 0;
}

// The overlap value is asked of the tablet's manager with the handle as its key value.
std::uint32_t GetInfoCtxStatus(std::uint32_t tablet, std::uint32_t handle, UINT& status)
{
    IsValidHCtx(AsHCtx(handle));
    // This request does not pass through Exchange, which is why the handle is checked separately
    // above. The chain names the tablet by number and then its manager, which has no number.
    const ChainKey objects[] = {{EObjectIDTablet, tablet}, {EObjectIDTabletMgr}};
    const std::optional<std::uint16_t> subordinate =
        GetAnswerWord(objects, {EParameterIDStatusSubordinate, handle, qor::kAddressByValue});
    if (!subordinate) {
        TRACE_DEBUG("SimpleTAAEventCall Failed (EParameterIDStatusSubordinate,Get)\r\n");
        return kCtxRequestFailed;
    }
    UINT enabled = 0;
    if (GetNumber<std::uint16_t>(tablet, handle, EParameterIDStatus, enabled) == kCtxRequestFailed)
        return kCtxRequestFailed;
    // The status is the union of two answers, so an own status of 1 and an overlap value of 2 give
    // 3. Both are 16-bit values already, and the mask keeps the result to that width.
    status = (enabled | *subordinate) & 0xFFFF;
    return 0;
}

std::uint32_t GetInfoCtxLocks(std::uint32_t tablet, std::uint32_t handle, UINT& locks)
{
    return GetNumber<std::uint16_t>(tablet, handle, EParameterIDLocks, locks);
}

std::uint32_t GetInfoCtxMsgBase(std::uint32_t tablet, std::uint32_t handle, UINT& msgBase)
{
    Platform record = {};
    if (PlatformExchange(ECommand::Get, tablet, handle, record) == kCtxRequestFailed)
        return kCtxRequestFailed;
    // The message base has no parameter of its own, so the whole record is fetched for these two
    // bytes.
    msgBase = ReadLe<std::uint16_t>(record, kMsgBaseOffset).value_or(0);
    return 0;
}

// The handle names the tablet; nothing is asked.
std::uint32_t GetInfoCtxDevice(std::uint32_t, std::uint32_t handle, UINT& device)
{
    IsValidHCtx(AsHCtx(handle));
    // The tablet argument is ignored and the index comes out of the handle, so this function has
    // no failing path.
    device = static_cast<UINT>(GetHCtxTabletIndex(handle));
    return 0;
}

std::uint32_t GetInfoCtxPktRate(std::uint32_t tablet, std::uint32_t handle, UINT& rate)
{
    return GetNumber<std::uint16_t>(tablet, handle, EParameterIDPacketRate, rate);
}

std::uint32_t GetInfoCtxPktData(std::uint32_t tablet, std::uint32_t handle, WTPKT& items)
{
    // Packet items and masks are full 32-bit values on the wire, unlike the 16-bit status, locks
    // and rate, so no bit is cut.
    return GetNumber<std::uint32_t>(tablet, handle, EParameterIDPacketData, items);
}

std::uint32_t GetInfoCtxPktMode(std::uint32_t tablet, std::uint32_t handle, WTPKT& items)
{
    return GetNumber<std::uint32_t>(tablet, handle, EParameterIDPacketMode, items);
}

std::uint32_t GetInfoCtxMoveMask(std::uint32_t tablet, std::uint32_t handle, WTPKT& items)
{
    return GetNumber<std::uint32_t>(tablet, handle, EParameterIDMoveMask, items);
}

std::uint32_t GetInfoCtxBtnDnMask(std::uint32_t tablet, std::uint32_t handle, DWORD& buttons)
{
    // Mask 1 is the button-down mask and mask 2 the button-up mask; the parameter names do not
    // tell, and the Set functions keep the same pairing.
    return GetNumber<std::uint32_t>(tablet, handle, EParameterIDButtonMask1, buttons);
}

std::uint32_t GetInfoCtxBtnUpMask(std::uint32_t tablet, std::uint32_t handle, DWORD& buttons)
{
    return GetNumber<std::uint32_t>(tablet, handle, EParameterIDButtonMask2, buttons);
}

std::uint32_t GetInfoCtxInOrg(std::uint32_t tablet, std::uint32_t handle, CtxTriple& origin)
{
    // Gives y as the service holds it. The turn to Wintab's end of the axis that WTInfoCtxInOrg
    // makes for a template is not made here.
    return GetTriple(tablet, handle, EParameterIDInputOrigin, origin);
}

std::uint32_t GetInfoCtxInExt(std::uint32_t tablet, std::uint32_t handle, CtxTriple& extent)
{
    return GetTriple(tablet, handle, EParameterIDInputExtent, extent);
}

std::uint32_t GetInfoCtxOutOrg(std::uint32_t tablet, std::uint32_t handle, CtxTriple& origin)
{
    return GetTriple(tablet, handle, EParameterIDOutputOrigin, origin);
}

std::uint32_t GetInfoCtxOutExt(std::uint32_t tablet, std::uint32_t handle, CtxTriple& extent)
{
    return GetTriple(tablet, handle, EParameterIDOutputExtent, extent);
}

std::uint32_t GetInfoCtxSens(std::uint32_t tablet, std::uint32_t handle, CtxTriple& sensitivity)
{
    return GetTriple(tablet, handle, EParameterIDSensitivity, sensitivity);
}

std::uint32_t GetInfoCtxSysMode(std::uint32_t tablet, std::uint32_t handle, BOOL& sysMode)
{
    // The system mode is a single byte on the wire although the field is a 32-bit BOOL.
    return GetNumber<std::uint8_t>(tablet, handle, EParameterIDSystemMode, sysMode);
}

std::uint32_t GetInfoCtxSysOrg(std::uint32_t tablet, std::uint32_t handle, CtxTriple& origin)
{
    // The system cursor's values are exchanged with all three coordinates here, while the
    // templates answer x and y only.
    return GetTriple(tablet, handle, EParameterIDSystemOrigin, origin);
}

std::uint32_t GetInfoCtxSysExt(std::uint32_t tablet, std::uint32_t handle, CtxTriple& extent)
{
    return GetTriple(tablet, handle, EParameterIDSystemExtent, extent);
}

std::uint32_t GetInfoCtxSysSens(std::uint32_t tablet, std::uint32_t handle, CtxTriple& sensitivity)
{
    return GetTriple(tablet, handle, EParameterIDSystemSensitivity, sensitivity);
}

std::uint32_t SetInfoCtxName(std::uint32_t tablet, std::uint32_t handle, char (&name)[LCNAMELEN])
{
    // The bounded length keeps this within the buffer when the name has no terminator: it is then
    // 40 and the memset below clears nothing. For "Pen" it is 3, and 37 bytes are cleared.
    const std::size_t length = strnlen(name, LCNAMELEN);
    std::memset(name + length, 0, LCNAMELEN - length);
    // Sends a copy because Exchange may store an answer in the bytes it is given, which would
    // otherwise overwrite the caller's name.
    std::array<std::uint8_t, LCNAMELEN> bytes{};
    std::memcpy(bytes.data(), name, LCNAMELEN);
    return Exchange(ECommand::Set, tablet, handle, EParameterIDName, bytes);
}

std::uint32_t SetInfoCtxOptions(std::uint32_t tablet, std::uint32_t handle, UINT options)
{
    // The platform half is a read and a write, and the mapping half follows as a third request.
    // When that last one fails, the platform options have already been changed.
    if (RewritePlatform<std::uint16_t>(tablet, handle, kOptionsWordOffset,
                                       static_cast<std::uint16_t>(options & kPlatformOptions)) == kCtxRequestFailed)
        return kCtxRequestFailed;
    // Options of 0x0007 go out as 0x0006 in the platform record and as 0x0001 | 0x0010 = 0x0011
    // here.
    return SetNumber<std::uint16_t>(tablet, handle, EParameterIDMappingOptions,
                                    (options & kMappingOptions) | kMappingAlwaysSet);
}

std::uint32_t SetInfoCtxMsgBase(std::uint32_t tablet, std::uint32_t handle, UINT msgBase)
{
    // Only the low 16 bits are kept, since the next bytes of the record are not part of the
    // message base.
    return RewritePlatform<std::uint16_t>(tablet, handle, kMsgBaseOffset, static_cast<std::uint16_t>(msgBase));
}

std::uint32_t SetInfoCtxPktRate(std::uint32_t tablet, std::uint32_t handle, UINT rate)
{
    // The rate is cut to 16 bits, so 70000 would be stored as 4464.
    return SetNumber<std::uint16_t>(tablet, handle, EParameterIDPacketRate, rate);
}

std::uint32_t SetInfoCtxPktData(std::uint32_t tablet, std::uint32_t handle, WTPKT items)
{
    return SetNumber<std::uint32_t>(tablet, handle, EParameterIDPacketData, items);
}

std::uint32_t SetInfoCtxPktMode(std::uint32_t tablet, std::uint32_t handle, WTPKT items)
{
    return SetNumber<std::uint32_t>(tablet, handle, EParameterIDPacketMode, items);
}

std::uint32_t SetInfoCtxMoveMask(std::uint32_t tablet, std::uint32_t handle, WTPKT items)
{
    return SetNumber<std::uint32_t>(tablet, handle, EParameterIDMoveMask, items);
}

std::uint32_t SetInfoCtxBtnDnMask(std::uint32_t tablet, std::uint32_t handle, DWORD buttons)
{
    return SetNumber<std::uint32_t>(tablet, handle, EParameterIDButtonMask1, buttons);
}

std::uint32_t SetInfoCtxBtnUpMask(std::uint32_t tablet, std::uint32_t handle, DWORD buttons)
{
    return SetNumber<std::uint32_t>(tablet, handle, EParameterIDButtonMask2, buttons);
}

std::uint32_t SetInfoCtxInOrg(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& origin)
{
    // Writes y unchanged, the counterpart of GetInfoCtxInOrg, so a value read there can be written
    // back as it is.
    return SetTriple(tablet, handle, EParameterIDInputOrigin, origin);
}

std::uint32_t SetInfoCtxInExt(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& extent)
{
    return SetTriple(tablet, handle, EParameterIDInputExtent, extent);
}

std::uint32_t SetInfoCtxOutOrg(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& origin)
{
    return SetTriple(tablet, handle, EParameterIDOutputOrigin, origin);
}

std::uint32_t SetInfoCtxOutExt(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& extent)
{
    return SetTriple(tablet, handle, EParameterIDOutputExtent, extent);
}

std::uint32_t SetInfoCtxSens(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& sensitivity)
{
    return SetTriple(tablet, handle, EParameterIDSensitivity, sensitivity);
}

std::uint32_t SetInfoCtxSysMode(std::uint32_t tablet, std::uint32_t handle, BOOL sysMode)
{
    // Only the low byte is sent: TRUE goes as 1, but a nonzero value such as 256 would go as 0.
    return SetNumber<std::uint8_t>(tablet, handle, EParameterIDSystemMode, static_cast<std::uint32_t>(sysMode));
}

std::uint32_t SetInfoCtxSysOrg(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& origin)
{
    return SetTriple(tablet, handle, EParameterIDSystemOrigin, origin);
}

std::uint32_t SetInfoCtxSysExt(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& extent)
{
    return SetTriple(tablet, handle, EParameterIDSystemExtent, extent);
}

std::uint32_t SetInfoCtxSysSens(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& sensitivity)
{
    return SetTriple(tablet, handle, EParameterIDSystemSensitivity, sensitivity);
}

std::uint32_t SetInfoCtxLocks(std::uint32_t tablet, std::uint32_t handle, UINT locks)
{
    return SetNumber<std::uint16_t>(tablet, handle, EParameterIDLocks, locks);
}

std::uint32_t SetInfoCtxOrigin(std::uint32_t tablet, std::uint32_t handle)
{
    return SetNumber<std::uint16_t>(tablet, handle, EParameterIDOrigin, kOriginMark);
}

std::uint32_t SetInfoCtxHwnd(std::uint32_t tablet, std::uint32_t handle, HWND window)
{
    IsValidHCtx(AsHCtx(handle));
    // Window handles carry 32 significant bits even in 64-bit Windows, so the cut loses nothing.
    // Bytes 12 to 15 of the record go back as they were read.
    return RewritePlatform<std::uint32_t>(tablet, handle, kWindowOffset,
                                          static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)));
}

std::uint32_t GetSetInfoCtxContextData(ECommand command, std::uint32_t tablet, std::uint32_t handle,
                                       std::uint8_t (&record)[16])
{
    // Passes the record through untouched. A Set replaces all 16 bytes, options, message base and
    // window included, so a caller changing one of them has to start from a record it has just
    // read.
    return PlatformExchange(command, tablet, handle, record);
}
