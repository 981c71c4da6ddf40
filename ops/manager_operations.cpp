// Manager open and close, the enumeration of every application's contexts, their owners and the
// default-context handles. A manager is a service object; the library only passes its number on.
#include <cstdint>
#include <span>

#include "access/handles.h"
#include "access/service_data.h"
#include "access/service_values.h"
#include "access/tablet_range.h"
#include "context_record/context_translation.h"
#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/image_bytes.h"
#include "link/request_path.h"
#include "link/wire_values.h"
#include "ops/operations.h"

using qor::kStatusRequestFailed;

namespace {

constexpr UINT kLowestMessageBase = 0x400;

// The manager creation record: message base, handle (the service fills it in), window, reserved.
constexpr std::uint32_t kCreationRecordSize = 16;
constexpr std::size_t kCreationMsgBaseOffset = 0;
constexpr std::size_t kCreationHandleOffset = 4;
constexpr std::size_t kCreationWindowOffset = 8;

constexpr std::size_t kPlatformWindowOffset = 8;  // the owner window in a context's platform record

constexpr std::uint32_t kSystemDefaultContext = 0x401;
constexpr std::uint32_t kDigitizingDefaultContext = 0x402;

std::uint32_t HandleValue(const void* handle) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)); }

HCTX AsHCtx(std::uint32_t handle) { return reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(handle)); }

// Both steps of the manager check; after either failure the operation's own line.
bool CheckManager(HMGR hMgr, const char* invalidLine)
{
    if (IsValidMgrHandle(hMgr))
        return true;
    TRACE_DEBUG("%s", invalidLine);
    return false;
}

// The default-context handle of the tablet field `tabletField`.
HCTX DefaultContext(std::uint32_t tabletField, BOOL fSystem)
{
    return AsHCtx(((tabletField << 11) & 0xFFFF) | (fSystem ? kSystemDefaultContext : kDigitizingDefaultContext));
}

}  // namespace

HMGR _WTMgrOpen(HWND hWnd, UINT wMsgBase)
{
    if (hWnd == nullptr) {
        TRACE_DEBUG("_WTMgrOpen - NULL hWnd_I\r\n");
        return nullptr;
    }
    if (!IsWindow(hWnd)) {
        TRACE_DEBUG("_WTMgrOpen - Invalid hWnd_I\r\n");
        return nullptr;
    }
    if (wMsgBase < kLowestMessageBase) {
        TRACE_DEBUG("_WTMgrOpen - Invalid message base\r\n");
        return nullptr;
    }
    std::uint8_t record[kCreationRecordSize] = {};
    qor::WriteLe<std::uint32_t>(record, kCreationMsgBaseOffset, wMsgBase);
    qor::WriteLe<std::uint32_t>(record, kCreationWindowOffset, HandleValue(hWnd));
    CEventPacket packet(sizeof record, record);
    packet.AddKey(EObjectIDTAA, 0, 0).AddKey(EParameterIDTAAIFManager, 0, 0);
    packet.Command = ECommand::Create;
    packet.SetData(sizeof record, record);
    const std::uint32_t answered = SimpleTAAEventCall(packet);
    // Only a whole record names the new manager; a short one would leave its handle unwritten.
    if (answered != kCreationRecordSize || packet.Buffer == nullptr) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDTAAIFManager,Create)\r\n");
        return nullptr;
    }
    const std::span<const std::uint8_t> answer(packet.Buffer, packet.DataSize);
    const auto handle = qor::ReadLe<std::uint32_t>(answer, kCreationHandleOffset).value_or(0) & 0xFFFF;
    return reinterpret_cast<HMGR>(static_cast<std::uintptr_t>(handle));
}

BOOL _WTMgrClose(HMGR hMgr)
{
    CEventPacket packet;
    packet.AddKey(EObjectIDTAA, 0, 0).AddKey(EParameterIDTAAIFManager, HandleValue(hMgr) & 0xFFFF, 0);
    packet.Command = ECommand::Destroy;
    if (SimpleTAAEventCall(packet) == kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDTAAIFManager,Destroy)\r\n");
        return FALSE;
    }
    return TRUE;
}

BOOL _WTMgrContextEnumCommon(HMGR hMgr, WTENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!CheckManager(hMgr, "_WTMgrContextEnumCommon - Invalid hMgr_I\r\n"))
        return FALSE;
    if (lpEnumFunc == nullptr) {
        TRACE_DEBUG("_WTMgrContextEnumCommon - NULL lpEnumProc_I\r\n");
        return FALSE;
    }
    const TabletRange tablets = AllTabletIndices();
    for (std::uint32_t t = 0; t < tablets.count; ++t) {
        // A tablet gone since the count would be asked for as −1, which names the first tablet.
        const std::int32_t systemId = GetTabletSystemID(t);
        if (systemId == -1) {
            TRACE_DEBUG("_WTMgrContextEnumCommon - GetTabletSystemID failed\r\n");
            return FALSE;
        }
        // 65535 is GetNumCtx's failure, never a count.
        const std::uint16_t contexts = GetNumCtx(static_cast<std::uint32_t>(systemId));
        if (contexts == 65535) {
            TRACE_DEBUG("_WTMgrContextEnumCommon - GetNumCtx failed\r\n");
            return FALSE;
        }
        for (std::uint16_t j = 0; j < contexts; ++j) {
            const std::optional<std::uint16_t> handle =
                CtxValue<std::uint16_t>(static_cast<std::uint32_t>(systemId), j, EParameterIDContextHandle);
            if (!handle) {
                TRACE_DEBUG("_WTMgrContextEnumCommon - GetCtxData failed\r\n");
                return FALSE;
            }
            IsValidHCtx(AsHCtx(*handle));
            // No request is in flight here: the callback may call the library again.
            if (!lpEnumFunc(AsHCtx(*handle), lParam)) {
                TRACE_DEBUG("_WTMgrContextEnumCommon - 'callback' failed\r\n");
                return FALSE;
            }
        }
    }
    return TRUE;
}

HWND _WTMgrContextOwner(HMGR hMgr, HCTX hCtx)
{
    if (!CheckManager(hMgr, "_WTMgrContextOwner - Invalid hMgr_I\r\n"))
        return nullptr;
    IsValidHCtx(hCtx);
    std::uint32_t handle = HCtxValue(hCtx);
    std::int32_t tablet = GetHCtxTabletIndex(handle);
    // An all-tablets context is owned where its first copy is.
    if (SpansAllTablets(handle)) {
        tablet = GetTabletSystemID(0);
        handle = PerTabletHCtx(tablet, handle);
    }
    std::uint8_t record[16] = {};
    if (GetSetInfoCtxContextData(ECommand::Get, static_cast<std::uint32_t>(tablet), handle, record) >= 65535) {
        TRACE_DEBUG("_WTMgrContextOwner - GetSetInfoCtxContextData failed\r\n");
        return nullptr;
    }
    const std::uint32_t window = qor::ReadLe<std::uint32_t>(record, kPlatformWindowOffset).value_or(0);
    return WindowFromWire(window);
}

HCTX _WTMgrDefContext(HMGR hMgr, BOOL fSystem)
{
    if (!CheckManager(hMgr, "_WTMgrDefContext - Invalid hMgr_I\r\n"))
        return nullptr;
    return DefaultContext(1, fSystem);
}

HCTX _WTMgrDefContextEx(HMGR hMgr, UINT wDevice, BOOL fSystem)
{
    if (!CheckManager(hMgr, "_WTMgrDefContextEx - Invalid hMgr_I\r\n"))
        return nullptr;
    return DefaultContext(wDevice + 1, fSystem);
}
