#include "access/service_data.h"

#include <initializer_list>

#include "access/answer_data.h"
#include "access/cursor_numbers.h"
#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/request_path.h"

using qor::kAddressByHandle;
using qor::kAddressByPosition;
using qor::kAddressBySlot;
using qor::kStatusRequestFailed;

namespace {

constexpr std::int32_t kTabletIndexLimit = 32;

void AddKeys(CEventPacket& packet, std::initializer_list<ChainKey> keys)
{
    for (const ChainKey& key : keys)
        packet.AddKey(key.identifier, key.value, key.mode);
}

// A sized getter, with `function` naming it in its trace lines.
std::uint32_t SizedGet(const char* function, std::initializer_list<ChainKey> objects, std::int32_t parameter,
                       std::uint32_t size, void* buffer)
{
    if (buffer == nullptr)
        return size;
    CEventPacket packet(size, buffer);
    AddKeys(packet, objects);
    packet.AddKey(parameter, 0, 0);
    packet.Command = ECommand::Get;
    const std::uint32_t length = SimpleTAAEventCall(packet);
    if (length == kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (%i,Get)%s\r\n", static_cast<int>(parameter), function);
        return 0;
    }
    if (length != size && length != 0)
        TRACE_DEBUG("%s - Data request size mismatch: param %i, expect %i, got %i\r\n", function,
                    static_cast<int>(parameter), static_cast<int>(size), static_cast<int>(length));
    else if (length != size)
        TRACE_DEBUG("%s - Param %i returned no value\r\n", function, static_cast<int>(parameter));
    return length;
}

ChainKey Tablet(std::uint32_t systemId) { return {EObjectIDTablet, systemId}; }
constexpr ChainKey kTabletMgr{EObjectIDTabletMgr};
constexpr ChainKey kRoot{EObjectIDTAA};

}  // namespace

std::uint32_t GetTAAData(std::int32_t parameter, std::uint32_t size, void* buffer)
{
    return SizedGet("GetTAAData", {kRoot}, parameter, size, buffer);
}

std::uint32_t GetTabletData(std::uint32_t systemId, std::int32_t parameter, std::uint32_t size, void* buffer)
{
    return SizedGet("GetTabletData", {Tablet(systemId)}, parameter, size, buffer);
}

std::uint32_t GetTabletMgrData(std::uint32_t systemId, std::int32_t parameter, std::uint32_t size, void* buffer)
{
    return SizedGet("GetTabletMgrData", {Tablet(systemId), kTabletMgr}, parameter, size, buffer);
}

std::uint32_t GetTempleteData(std::uint32_t systemId, std::int32_t parameter, std::uint32_t size, void* buffer)
{
    return SizedGet("GetTempleteData", {Tablet(systemId), {EObjectIDTemplate}}, parameter, size, buffer);
}

std::uint32_t GetCtxData(std::uint32_t systemId, std::uint32_t contextIndex, std::int32_t parameter,
                         std::uint32_t size, void* buffer)
{
    return SizedGet("GetCtxData", {Tablet(systemId), kTabletMgr, {EObjectIDContext, contextIndex}}, parameter,
                    size, buffer);
}

std::uint32_t GetCursorData(std::int32_t cursor, std::int32_t parameter, std::uint32_t size, void* buffer)
{
    const CursorSlot split = SplitCursorIndex(cursor);
    return SizedGet("GetCursorData",
                    {Tablet(static_cast<std::uint32_t>(split.tablet)),
                     {EObjectIDTransducer, static_cast<std::uint32_t>(split.slot), kAddressBySlot}},
                    parameter, size, buffer);
}

std::uint32_t GetControlData(std::uint16_t systemId, std::uint16_t slot, std::uint16_t control,
                             std::int32_t parameter, std::uint32_t size, void* buffer)
{
    return SizedGet("GetControlData",
                    {Tablet(systemId), {EObjectIDTransducer, slot, kAddressBySlot}, {EObjectIDControl, control}},
                    parameter, size, buffer);
}

std::uint32_t ProcessCtxIDData(ECommand command, std::uint32_t systemId, std::uint32_t contextHandle,
                               std::int32_t parameter, std::uint32_t size, void* buffer, std::uint32_t keyValue)
{
    if (buffer == nullptr)
        return size;
    CEventPacket packet(size, buffer);
    AddKeys(packet, {Tablet(systemId), kTabletMgr, {EObjectIDContext, contextHandle, kAddressByHandle}});
    packet.AddKey(parameter, keyValue, 0);
    packet.Command = command;
    packet.SetData(size, buffer);
    const std::uint32_t length = SimpleTAAEventCall(packet);
    if (length == kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (%i,%i)ProcessCtxIDData\r\n", static_cast<int>(parameter),
                    static_cast<int>(command));
        return 65535;
    }
    if (length != size && length != 0)
        TRACE_DEBUG("ProcessCtxIDData - Data request size mismatch: param %i, expect %i, got %i\r\n",
                    static_cast<int>(parameter), static_cast<int>(size), static_cast<int>(length));
    else if (length != size)
        TRACE_DEBUG("ProcessCtxIDData - Param %i returned no value\r\n", static_cast<int>(parameter));
    return length;
}

std::optional<std::uint16_t> GetAnswerWord(std::span<const ChainKey> objects, const ChainKey& parameter)
{
    std::uint8_t local[2] = {};
    CEventPacket packet(sizeof local, local);
    for (const ChainKey& key : objects)
        packet.AddKey(key.identifier, key.value, key.mode);
    packet.AddKey(parameter.identifier, parameter.value, parameter.mode);
    packet.Command = ECommand::Get;
    if (SimpleTAAEventCall(packet) == kStatusRequestFailed)
        return std::nullopt;
    return AnswerNumber<std::uint16_t>(packet);
}

std::uint16_t GetNumCtx(std::uint32_t systemId)
{
    std::uint8_t count[2] = {};
    CEventPacket packet(sizeof count, count);
    AddKeys(packet, {Tablet(systemId), kTabletMgr, {EParameterIDCount, EObjectIDContext}});
    packet.Command = ECommand::Get;
    const std::uint32_t length = SimpleTAAEventCall(packet);
    if (length == kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDCount-EObjectIDContext,Get)\r\n");
        return 65535;
    }
    if (length != sizeof count)
        TRACE_DEBUG("GetNumCtx - Data request size mismatch: expect %i, got %i\r\n", 2, static_cast<int>(length));
    return AnswerNumber<std::uint16_t>(packet);
}

std::int32_t GetTabletSystemID(std::uint32_t index)
{
    std::uint8_t id[2] = {};
    CEventPacket packet(sizeof id, id);
    AddKeys(packet, {{EObjectIDTablet, index, kAddressByPosition}, {EParameterIDTabletSystemID}});
    packet.Command = ECommand::Get;
    const std::uint32_t length = SimpleTAAEventCall(packet);
    if (length == kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDTabletSystemID,Get)\r\n");
        return -1;
    }
    if (length != sizeof id && length != 0)
        TRACE_DEBUG("GetTabletData - Data request size mismatch: param 275, expect %i, got %i\r\n", 2,
                    static_cast<int>(length));
    else if (length != sizeof id)
        TRACE_DEBUG("GetTabletData - Param 275 returned no value\r\n");
    return AnswerNumber<std::uint16_t>(packet);
}

std::int32_t GetTabletIndexFromSystemID(std::int32_t systemId)
{
    for (std::int32_t index = 0; index < kTabletIndexLimit; ++index) {
        const std::int32_t found = GetTabletSystemID(static_cast<std::uint32_t>(index));
        if (found == systemId)
            return index;
        if (found == -1)
            return systemId == -1 ? index : -1;
    }
    return -1;
}

bool GetNumButtons(std::int32_t cursor, std::uint16_t& count)
{
    const CursorSlot split = SplitCursorIndex(cursor);
    std::uint8_t buttons = 0;
    CEventPacket packet(sizeof buttons, &buttons);
    AddKeys(packet, {Tablet(static_cast<std::uint32_t>(split.tablet)),
                     {EObjectIDTransducer, static_cast<std::uint32_t>(split.slot), kAddressBySlot},
                     {EParameterIDButtons}});
    packet.Command = ECommand::Get;
    if (SimpleTAAEventCall(packet) == kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDButtons,Get)\r\n");
        return false;
    }
    count = AnswerNumber<std::uint8_t>(packet);
    return true;
}

bool GetButtonName(std::uint16_t systemId, std::uint16_t slot, std::uint16_t control, char (&name)[256])
{
    CEventPacket packet(sizeof name - 1, name);
    AddKeys(packet, {Tablet(systemId), {EObjectIDTransducer, slot, kAddressBySlot}, {EObjectIDControl, control},
                     {EParameterIDName}});
    packet.Command = ECommand::Get;
    if (SimpleTAAEventCall(packet) == kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDName,Get)\r\n");
        return false;
    }
    return true;
}

bool GetMgrPlatformData(std::uint32_t manager, std::uint8_t (&record)[16])
{
    CEventPacket packet(sizeof record, record);
    AddKeys(packet, {kRoot, {EObjectIDTAAIFManager, manager}, {EParameterIDPlatformData}});
    packet.Command = ECommand::Get;
    if (SimpleTAAEventCall(packet) == kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDPlatformData,Get)\r\n");
        return false;
    }
    return true;
}
