// WTI_EXTENSIONS: the five Wintab extensions the system offers. Their names are the library's
// string resources; tags, masks, sizes and axes are fixed here. Only the cursor mask's default
// data, per tablet and per device, is asked of the service.
#include <array>
#include <cstring>
#include <iterator>

#include "access/device_counts.h"
#include "access/handles.h"
#include "access/info_output.h"
#include "access/info_strings.h"
#include "access/service_data.h"
#include "diag/trace.h"
#include "include/wintab.h"
#include "info/category_walk.h"
#include "info/info_categories.h"

namespace {

constexpr UINT kNameUnits = 255;
constexpr UINT kFirstNameResource = 2;  // extension n is named by string 2 + n
constexpr UINT kSizesSize = 8;
constexpr UINT kCursorMaskSize = 16;    // a bit per cursor number
constexpr std::int32_t kCursorMask = 0;
constexpr UINT kLastIndex = 210;
constexpr UINT kLastCursorIndex = 108;

struct Extension {
    std::uint32_t tag;
    std::uint32_t mask;  // 0: none
    std::uint32_t absoluteSize, relativeSize;
    bool hasAxis;
    AXIS axis;
};

constexpr FIX32 kUnity = 0x10000;
constexpr Extension kExtensions[] = {
    {3, 0, 0, 0, true, {0, 63, TU_NONE, kUnity}},                // cursor mask
    {5, 0, 0, 0, false, {}},                                     // sidepads, deprecated
    {6, 0x40000000, 8, 8, true, {0, 13, TU_NONE, kUnity}},       // glidebars
    {7, 0x20000000, 8, 8, true, {0, 72, TU_CIRCLE, 72 * kUnity}},  // dialwheels: 72 steps a turn
    {8, 0x80000000, 8, 8, true, {0, 16383, TU_NONE, kUnity}},    // sidepads
};

const Extension* Find(std::int32_t extension)
{
    return extension >= 0 && extension < static_cast<std::int32_t>(std::size(kExtensions)) ? &kExtensions[extension]
                                                                                            : nullptr;
}

HMODULE ThisLibrary()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisLibrary), &module);
    return module;
}

// The cursor mask of context 0 of a tablet, into `data`; true only for a whole answer.
bool ReadCursorMask(std::uint32_t systemId, std::uint8_t (&data)[kCursorMaskSize])
{
    const auto tablet = static_cast<std::int32_t>(systemId);
    return ProcessCtxIDData(ECommand::Query, systemId, MakeHCtx(tablet, 0), EParameterIDExtensionData,
                            kCursorMaskSize, data, 0) == kCursorMaskSize;
}

}  // namespace

UINT WTInfoExtName(std::int32_t extension, LPVOID lpOutput, int wide)
{
    return ServiceStringItem(kNameUnits, kNameUnits, lpOutput, wide, [&](UINT size, char* text) -> UINT {
        if (Find(extension) == nullptr) {
            TRACE_DEBUG("WTInfoExtName - Unknown extension\r\n");
            return 0;
        }
        const int copied = LoadStringA(ThisLibrary(), kFirstNameResource + static_cast<UINT>(extension), text,
                                       static_cast<int>(size + 1));
        return copied > 0 ? static_cast<UINT>(copied) : 0;
    });
}

UINT WTInfoExtTag(std::int32_t extension, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    const Extension* found = Find(extension);
    if (found == nullptr) {
        TRACE_DEBUG("WTInfoExtTag - Unknown extension\r\n");
        return 0;
    }
    return PutDword(lpOutput, found->tag);
}

UINT WTInfoExtMask(std::int32_t extension, LPVOID lpOutput)
{
    const Extension* found = Find(extension);
    if (found == nullptr || found->mask == 0) {
        TRACE_DEBUG("WTInfoExtMask - Unknown extension\r\n");
        return 0;
    }
    return DwordItem(lpOutput, found->mask);
}

UINT WTInfoExtSize(std::int32_t extension, LPVOID lpOutput)
{
    const Extension* found = Find(extension);
    if (found == nullptr) {
        TRACE_DEBUG("WTInfoExtTag - Unknown extension\r\n");
        return 0;
    }
    if (lpOutput != nullptr) {
        PutDword(lpOutput, found->absoluteSize);
        PutDword(static_cast<BYTE*>(lpOutput) + kDwordSize, found->relativeSize);
    }
    return kSizesSize;
}

UINT WTInfoExtAxes(std::int32_t extension, LPVOID lpOutput)
{
    const Extension* found = Find(extension);
    if (found == nullptr) {
        TRACE_DEBUG("WTInfoExtAxes - Unknown extension\r\n");
        return 0;
    }
    if (!found->hasAxis)
        return 0;
    return lpOutput != nullptr ? PutAxis(lpOutput, found->axis) : kAxisSize;
}

// The OR of every tablet's cursor mask; a tablet that does not answer adds nothing.
UINT WTInfoExtDefault(std::int32_t extension, LPVOID lpOutput)
{
    if (extension != kCursorMask) {
        if (Find(extension) == nullptr)
            TRACE_DEBUG("WTInfoExtDefault - Unknown extension\r\n");
        return 0;
    }
    if (lpOutput == nullptr)
        return kCursorMaskSize;
    auto* mask = static_cast<std::uint8_t*>(lpOutput);
    std::memset(mask, 0, kCursorMaskSize);
    const std::uint32_t tablets = GetNumTablets(0);
    for (std::uint32_t index = 0; index < tablets; ++index) {
        // The loop counts positions; the service names tablets and their contexts by system ID.
        const std::int32_t systemId = GetTabletSystemID(index);
        std::uint8_t data[kCursorMaskSize] = {};
        if (systemId == -1 || !ReadCursorMask(static_cast<std::uint32_t>(systemId), data))
            continue;
        for (UINT i = 0; i < kCursorMaskSize; ++i)
            mask[i] |= data[i];
    }
    return kCursorMaskSize;
}

namespace {

// Both default contexts take every cursor.
UINT DefaultContextMask(std::int32_t extension, LPVOID output, const char* failure)
{
    if (extension != kCursorMask) {
        TRACE_DEBUG("%s", failure);
        return 0;
    }
    if (output != nullptr)
        std::memset(output, 0xFF, kCursorMaskSize);
    return kCursorMaskSize;
}

}  // namespace

UINT WTInfoExtDefContext(std::int32_t extension, LPVOID lpOutput)
{
    return DefaultContextMask(extension, lpOutput, "WTInfoExtDefContext - Not EXTENSION_CURSOR_MASK_INDEX\r\n");
}

UINT WTInfoExtDefSysCtx(std::int32_t extension, LPVOID lpOutput)
{
    return DefaultContextMask(extension, lpOutput, "WTInfoExtDefSysCtx - Not EXTENSION_CURSOR_MASK_INDEX\r\n");
}

UINT WTInfoExtCursors(std::int32_t, std::int32_t, LPVOID)
{
    TRACE_DEBUG("WTInfoExtCursors - Not applicable\r\n");
    return 0;
}

// Device k's cursor mask: the data of context 0 on tablet k, device −1 passed on as it is. The
// answer reaches the output only when it is whole.
UINT WTInfoExtDevices(std::int32_t extension, std::int32_t device, LPVOID lpOutput)
{
    if (extension != kCursorMask) {
        if (Find(extension) == nullptr)
            TRACE_DEBUG("WTInfoExtDevices - Unknown extension\r\n");
        return 0;
    }
    if (lpOutput == nullptr)
        return kCursorMaskSize;
    // The request carries what the output holds, as the context's extension data always goes.
    std::uint8_t data[kCursorMaskSize];
    std::memcpy(data, lpOutput, kCursorMaskSize);
    if (!ReadCursorMask(static_cast<std::uint32_t>(device), data)) {
        TRACE_DEBUG("_WTExtGet - ProcessCtxData failed\r\n");
        return 0;
    }
    std::memcpy(lpOutput, data, kCursorMaskSize);
    return kCursorMaskSize;
}

namespace {

using ExtensionField = UINT (*)(std::int32_t extension, LPVOID output, int wide);

constexpr ExtensionField kExtensionItems[] = {
    WTInfoExtName,
    [](std::int32_t extension, LPVOID output, int) { return WTInfoExtTag(extension, output); },
    [](std::int32_t extension, LPVOID output, int) { return WTInfoExtMask(extension, output); },
    [](std::int32_t extension, LPVOID output, int) { return WTInfoExtSize(extension, output); },
    [](std::int32_t extension, LPVOID output, int) { return WTInfoExtAxes(extension, output); },
    [](std::int32_t extension, LPVOID output, int) { return WTInfoExtDefault(extension, output); },
    [](std::int32_t extension, LPVOID output, int) { return WTInfoExtDefContext(extension, output); },
    [](std::int32_t extension, LPVOID output, int) { return WTInfoExtDefSysCtx(extension, output); },
};
static_assert(std::size(kExtensionItems) == EXT_DEFSYSCTX);

UINT ExtensionItem(std::int32_t extension, UINT index, LPVOID output, int wide)
{
    if (index <= EXT_DEFSYSCTX)
        return kExtensionItems[index - 1](extension, output, wide);
    // 109 lies between the standard's two ranges and reaches the devices as device −1.
    if (index <= kLastCursorIndex)
        return WTInfoExtCursors(extension, static_cast<std::int32_t>(index - EXT_CURSORS), output);
    if (index < kLastIndex)
        return WTInfoExtDevices(extension, static_cast<std::int32_t>(index) - static_cast<std::int32_t>(EXT_DEVICES),
                                output);
    return 0;
}

}  // namespace

UINT WTInfoExtCategory(std::int32_t extension, UINT nIndex, LPVOID lpOutput, int wide)
{
    return WalkCategory(kLastIndex, nIndex, lpOutput,
                        [&](UINT index, LPVOID output) { return ExtensionItem(extension, index, output, wide); });
}
