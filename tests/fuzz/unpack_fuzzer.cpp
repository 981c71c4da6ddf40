// The input is the whole shared area as the other process left it, answering a queue read.
//
// A refused image must leave the request as it was; an accepted one must pack again into an
// image that unpacks to the same packet.
#include <cstdint>
#include <cstring>
#include <vector>

#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/queue_attachment.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void WriteLe64(std::uint8_t* at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool SameKeys(const CEventPacket& a, const CEventPacket& b)
{
    for (std::size_t i = 0; i < CEventPacket::kKeySlots; ++i) {
        const OBJECT_KEY& x = a.Keys[i];
        const OBJECT_KEY& y = b.Keys[i];
        if (x.AddressingMode != y.AddressingMode || x.Identifier != y.Identifier)
            return false;
        const bool text = x.AddressingMode == qor::kAddressByText;
        if (text ? std::strcmp(x.Text(), y.Text()) != 0 : x.Value != y.Value)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qor::SetDebugTraceOn(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    const auto areaSize = static_cast<std::uint32_t>(size);

    // The request as the queue operations send it: a QueueRequest naming the application's buffer.
    std::uint8_t application[64] = {};
    std::uint8_t record[40] = {40};
    WriteLe64(record + 24, reinterpret_cast<std::uintptr_t>(application));
    CEventPacket packet(sizeof record, record);
    packet.AddKey(EObjectIDTAA, 0, 0).AddKey(EObjectIDActiveContext, 0x10001, 1).AddKey(EParameterIDQueue, 0, 0);
    packet.Command = ECommand::Get;
    packet.SetData(sizeof record, record);
    const QueueDestination destination = QueueDestinationOf(packet, sizeof application);
    std::uint8_t sent[sizeof record];
    std::memcpy(sent, record, sizeof record);

    if (packet.Unpack(data, areaSize, &destination) != 0) {
        const std::uint8_t untouched[sizeof application] = {};
        Check(packet.Command == ECommand::Get && packet.Keys[2].Identifier == EParameterIDQueue &&
              packet.Keys[3].Identifier == 0 && packet.Buffer == record && packet.DataSize == 40 &&
              std::memcmp(record, sent, sizeof record) == 0 &&
              std::memcmp(application, untouched, sizeof application) == 0);
        return 0;
    }

    VersionRecord version = packet.UnPackData(VersionRecord{});
    SettingsMapReference reference = packet.UnPackData(SettingsMapReference{});
    std::uint8_t copy[16];
    std::uint32_t copySize = sizeof copy;
    packet.UnPackData(&copySize, copy);
    (void)version;
    (void)reference;

    // Without the attach routine: the answered record's address is the other process's.
    std::vector<std::uint8_t> again(148 + 16 * 12 + 10 * size + 64);
    Check(packet.Pack(again.data(), static_cast<std::uint32_t>(again.size()), nullptr));
    CEventPacket second;
    Check(second.Unpack(again.data(), static_cast<std::uint32_t>(again.size())) == 0);
    Check(SameKeys(packet, second));
    Check(second.Command == packet.Command && second.Status == packet.Status &&
          second.FlagWord == packet.FlagWord && second.SpareWord == packet.SpareWord);
    Check(second.DataSize == packet.DataSize &&
          (packet.DataSize == 0 || std::memcmp(second.Buffer, packet.Buffer, packet.DataSize) == 0));
    return 0;
}
