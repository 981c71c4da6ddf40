#include "ops/vendor_operations.h"

#include <cstdlib>
#include <cstring>

#include "access/answer_data.h"
#include "access/service_data.h"
#include "access/tablet_range.h"
#include "diag/trace.h"
#include "link/control_block.h"
#include "link/event_packet.h"
#include "link/request_path.h"
#include "link/version_text.h"

namespace {

// Strings (17 bytes and up) may come back shorter than the buffer; fixed-size values may not.
constexpr uint32_t kSmallestStringRequest = 17;
// Packets made by OrvEventEx carry flag word 1; what it tells the service is the service's.
constexpr uint32_t kPassThroughFlag = 1;

// A packet's chain holds nine keys; a caller's chain with a tenth cannot be sent as it is.
bool ChainFits(const OBJECT_KEY* chain)
{
    if (chain == nullptr)
        return true;
    // Identifier 0 ends a chain, and nothing past that entry is read. When all nine keys are in
    // use, the caller's array must still have a tenth entry, and that entry must be the
    // terminator.
    for (size_t i = 0; i < CEventPacket::kMaxKeys; ++i) {
        if (chain[i].Identifier == 0)
            return true;
    }
    return chain[CEventPacket::kMaxKeys].Identifier == 0;
}

// Sets a one-byte parameter of one object. False means that the request failed; the answer's
// length is not looked at.
bool SendByte(int32_t objectId, uint32_t objectValue, int32_t parameterId, uint8_t value)
{
    CEventPacket packet;
    packet.Command = ECommand::Set;
    packet.AddKey(objectId, objectValue, 0);
    packet.AddKey(parameterId, 0, 0);
    packet.SetData(1, &value);
    return SimpleTAAEventCall(packet) != qor::kStatusRequestFailed;
}

// Only traces: the caller still gets the answered length as it is. For a Get of 16 bytes an answer
// of 12 is traced; for a Get of 17 it is not, but 18 would be. Commands other than Get, Query and
// Set are not checked.
void CheckAnswerLength(UINT command, UINT requested, uint32_t answered)
{
    if (command == static_cast<UINT>(ECommand::Get) || command == static_cast<UINT>(ECommand::Query)) {
        if (requested < kSmallestStringRequest && answered != requested)
            TRACE_DEBUG("Get not correct size. req %d, got %d\r\n", static_cast<int>(requested),
                        static_cast<int>(answered));
        else if (requested >= kSmallestStringRequest && answered > requested)
            TRACE_DEBUG("Get String?? to long. req %d, got %d\r\n", static_cast<int>(requested),
                        static_cast<int>(answered));
    } else if (command == static_cast<UINT>(ECommand::Set) && answered != requested) {
        TRACE_DEBUG("Set not correct size. req %d, set %d\r\n", static_cast<int>(requested),
                    static_cast<int>(answered));
    }
}

// The version a kind of OrvelaVersion names: 2 the library's, 256 the interface constant's, 261
// the service's.
bool VersionOfKind(int kind, VersionRecord& version)
{
    switch (kind) {
    case 2: return GetSelfVersion(version) == qor::kStatusSuccess;
    case 256:
        version = qor::ParseVersionText(qor::kInterfaceVersionText);
        // A text that gives 0.0 counts as no version, whatever its revision.
        return !(version.major == 0 && version.minor == 0);
    case 261: return GetDriverVersion(version, false) == qor::kStatusSuccess;
    default: return false;
    }
}

}  // namespace

UINT _OrvEventEx(UINT command, const void* keyChain, UINT size, LPVOID buffer)
{
    const auto* chain = static_cast<const OBJECT_KEY*>(keyChain);
    if (!ChainFits(chain)) {
        TRACE_DEBUG("OrvEventEx - more than nine keys\r\n");
        return 65535;
    }
    // The packet lies over the caller's buffer, so the buffer must stay valid until the call is
    // over and may be overwritten by the answer.
    CEventPacket packet(size, buffer);
    packet.Initialise(static_cast<ECommand>(command), chain, size, buffer, kPassThroughFlag);
    if (ActualTAAEventCall(packet, false) != qor::kStatusSuccess) {
        TRACE_DEBUG("OrvEventEx - ActualTAAEventCall failed\r\n");
        return 65535;
    }
    // DataSize now holds the answer's length, so the requested length has to come from `size`.
    CheckAnswerLength(command, size, packet.DataSize);
    return packet.DataSize;
}

// Sends the caller's packet as it stands, so `packet` must point to one. The result is the
// request's status, not a length as in _OrvEventEx.
UINT _OrvEvent(CEventPacket* packet) { return ActualTAAEventCall(*packet, false); }

UINT _OrvEventPacket(LPVOID buffer, UINT size) { return RawTAAEventCall(buffer, size, false); }

BOOL _OrvelaTabletOnOff(UINT systemId, BOOL on)
{
    if (!SendByte(EObjectIDTablet, systemId, EParameterIDTabletStatus, on ? 1 : 0)) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDTabletStatus,Set)\r\n");
        return FALSE;
    }
    return TRUE;
}

// Sends the low 16 bits of `value`, low byte first, to one tablet after another: 0x00010203 goes
// out as 03 02. With no tablets nothing is sent and the answer is TRUE.
BOOL _OrvelaDoSpecialContextHandling(UINT value)
{
    const TabletRange tablets = AllTabletIndices();
    const auto handling = static_cast<uint16_t>(value);
    const uint8_t bytes[2] = {static_cast<uint8_t>(handling), static_cast<uint8_t>(handling >> 8)};
    for (uint32_t index = 0; index < tablets.count; ++index) {
        // A tablet gone since the count would be asked for as −1, which names the first tablet;
        // GetTabletSystemID has traced why.
        const int32_t systemId = GetTabletSystemID(index);
        if (systemId == -1)
            return FALSE;
        CEventPacket packet;
        packet.Command = ECommand::Set;
        packet.AddKey(EObjectIDTablet, static_cast<uint32_t>(systemId), 0);
        packet.AddKey(EObjectIDTabletMgr, 0, 0);
        packet.AddKey(EParameterIDContextHandling, 0, 0);
        packet.SetData(sizeof bytes, bytes);
        if (SimpleTAAEventCall(packet) == qor::kStatusRequestFailed) {
            TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDContextHandling,Set)\r\n");
            return FALSE;
        }
    }
    return TRUE;
}

// Bit 2 of `flags` goes to the first parameter and bit 1 to the second, each as 0 or 1; the other
// bits are ignored. Flags 4 sets the first and clears the second. The second request is not sent
// when the first fails.
BOOL _OrvelaDoSpecialMouseData(UINT flags)
{
    const bool sent = SendByte(EObjectIDTAA, 0, EParameterIDSetSendWintabToMouse, (flags >> 2) & 1) &&
                      SendByte(EObjectIDTAA, 0, EParameterIDMouseDataOption, (flags >> 1) & 1);
    if (!sent) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDSetSendWintabToMouse,Set)\r\n");
        return FALSE;
    }
    return TRUE;
}

BOOL _OrvelaGetOEMNumber(UINT systemId, DWORD* oemCode)
{
    if (!oemCode) {
        TRACE_DEBUG("OrvelaGetOEMNumber - 0 pOEMCode_O\r\n");
        return FALSE;
    }
    // One byte is asked for and widened to a DWORD; `*oemCode` keeps its old value when the
    // request fails.
    uint8_t code = 0;
    CEventPacket packet(sizeof code, &code);
    packet.Command = ECommand::Get;
    packet.AddKey(EObjectIDTablet, systemId, 0);
    packet.AddKey(EParameterIDFirmwareOEMCode, 0, 0);
    if (SimpleTAAEventCall(packet) == qor::kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDFirmwareOEMCode,Get)\r\n");
        return FALSE;
    }
    *oemCode = AnswerNumber<uint8_t>(packet);
    return TRUE;
}

// The size of `kind` says what is asked and its sign the form of the result: 2 writes an 8-byte
// record, −2 a packed 32-bit number. A null `out` only asks whether the version can be had, and
// 512 or −512 never writes to `out`.
BOOL _OrvelaVersion(int kind, LPVOID out)
{
    const int k = std::abs(kind);
    if (k == 512) {
        // The service's channel exists exactly while its mutex does.
        const char* name = qor::channel::ObjectName(qor::channel::NamedObject::Mutex);
        if (HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name)) {
            // An open handle would keep the mutex in being after the service had gone, and later
            // checks would still find it.
            CloseHandle(mutex);
            return TRUE;
        }
        TRACE_DEBUG("Could not open Mutex\r\n");
        return FALSE;
    }
    VersionRecord version;
    if (!VersionOfKind(k, version))
        return FALSE;
    if (!out)
        return TRUE;
    if (kind >= 0) {
        // `out` needs room for 8 bytes here: five version bytes and three zeros. Stage and build
        // are given in this form only.
        uint8_t record[8] = {version.major, version.minor, version.revision, version.stage, version.build, 0, 0, 0};
        std::memcpy(out, record, sizeof record);
    } else {
        // Version 3.1.7 becomes 0x00030107, and `out` needs room for 4 bytes.
        const uint32_t packed = (uint32_t{version.major} << 16) | (uint32_t{version.minor} << 8) | version.revision;
        std::memcpy(out, &packed, sizeof packed);
    }
    return TRUE;
}
