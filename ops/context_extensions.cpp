// The context extensions: the cursor mask (tag 3) and the control properties (tags 6 to 8), read
// and written on a context's copy through the caller's buffer.
#include <cstdint>
#include <optional>
#include <span>

#include "access/handles.h"
#include "access/service_data.h"
#include "access/tablet_range.h"
#include "diag/trace.h"
#include "link/image_bytes.h"
#include "ops/operations.h"

namespace {

constexpr UINT kCursorMaskTag = 3;
constexpr UINT kSilentTag = 5;  // answered 0 without a word
constexpr UINT kFirstPropertyTag = 6;
constexpr UINT kLastPropertyTag = 8;
constexpr std::uint32_t kCursorMaskSize = 16;
constexpr std::uint32_t kPropertyHeader = 15;  // the record's bytes before its data part
constexpr std::size_t kPropertySystemIdOffset = 1;
constexpr std::size_t kPropertyLengthOffset = 8;
constexpr BOOL kExtensionDone = 16;

bool IsPropertyTag(UINT tag) { return tag >= kFirstPropertyTag && tag <= kLastPropertyTag; }

struct Copy {
    std::uint32_t systemId;
    std::uint32_t handle;
};

// The copy an extension of one tablet goes to: the handle's own, or on an all-tablets handle the
// copy on `allTabletsId`.
Copy CopyFor(std::uint32_t handle, std::int32_t allTabletsId)
{
    if (!SpansAllTablets(handle))
        return {static_cast<std::uint32_t>(GetHCtxTabletIndex(handle)), handle};
    return {static_cast<std::uint32_t>(allTabletsId), PerTabletHCtx(allTabletsId, handle)};
}

// A property record's system ID and its whole size; nothing when its length would wrap the size.
struct Property {
    std::uint8_t systemId;
    std::uint32_t size;
};

std::optional<Property> PropertyOf(const void* data)
{
    const std::span<const std::uint8_t> header(static_cast<const std::uint8_t*>(data), kPropertyHeader);
    const std::uint32_t length = qor::ReadLe<std::uint32_t>(header, kPropertyLengthOffset).value_or(0);
    if (length > UINT32_MAX - kPropertyHeader)
        return std::nullopt;
    return Property{header[kPropertySystemIdOffset], length + kPropertyHeader};
}

// One request over the caller's buffer: true when it succeeded, and for a Get when the answer
// fits the buffer.
bool Exchange(ECommand command, const Copy& copy, std::int32_t parameter, std::uint32_t size, void* data,
              std::uint32_t keyValue)
{
    const std::uint32_t answered = ProcessCtxIDData(command, copy.systemId, copy.handle, parameter, size, data, keyValue);
    return answered != 65535 && (command != ECommand::Get || answered <= size);
}

bool Unhandled(UINT tag, const char* line)
{
    if (tag != kSilentTag)
        TRACE_DEBUG("%s", line);
    return false;
}

}  // namespace

BOOL _WTExtGet(HCTX hCtx, UINT wExt, LPVOID lpData)
{
    IsValidHCtx(hCtx);
    const std::uint32_t handle = HCtxValue(hCtx);
    if (handle == 0) {
        TRACE_DEBUG("_WTExtGet - NULL hCtx_I\r\n");
        return 0;
    }
    if (wExt != kCursorMaskTag && !IsPropertyTag(wExt))
        return Unhandled(wExt, "_WTExtGet - Unhandled extension\r\n");
    if (lpData == nullptr)
        return kExtensionDone;
    bool done = false;
    if (wExt == kCursorMaskTag) {
        const Copy copy = CopyFor(handle, SpansAllTablets(handle) ? GetTabletSystemID(0) : 0);
        done = Exchange(ECommand::Get, copy, EParameterIDExtensionData, kCursorMaskSize, lpData, 0);
    } else if (const std::optional<Property> property = PropertyOf(lpData)) {
        done = Exchange(ECommand::Get, CopyFor(handle, property->systemId), EParameterIDExtensionProperty,
                        property->size, lpData, wExt);
    } else {
        TRACE_DEBUG("_WTExtGet - Bad property length\r\n");
        return 0;
    }
    if (!done) {
        TRACE_DEBUG("_WTExtGet - ProcessCtxData failed\r\n");
        return 0;
    }
    return kExtensionDone;
}

BOOL _WTExtSet(HCTX hCtx, UINT wExt, LPVOID lpData)
{
    IsValidHCtx(hCtx);
    const std::uint32_t handle = HCtxValue(hCtx);
    if (handle == 0) {
        TRACE_DEBUG("_WTExtSet - NULL hCtx_I\r\n");
        return 0;
    }
    if (lpData == nullptr) {
        TRACE_DEBUG("_WTExtSet - NULL lpData_I\r\n");
        return 0;
    }
    if (wExt == kCursorMaskTag) {
        const auto setMask = [&](const Copy& copy) {
            if (Exchange(ECommand::Set, copy, EParameterIDExtensionData, kCursorMaskSize, lpData, 0))
                return true;
            TRACE_DEBUG("_WTExtSet - ProcessCtxData failed\r\n");
            return false;
        };
        // The mask goes to every copy; one that takes it is enough.
        bool anyDone = false;
        if (!SpansAllTablets(handle))
            anyDone = setMask(CopyFor(handle, 0));
        else
            VisitTablets(AllTabletIndices(), false, [&](std::int32_t systemId) {
                anyDone = setMask(CopyFor(handle, systemId)) || anyDone;
                return true;
            });
        return anyDone ? kExtensionDone : 0;
    }
    if (!IsPropertyTag(wExt))
        return Unhandled(wExt, "_WTExtSet - Unhandled extension\r\n");
    const std::optional<Property> property = PropertyOf(lpData);
    if (!property) {
        TRACE_DEBUG("_WTExtSet - Bad property length\r\n");
        return 0;
    }
    if (!Exchange(ECommand::Set, CopyFor(handle, property->systemId), EParameterIDExtensionProperty, property->size,
                  lpData, wExt)) {
        TRACE_DEBUG("_WTExtSet - ProcessCtxData failed\r\n");
        return 0;
    }
    return kExtensionDone;
}
