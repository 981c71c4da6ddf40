// Close, enable, overlap, get and set of an open context: each repeats itself on every tablet
// an all-tablets handle spans, through the copy's per-tablet handle.
#include "access/handles.h"
#include "access/service_data.h"
#include "access/tablet_range.h"
#include "context_record/context_translation.h"
#include "context_record/default_context.h"
#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/request_path.h"
#include "ops/operations.h"
#include "ops/packet_size.h"

using qor::kAddressByHandle;
using qor::kStatusRequestFailed;

namespace {

constexpr std::uint32_t kSystemDefaultField = 1;  // a default handle's context field: the system context
constexpr int kSystemFlavour = 0;
constexpr int kDigitizingFlavour = 1;

// The service value says whether the context is disabled, so the flag is inverted on the way:
// enabling sends the bytes {0, 0}, disabling {1, 0}. An answer of 65535 means the request failed.
bool SetStatus(std::uint32_t systemId, std::uint32_t handle, BOOL fEnable)
{
    std::uint8_t disabled[2] = {static_cast<std::uint8_t>(fEnable == FALSE), 0};
    return ProcessCtxIDData(ECommand::Set, systemId, handle, EParameterIDStatus, sizeof disabled, disabled, 0) != 65535;
}

bool SetOverlap(std::uint32_t systemId, std::uint32_t handle, BOOL fToTop)
{
    // Unlike in SetStatus the flag keeps its sense. Comparing with FALSE before the cast matters:
    // a BOOL of 256 cast straight to a byte would become 0, while here it sends {1, 0}.
    std::uint8_t toTop[2] = {static_cast<std::uint8_t>(fToTop != FALSE), 0};
    CEventPacket packet(sizeof toTop, toTop);
    packet.AddKey(EObjectIDTablet, systemId, 0);
    packet.AddKey(EObjectIDTabletMgr, 0, 0);
    packet.AddKey(EParameterIDStatusSubordinate, handle, kAddressByHandle);
    packet.Command = ECommand::Set;
    packet.SetData(sizeof toTop, toTop);
    return SimpleTAAEventCall(packet) != kStatusRequestFailed;
}

using CopyStep = bool (*)(std::uint32_t systemId, std::uint32_t handle, BOOL flag);

// Enable and overlap: one step on every tablet's copy of the context, in tablet order; the first
// refusal stops with its line.
BOOL OnEveryCopy(HCTX hCtx, const char* nullHandleLine, CopyStep step, BOOL flag, const char* refusalLine)
{
    // The answer is not used: a malformed but nonzero handle goes on to the service, and only 0 is
    // refused here.
    IsValidHCtx(hCtx);
    const std::uint32_t handle = HCtxValue(hCtx);
    if (handle == 0) {
        TRACE_DEBUG("%s", nullHandleLine);
        return FALSE;
    }
    // Each copy is addressed by its own handle. Nothing is undone when a later tablet refuses, so
    // copies already stepped keep the new state although the caller gets FALSE.
    return VisitTablets(HandleTabletIndices(handle), false, [&](std::int32_t systemId) {
               if (step(static_cast<std::uint32_t>(systemId), PerTabletHCtx(systemId, handle), flag))
                   return true;
               TRACE_DEBUG("%s", refusalLine);
               return false;
           })
               ? TRUE
               : FALSE;
}

}  // namespace

// Any nonzero handle is answered TRUE, even when the service refuses to destroy a copy; such a
// refusal shows only in the trace.
BOOL _WTClose(HCTX hCtx)
{
    IsValidHCtx(hCtx);
    const std::uint32_t handle = HCtxValue(hCtx);
    if (handle == 0) {
        TRACE_DEBUG("_WTClose - NULL hCtx_I\r\n");
        return FALSE;
    }
    // A handle whose tablet is gone still asks for that tablet's system ID, in vain.
    const TabletRange range = SpansAllTablets(handle)
                                  ? AllTabletIndices()
                                  : TabletRange{GetTabletIndexFromSystemID(GetHCtxTabletIndex(handle)), 1};
    // The range counts tablet indices while the step receives system IDs, which is why the system
    // ID in a one-tablet handle is turned into an index first.
    VisitTablets(range, true, [&](std::int32_t systemId) {
        CEventPacket packet;
        packet.AddKey(EObjectIDTablet, static_cast<std::uint32_t>(systemId), 0);
        packet.AddKey(EObjectIDTabletMgr, 0, 0);
        packet.AddKey(EParameterIDActiveContext, PerTabletHCtx(systemId, handle), kAddressByHandle);
        packet.Command = ECommand::Destroy;
        if (SimpleTAAEventCall(packet) == kStatusRequestFailed)
            TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDActiveContext,Destroy)\r\n");
        // Answering true even after a refusal lets the walk go on, so the remaining tablets are
        // still asked to destroy their copies.
        return true;
    });
    // The layout is filed under the caller's handle, not under the per-tablet ones, so one call
    // after the walk is enough.
    ForgetPacketLayout(hCtx);
    return TRUE;
}

BOOL _WTEnable(HCTX hCtx, BOOL fEnable)
{
    return OnEveryCopy(hCtx, "_WTEnable - NULL hCtx_I\r\n", SetStatus, fEnable, "_WTEnable - ProcessCtxData failed\r\n");
}

BOOL _WTOverlap(HCTX hCtx, BOOL fToTop)
{
    return OnEveryCopy(hCtx, "_WTOverlap - NULL hCtx_I\r\n", SetOverlap, fToTop,
                       "SimpleTAAEventCall failed (EParameterIDStatusSubordinate,Set)\r\n");
}

BOOL _WTGet(HCTX hCtx, LPLOGCONTEXTA lpLogCtx)
{
    IsValidHCtx(hCtx);
    const std::uint32_t handle = HCtxValue(hCtx);
    if (handle == 0) {
        TRACE_DEBUG("_WTGet - NULL hCtx_I\r\n");
        return FALSE;
    }
    if (lpLogCtx == nullptr) {
        TRACE_DEBUG("_WTGet - NULL lpLogCtx_O\r\n");
        return FALSE;
    }
    // An all-tablets handle is not walked here as it is in _WTSet: its tablet index of −1 is
    // passed on as it stands.
    if ((handle & kHCtxDefaultFlag) == 0)
        return GetContext(GetHCtxTabletIndex(handle), handle, *lpLogCtx);
    // The mask strips the default flag and the tablet bits. 0xC01 leaves 1, the system context of
    // system ID 0; 0xC02 leaves 2, and every field other than 1 is taken as digitizing.
    const int flavour = (handle & 0x3FF) == kSystemDefaultField ? kSystemFlavour : kDigitizingFlavour;
    // Only a whole record is an answer: a template that stops early leaves fields unfilled.
    return GetWTDefaultContext(GetHCtxTabletIndex(handle), flavour, 0, lpLogCtx, 0) == sizeof(LOGCONTEXTA) ? TRUE
                                                                                                           : FALSE;
}

BOOL _WTSet(HCTX hCtx, LPLOGCONTEXTA lpLogCtx)
{
    IsValidHCtx(hCtx);
    const std::uint32_t handle = HCtxValue(hCtx);
    if (handle == 0) {
        TRACE_DEBUG("_WTSet - NULL hCtx_I\r\n");
        return FALSE;
    }
    if (lpLogCtx == nullptr) {
        TRACE_DEBUG("_WTSet - NULL lpLogCtx_I\r\n");
        return FALSE;
    }
    if (handle & kHCtxDefaultFlag)
        return SetDefaultContext();
    BOOL result = FALSE;
    if (!SpansAllTablets(handle))
        result = SetContext(static_cast<std::uint32_t>(GetHCtxTabletIndex(handle)), handle, *lpLogCtx);
    else
        result = VisitTablets(AllTabletIndices(), false, [&](std::int32_t systemId) {
                     return SetContext(static_cast<std::uint32_t>(systemId), PerTabletHCtx(systemId, handle),
                                       *lpLogCtx) != FALSE;
                 })
                     ? TRUE
                     : FALSE;
    // A refused Set leaves the caller with the layout it had; the entry exists, so this keeps
    // what the caller gave even without memory to spare.
    if (result)
        RememberPacketLayout(hCtx, lpLogCtx->lcPktData, lpLogCtx->lcPktMode);
    return result;
}
