// A client in a process of its own for the service tests: connects, reports the block's process
// id and the service's version, answers "version" lines the same way, and closes its channel at
// the end of its input; "vanish" ends the process on the spot, channel open.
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
        else if (line.rfind("vanish", 0) == 0)
            TerminateProcess(GetCurrentProcess(), 0);
    }
    client.Close();
    return 0;
}
