// The single fields of a context template: its name, options, status, locks, message base,
// device, packet rate, packet items and masks, system mode.
#include "access/info_output.h"
#include "access/info_strings.h"
#include "access/service_values.h"
#include "context_record/context_template_handlers.h"
#include "context_record/template_values.h"
#include "diag/trace.h"
#include "include/wintab.h"

namespace {

// Becomes 0xFFFFFFFF when Device turns it into the unsigned number that the requests and the
// output take.
constexpr std::int32_t kAllDevices = -1;
// Flavour 0 is the system template; WTInfoCtxOptions treats every other value as a digitizing one.
constexpr int kSystemFlavour = 0;

std::uint32_t Device(std::int32_t device) { return static_cast<std::uint32_t>(device); }

// A template value of type T, zero-extended into the 32-bit field.
template <std::unsigned_integral T>
UINT TemplateField(std::int32_t device, LPVOID output, std::int32_t parameter, const char* failure)
{
    // A null output asks for the size only, and is answered before any request is made.
    if (output == nullptr)
        return kDwordSize;
    // T has to be the width the service uses for the parameter, not the 32-bit width of the
    // output.
    const std::optional<T> value = TempleteValue<T>(Device(device), parameter);
    if (!value) {
        TRACE_DEBUG("%s", failure);
        // Here 0 means that nothing was written, the reverse of the open context's field
        // functions, where 0 is success.
        return 0;
    }
    // T is unsigned, so a byte 0xFF is written as 0x000000FF.
    return PutDword(output, *value);
}

}  // namespace

UINT WTInfoCtxName(std::int32_t device, int, LPVOID lpOutput, int wide)
{
    const auto units = static_cast<UINT>(LCNAMELEN);
    // The text is fetched by the callback, which captures the device by reference and so must run
    // before this function returns. The caller's `wide` chooses the character form of the output.
    return ServiceStringItem(units, units, lpOutput, wide, [&](UINT size, char* text) {
        return GetTempleteData(Device(device), EParameterIDName, size, text);
    });
}

// The service keeps some CXO_ bits with the platform record and the rest as mapping options; the
// flavour alone decides CXO_SYSTEM.
UINT WTInfoCtxOptions(std::int32_t device, int flavour, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    const std::optional<ContextPlatformData> platform = TempletePlatformData(Device(device));
    if (!platform) {
        TRACE_DEBUG("WTInfoCtxOptions - GetTempleteData failed (EParameterIDPlatformData)\r\n");
        return 0;
    }
    // The platform record has been read by now, but nothing is written to the output until this
    // second read succeeds too.
    const std::optional<std::uint16_t> mapping = TempleteValue<std::uint16_t>(Device(device), EParameterIDMappingOptions);
    if (!mapping) {
        TRACE_DEBUG("WTInfoCtxOptions - GetTempleteData failed (EParameterIDMappingOptions)\r\n");
        return 0;
    }
    // With a platform word of 0x0006 and a mapping word of 0x0011 the union is 0x0017. Flavour 0
    // answers 0x0017, and any other flavour clears CXO_SYSTEM and answers 0x0016, whatever the
    // service stored for that bit.
    std::uint16_t options = platform->options | *mapping;
    if (flavour == kSystemFlavour)
        options |= CXO_SYSTEM;
    else
        options &= static_cast<std::uint16_t>(~CXO_SYSTEM);
    return PutDword(lpOutput, options);
}

// A template is never open, so it has no status of its own.
UINT WTInfoCtxStatus(std::int32_t, int, LPVOID lpOutput) { return DwordItem(lpOutput, 0); }

UINT WTInfoCtxLocks(std::int32_t device, int, LPVOID lpOutput)
{
    return TemplateField<std::uint16_t>(device, lpOutput, EParameterIDLocks, "WTInfoCtxLocks - GetTempleteData failed\r\n");
}

UINT WTInfoCtxMsgBase(std::int32_t device, int, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    const std::optional<ContextPlatformData> platform = TempletePlatformData(Device(device));
    if (!platform) {
        TRACE_DEBUG("WTInfoCtxMsgBase - GetTempleteData failed\r\n");
        return 0;
    }
    // The message base is part of the platform record rather than a parameter of its own, so
    // TemplateField cannot serve it.
    return PutDword(lpOutput, platform->messageBase);
}

// All tablets together are device −1 without asking; a tablet's is the system ID it reports.
UINT WTInfoCtxDevice(std::int32_t device, int, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    // Has to come before the request, since -1 names no single tablet that could report an ID.
    if (device == kAllDevices)
        return PutDword(lpOutput, Device(kAllDevices));
    // Asked of the tablet and not of its template. An open context takes its device from the
    // handle instead.
    const std::optional<std::uint16_t> systemId = TabletValue<std::uint16_t>(Device(device), EParameterIDTabletSystemID);
    if (!systemId) {
        TRACE_DEBUG("WTInfoCtxDevice - GetTabletData failed\r\n");
        return 0;
    }
    return PutDword(lpOutput, *systemId);
}

UINT WTInfoCtxPktRate(std::int32_t device, int, LPVOID lpOutput)
{
    // The rate is 16 bits at the service, while the packet items and masks below are read as 32
    // bits.
    return TemplateField<std::uint16_t>(device, lpOutput, EParameterIDPacketRate,
                                        "WTInfoCtxPktRate - GetTempleteData failed\r\n");
}

UINT WTInfoCtxPktData(std::int32_t device, int, LPVOID lpOutput)
{
    return TemplateField<std::uint32_t>(device, lpOutput, EParameterIDPacketData,
                                        "WTInfoCtxPktData - GetTempleteData failed\r\n");
}

UINT WTInfoCtxPktMode(std::int32_t device, int, LPVOID lpOutput)
{
    return TemplateField<std::uint32_t>(device, lpOutput, EParameterIDPacketMode,
                                        "WTInfoCtxPktMode - GetTempleteData failed\r\n");
}

UINT WTInfoCtxMoveMask(std::int32_t device, int, LPVOID lpOutput)
{
    return TemplateField<std::uint32_t>(device, lpOutput, EParameterIDMoveMask,
                                        "WTInfoCtxMoveMask - GetTempleteData failed\r\n");
}

UINT WTInfoCtxBtnDnMask(std::int32_t device, int, LPVOID lpOutput)
{
    // Mask 1 holds the buttons for down events and mask 2 those for up events, the same pairing as
    // for an open context.
    return TemplateField<std::uint32_t>(device, lpOutput, EParameterIDButtonMask1,
                                        "WTInfoCtxBtnDnMask - GetTempleteData failed\r\n");
}

UINT WTInfoCtxBtnUpMask(std::int32_t device, int, LPVOID lpOutput)
{
    return TemplateField<std::uint32_t>(device, lpOutput, EParameterIDButtonMask2,
                                        "WTInfoCtxBtnUpMask - GetTempleteData failed\r\n");
}

UINT WTInfoCtxSysMode(std::int32_t device, int, LPVOID lpOutput)
{
    // One byte at the service, widened to the 32-bit field, so the size answered is still that of
    // a DWORD.
    return TemplateField<std::uint8_t>(device, lpOutput, EParameterIDSystemMode,
                                       "WTInfoCtxSysMode - GetTempleteData failed\r\n");
}
