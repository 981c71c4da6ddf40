// Opening a context: one copy on the tablet the record names, or with lcDevice −1 on a system of
// several tablets a copy on every tablet, all under one context number. An open that fails on
// the way destroys every copy it made.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>

#include "access/answer_data.h"
#include "access/device_counts.h"
#include "access/handles.h"
#include "access/service_data.h"
#include "access/tablet_range.h"
#include "context_record/context_translation.h"
#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/image_bytes.h"
#include "link/request_path.h"
#include "ops/operations.h"
#include "ops/packet_size.h"

using qor::kStatusRequestFailed;

namespace {

constexpr std::size_t kTableSize = 16;  // per-tablet handles, by tablet index
static_assert(std::tuple_size_v<decltype(TabletsSeen::systemIds)> == kTableSize);
constexpr UINT kAnyDevice = 0xFFFFFFFF;
constexpr int kSwitchedOnTablets = 2;    // count mode: the tablets switched on
constexpr UINT kLowestMsgBase = 0x400;   // below it lie the system's own messages
constexpr UINT kMostNegative = 0x80000000;
constexpr std::uint32_t kOneTabletCreate = 0;
constexpr std::uint32_t kAllTabletsCreate = 0xFFFFFFFF;
constexpr std::int64_t kUnitScale = 16;  // 1.0, in sixteenths
constexpr std::uint32_t kRenumberLimit = 250;  // in the low 8 bits of the number tried

struct OpenCopies {
    TabletRange range;
    bool spansAll = false;
    std::array<std::uint32_t, kTableSize> table{};       // 0 until the copy exists
    std::array<std::int32_t, kTableSize> systemIds{};    // −1 until fetched
};

std::int32_t SystemIdOf(OpenCopies& copies, std::uint32_t index)
{
    if (copies.systemIds[index] == -1)
        copies.systemIds[index] = GetTabletSystemID(index);
    return copies.systemIds[index];
}

std::optional<std::uint32_t> ApplicationObject()
{
    std::uint8_t object[4] = {};
    CEventPacket packet(sizeof object, object);
    packet.AddKey(EObjectIDSystem, 0, 0);
    packet.AddKey(EObjectIDApplication, 0, 0);
    packet.AddKey(EParameterIDApplicationObject, GetCurrentProcessId(), 0);
    packet.Command = ECommand::Get;
    if (SimpleTAAEventCall(packet) == kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDApplicationObject,Get)\r\n");
        return std::nullopt;
    }
    return AnswerNumber<std::uint32_t>(packet);
}

// The new copy's per-tablet handle, as the service answers it in the creation record.
std::optional<std::uint32_t> CreateCopy(std::int32_t systemId, std::uint32_t keyValue, std::uint32_t application)
{
    std::uint8_t record[8] = {};
    qor::WriteLe<std::uint32_t>(record, 0, application);
    qor::WriteLe<std::uint32_t>(record, 4, GetCurrentProcessId());
    CEventPacket packet(sizeof record, record);
    packet.AddKey(EObjectIDTablet, static_cast<std::uint32_t>(systemId), 0);
    packet.AddKey(EObjectIDTabletMgr, 0, 0);
    packet.AddKey(EParameterIDActiveContext, keyValue, 0);
    packet.Command = ECommand::Create;
    packet.SetData(sizeof record, record);
    if (SimpleTAAEventCall(packet) == kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDActiveContext,Create)\r\n");
        return std::nullopt;
    }
    if (packet.DataSize < sizeof(std::uint16_t)) {
        TRACE_DEBUG("_WTOpen - Create answered no handle\r\n");
        return std::nullopt;
    }
    return AnswerNumber<std::uint16_t>(packet);
}

// The first tablet's output extent against its system extent, in sixteenths: 1.0 when there is
// no extent to divide by. Kept within 32 bits, so that a product with another extent fits 64.
std::int64_t ScaleOf(LONG outExtent, int sysExtent)
{
    if (sysExtent == 0)
        return kUnitScale;
    return std::clamp<std::int64_t>(std::int64_t{outExtent} * kUnitScale / sysExtent,
                                    std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

LONG Scaled(int sysExtent, std::int64_t scale)
{
    return static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{sysExtent} * scale / kUnitScale,
                                                      std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

struct Scale {
    std::int64_t x = kUnitScale;
    std::int64_t y = kUnitScale;
};

// A copy spanning all tablets takes each tablet's system rectangle; a system context maps it
// to an output extent scaled as the first tablet's.
void FitToTablet(LOGCONTEXTA& copy, bool firstTablet, const LOGCONTEXTA& readBack, bool read, Scale& scale)
{
    const bool system = (copy.lcOptions & CXO_SYSTEM) != 0;
    if (firstTablet) {
        if (system && read)
            scale = {ScaleOf(copy.lcOutExtX, readBack.lcSysExtX), ScaleOf(copy.lcOutExtY, readBack.lcSysExtY)};
        return;
    }
    copy.lcSysOrgX = readBack.lcSysOrgX, copy.lcSysOrgY = readBack.lcSysOrgY;
    copy.lcSysExtX = readBack.lcSysExtX, copy.lcSysExtY = readBack.lcSysExtY;
    if (system) {
        copy.lcOutExtX = Scaled(readBack.lcSysExtX, scale.x);
        copy.lcOutExtY = Scaled(readBack.lcSysExtY, scale.y);
    }
}

// Creates and configures the copy on each tablet of the range, in order, until one fails.
bool MakeCopies(OpenCopies& copies, HWND hWnd, const LOGCONTEXTA& record, std::uint32_t application)
{
    Scale scale;
    const std::uint32_t keyValue = copies.spansAll ? kAllTabletsCreate : kOneTabletCreate;
    for (std::uint32_t step = 0; step < copies.range.count; ++step) {
        const auto index = static_cast<std::uint32_t>(copies.range.first) + step;
        const std::int32_t systemId = SystemIdOf(copies, index);
        LOGCONTEXTA copy = record;
        copy.lcDevice = static_cast<UINT>(systemId);
        const std::optional<std::uint32_t> handle = CreateCopy(systemId, keyValue, application);
        if (!handle)
            return false;
        copies.table[index] = *handle;
        IsValidHCtx(reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(*handle)));
        const auto tablet = static_cast<std::uint32_t>(systemId);
        if (copies.spansAll) {
            LOGCONTEXTA readBack = {};
            const bool read = GetContext(systemId, *handle, readBack) != FALSE;
            FitToTablet(copy, index == 0, readBack, read, scale);
        }
        if (!SetContext(tablet, *handle, copy))
            return false;
        if (SetInfoCtxHwnd(tablet, *handle, hWnd) != 0) {
            TRACE_DEBUG("_WTOpen - SetInfoCtxHwnd failed\r\n");
            return false;
        }
    }
    return true;
}

std::uint16_t NumberOf(std::uint32_t handle) { return static_cast<std::uint16_t>((handle & 0x7FF) - 1); }

bool Renumber(std::int32_t systemId, std::uint16_t number, std::uint16_t target)
{
    if (systemId == -1)
        return false;
    std::uint8_t data[2] = {};
    qor::WriteLe<std::uint16_t>(data, 0, target);
    CEventPacket packet(sizeof data, data);
    packet.AddKey(EObjectIDTablet, static_cast<std::uint32_t>(systemId), 0);
    packet.AddKey(EObjectIDTabletMgr, 0, 0);
    packet.AddKey(EParameterIDActiveContext, number, 0);
    packet.Command = ECommand::Set;
    packet.SetData(sizeof data, data);
    return SimpleTAAEventCall(packet) == sizeof data;
}

// Brings every copy to one context number: the smallest the tablets gave, or the next one up
// that every tablet has free.
bool CommonNumber(OpenCopies& copies)
{
    const auto first = static_cast<std::uint32_t>(copies.range.first);
    const std::uint32_t end = first + copies.range.count;
    std::uint16_t target = 0xFFFF;
    for (std::uint32_t k = first; k < end; ++k)
        target = std::min(target, NumberOf(copies.table[k]));
    for (bool again = true; again;) {
        again = false;
        for (std::uint32_t k = first; k < end && !again; ++k) {
            if (NumberOf(copies.table[k]) == target)
                continue;
            const std::int32_t systemId = SystemIdOf(copies, k);
            if (Renumber(systemId, NumberOf(copies.table[k]), target)) {
                copies.table[k] = MakeHCtx(systemId, target);
                continue;
            }
            ++target;
            if ((target & 0xFF) >= kRenumberLimit)
                return false;
            again = true;
        }
    }
    return true;
}

void DestroyCopies(OpenCopies& copies)
{
    for (std::uint32_t& handle : copies.table) {
        if (handle != 0)
            _WTClose(reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(handle)));
        handle = 0;
    }
}

bool EnableCopies(OpenCopies& copies, BOOL fEnable)
{
    const auto first = static_cast<std::uint32_t>(copies.range.first);
    for (std::uint32_t k = first; k < first + copies.range.count; ++k) {
        std::uint8_t disabled[2] = {static_cast<std::uint8_t>(fEnable == FALSE), 0};
        if (ProcessCtxIDData(ECommand::Set, static_cast<std::uint32_t>(SystemIdOf(copies, k)), copies.table[k],
                             EParameterIDStatus, sizeof disabled, disabled, 0) == 65535) {
            TRACE_DEBUG("_WTOpen - ProcessCtxData failed\r\n");
            return false;
        }
    }
    return true;
}

// The record's checks before anything is created: false refuses the open.
bool Acceptable(const LOGCONTEXTA& record)
{
    if (record.lcMsgBase < kLowestMsgBase || (record.lcOptions & CXO_PEN) != 0)
        return false;
    if (record.lcPktData == 0) {
        TRACE_DEBUG("_WTOpen - No packet items requested\r\n");
        return false;
    }
    const auto outExtY = static_cast<std::uint32_t>(record.lcOutExtY);
    if (outExtY == kMostNegative || static_cast<std::uint32_t>(record.lcInOrgY) - 1 + outExtY == kMostNegative) {
        TRACE_DEBUG("_WTOpen - Invalid context size\r\n");
        return false;
    }
    return true;
}

// The tablets the open goes over; false when the record names no tablet the table can hold.
bool ChooseRange(OpenCopies& copies, const LOGCONTEXTA& record)
{
    if (copies.spansAll) {
        copies.range = AllTabletIndices();
        if (copies.range.count > kTableSize) {
            TRACE_DEBUG("_WTOpen - More tablets than a context can span\r\n");
            return false;
        }
        return true;
    }
    const std::int32_t index =
        record.lcDevice == kAnyDevice ? -1 : GetTabletIndexFromSystemID(static_cast<std::int32_t>(record.lcDevice));
    if (index < 0 || static_cast<std::uint32_t>(index) >= kTableSize) {
        TRACE_DEBUG("_WTOpen - Bad lcDevice\r\n");
        return false;
    }
    copies.range = {index, 1};
    return true;
}

}  // namespace

HCTX _WTOpen(HWND hWnd, LPLOGCONTEXTA lpLogCtx, BOOL fEnable, TabletsSeen* seen)
{
    if (lpLogCtx == nullptr) {
        TRACE_DEBUG("_WTOpen - NULL lpContext_I\r\n");
        return nullptr;
    }
    if (hWnd == nullptr) {
        TRACE_DEBUG("_WTOpen - NULL hWnd_I\r\n");
        return nullptr;
    }
    IsWindow(hWnd);  // asked, not obeyed: the service posts to whatever window it is given
    // The caller's record may be a save buffer of any alignment; only the copy is read.
    LOGCONTEXTA record;
    std::memcpy(&record, lpLogCtx, sizeof record);
    OpenCopies copies;
    copies.systemIds.fill(-1);
    const std::uint32_t switchedOn = GetNumTablets(kSwitchedOnTablets);
    std::int32_t firstSystemId = -1;
    if (record.lcDevice == kAnyDevice) {
        if (switchedOn <= 1)
            record.lcDevice = static_cast<UINT>(firstSystemId = GetTabletSystemID(0));
        else
            copies.spansAll = true;
    }
    if (!Acceptable(record))
        return nullptr;
    record.lcPktMode &= record.lcPktData;
    const std::optional<std::uint32_t> application = ApplicationObject();
    if (!application || !ChooseRange(copies, record))
        return nullptr;
    const bool made = MakeCopies(copies, hWnd, record, *application);
    if (!CommonNumber(copies) || !made || !EnableCopies(copies, fEnable)) {
        DestroyCopies(copies);
        return nullptr;
    }
    const std::uint32_t handle = copies.spansAll ? copies.table[0] & 0x7FF
                                                 : copies.table[static_cast<std::size_t>(copies.range.first)];
    const HCTX opened = reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(handle));
    // The queue reads bound themselves by this layout, the one the caller sized its buffers by.
    if (!RememberPacketLayout(opened, record.lcPktData, record.lcPktMode)) {
        DestroyCopies(copies);
        return nullptr;
    }
    if (seen) {
        seen->switchedOn = switchedOn;
        seen->systemIds = copies.systemIds;
        if (seen->systemIds[0] == -1)
            seen->systemIds[0] = firstSystemId;
    }
    return opened;
}

HCTX _WTRestore(HWND hWnd, LPVOID lpSaveInfo, BOOL fEnable, TabletsSeen* seen)
{
    if (hWnd == nullptr) {
        TRACE_DEBUG("_WTRestore - NULL hWnd_I\r\n");
        return nullptr;
    }
    if (!IsWindow(hWnd)) {
        TRACE_DEBUG("_WTRestore - Invalid hWnd_I\r\n");
        return nullptr;
    }
    if (lpSaveInfo == nullptr) {
        TRACE_DEBUG("_WTRestore - NULL lpSaveInfo_O\r\n");
        return nullptr;
    }
    // The save block is the record WTSave wrote.
    return _WTOpen(hWnd, static_cast<LPLOGCONTEXTA>(lpSaveInfo), fEnable, seen);
}
