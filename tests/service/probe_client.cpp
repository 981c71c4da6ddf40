// A client in a process of its own for the service tests: connects, reports the block's process
// id and the service's version, answers "version" lines the same way, and closes its channel at
// the end of its input; "vanish" ends the process on the spot, channel open; "open" makes a
// context on tablet 1 and a manager, and answers "made" with the two statuses.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "link/event_packet.h"
#include "tests/service/raw_client.h"

namespace {

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string Version(qor::test::RawClient& client)
{
    CEventPacket packet;
    packet.AddKey(EObjectIDSystem, 0, 0).AddKey(EParameterIDDriverVersion, 0, 0);
    packet.Command = ECommand::Get;
    if (client.Exchange(packet) != qor::test::Outcome::Answered)
        return "none";
    const VersionRecord version = packet.UnPackData(VersionRecord{});
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.revision);
}

std::uint16_t Create(qor::test::RawClient& client, std::int32_t object, std::int32_t parameter, std::uint32_t size)
{
    CEventPacket packet;
    if (object != 0)
        packet.AddKey(EObjectIDTablet, 0, 0).AddKey(object, 0, 0);
    else
        packet.AddKey(EObjectIDTAA, 0, 0);
    packet.AddKey(parameter, 0, 0);
    packet.Command = ECommand::Create;
    const std::string record(size, '\0');
    packet.SetData(size, record.data());
    return client.Exchange(packet) == qor::test::Outcome::Answered ? packet.Status : 0xFFFF;
}

}  // namespace

int main()
{
    qor::test::RawClient client;
    if (!client.Connect()) {
        Say("connect failed");
        return 1;
    }
    Say("block-pid " + std::to_string(client.BlockProcessId()));
    Say("version " + Version(client));
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("version", 0) == 0)
            Say("version " + Version(client));
        else if (line.rfind("open", 0) == 0)
            Say("made " + std::to_string(Create(client, EObjectIDTabletMgr, EParameterIDActiveContext, 8)) + " " +
                std::to_string(Create(client, 0, EParameterIDTAAIFManager, 16)));
        else if (line.rfind("vanish", 0) == 0)
            TerminateProcess(GetCurrentProcess(), 0);
    }
    client.Close();
    return 0;
}
