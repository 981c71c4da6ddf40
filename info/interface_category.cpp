// WTI_INTERFACE: what the library and the service support as a whole.
#include <iterator>

#include "access/cursor_numbers.h"
#include "access/device_counts.h"
#include "access/info_output.h"
#include "access/info_strings.h"
#include "access/service_data.h"
#include "access/service_values.h"
#include "diag/trace.h"
#include "info/category_walk.h"
#include "info/info_categories.h"
#include "info/info_handlers.h"

namespace {

// Handed twice to ServiceStringItem, as both of its size arguments.
constexpr UINT kNameUnits = 255;
// The ANSI record, 172 bytes, whichever character width the caller uses; the wide record would be
// 212.
constexpr UINT kSaveSize = sizeof(LOGCONTEXTA);  // what WTSave stores
// Kept by hand equal to the rows of kExtensions in info/extension_category.cpp. No assert ties the
// two, so a row added there means raising this count as well.
constexpr UINT kExtensions = 5;

constexpr ChainKey kRoot{EObjectIDTAA};

// A 16-bit count, zero-extended into the 32-bit output; the answer's length is not compared.
UINT CountItem(LPVOID output, std::span<const ChainKey> objects, const ChainKey& parameter, const char* failure)
{
    // The size is fixed, so a size query is answered without asking the service.
    if (output == nullptr)
        return kDwordSize;
    // An empty optional means a failed read, which is different from a count of 0: a real 0 is
    // written and answers its size, while a failure answers 0 bytes and leaves the output alone.
    const std::optional<std::uint16_t> count = GetAnswerWord(objects, parameter);
    if (!count) {
        TRACE_DEBUG("%s", failure);
        return 0;
    }
    return PutDword(output, *count);
}

// A 16-bit version, read into a local of exactly its size.
UINT VersionItem(LPVOID output, std::int32_t parameter)
{
    // Unlike CountItem, a size query goes to the service: the null buffer is passed on and its
    // answer is returned as the size.
    if (output == nullptr)
        return GetTAAData(parameter, sizeof(std::uint16_t), nullptr);
    const std::optional<std::uint16_t> version = TAAValue<std::uint16_t>(parameter);
    // Two bytes are written here, not a DWORD, so the caller's buffer may be a plain 16-bit
    // variable, as in LargestRecordSize in info/wtinfo_dispatch.cpp.
    return version ? PutValue(output, *version) : 0;
}

}  // namespace

UINT WTInfoIfcWintabID(LPVOID lpOutput, int wide)
{
    // The lambda supplies only char text; the caller's choice of width goes to ServiceStringItem
    // and does not reach the service request.
    return ServiceStringItem(kNameUnits, kNameUnits, lpOutput, wide,
                             [](UINT size, char* text) { return GetTAAData(EParameterIDName, size, text); });
}

UINT WTInfoIfcSpecVersion(LPVOID lpOutput) { return VersionItem(lpOutput, EParameterIDSpecVersion); }

UINT WTInfoIfcImplVersion(LPVOID lpOutput) { return VersionItem(lpOutput, EParameterIDImplVersion); }

UINT WTInfoIfcNDevices(LPVOID lpOutput, int countMode)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    // A failed count answers 0 bytes here, whereas WTInfoIfcNCursors turns one into a written 0.
    const std::optional<std::uint32_t> count = AskDeviceCount(countMode);
    return count ? PutDword(lpOutput, *count) : 0;
}

// Six cursor numbers per tablet; a count that cannot be read is reported as no cursors.
UINT WTInfoIfcNCursors(LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    // Two tablets give 6 * 2 = 12. The item still answers its full size when the count is 0.
    return PutDword(lpOutput, kCursorsPerTablet * GetNumTablets(0));
}

UINT WTInfoIfcNContexts(LPVOID lpOutput)
{
    // The tablet key carries 0, which the service takes for its first tablet.
    const ChainKey manager[] = {{EObjectIDTablet}, {EObjectIDTabletMgr}};
    // The parameter key carries the object kind as its second value, so the tablet manager is
    // asked for its limit on contexts, not for the number now open.
    return CountItem(lpOutput, manager, {EParameterIDMaxItems, EObjectIDContext},
                     "SimpleTAAEventCall failed (EParameterIDMaxItems-EObjectIDContext,Get)\r\n");
}

UINT WTInfoIfcCtxOptions(LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    const std::optional<std::uint16_t> options = TAAValue<std::uint16_t>(EParameterIDCapabilities);
    if (!options) {
        TRACE_DEBUG("WTInfoIfcCtxOptions - GetTAAData failed\r\n");
        return 0;
    }
    // The 16-bit answer is zero-extended, so the upper half of the DWORD is clear: 0x8001 is
    // written as 0x00008001.
    return PutDword(lpOutput, *options);
}

UINT WTInfoIfcCtxSaveSize(LPVOID lpOutput) { return DwordItem(lpOutput, kSaveSize); }

UINT WTInfoIfcNExtensions(LPVOID lpOutput) { return DwordItem(lpOutput, kExtensions); }

UINT WTInfoIfcNManagers(LPVOID lpOutput)
{
    const ChainKey root[] = {kRoot};
    // Asks for the maximum; WTInfoStaManagers sends the same root and user keys with
    // EParameterIDCount for the current number.
    return CountItem(lpOutput, root, {EParameterIDUser, EParameterIDMaxItems},
                     "SimpleTAAEventCall failed (EParameterIDUser-EParameterIDMaxItems,Get)\r\n");
}

namespace {

using InterfaceItem = UINT (*)(LPVOID output, int wide);

// Entry n - 1 answers index n, so the order must follow the IFC_ constants. Only the name depends
// on the character width; the lambdas drop that argument for the rest.
constexpr InterfaceItem kInterfaceItems[] = {
    WTInfoIfcWintabID,
    [](LPVOID output, int) { return WTInfoIfcSpecVersion(output); },
    [](LPVOID output, int) { return WTInfoIfcImplVersion(output); },
    [](LPVOID output, int) { return WTInfoIfcNDevices(output, 1); },
    [](LPVOID output, int) { return WTInfoIfcNCursors(output); },
    [](LPVOID output, int) { return WTInfoIfcNContexts(output); },
    [](LPVOID output, int) { return WTInfoIfcCtxOptions(output); },
    [](LPVOID output, int) { return WTInfoIfcCtxSaveSize(output); },
    [](LPVOID output, int) { return WTInfoIfcNExtensions(output); },
    [](LPVOID output, int) { return WTInfoIfcNManagers(output); },
};
// Catches a missing or extra entry, but not two entries that have changed places.
static_assert(std::size(kInterfaceItems) == IFC_NMANAGERS);

}  // namespace

UINT WTInfoIfcCategory(UINT nIndex, LPVOID lpOutput, int wide)
{
    // Indexes start at 1, hence the subtraction. The lambda relies on WalkCategory to keep 0 and
    // anything above IFC_NMANAGERS away from the table.
    return WalkCategory(IFC_NMANAGERS, nIndex, lpOutput,
                        [&](UINT index, LPVOID output) { return kInterfaceItems[index - 1](output, wide); });
}
