/*
 * Runs the simulator and a client program as child processes and turns their line-by-line talk
 * into calls for tests. The simulator's constructor returns once it has read the ready line and
 * had one command accepted, so a test may use it at once. A client gets no such handshake.
 */
#include "tests/integration/link_processes.h"

#include <sstream>
#include <stdexcept>

namespace qor::test {

// The log path is built from m_scratch, so that member must stay declared before m_log.
TabletSim::TabletSim(const std::wstring& options) : m_log(m_scratch.Path(L"requests.log"))
{
    m_process = std::make_unique<ChildProcess>(
        L"\"" + ServiceDirectory() + L"\\tablet-sim.exe\" --log \"" + m_log + L"\" " + options, false);
    const std::string first = m_process->ReadLine();
    if (first != "ready")
        throw std::runtime_error("tablet-sim did not start: " + first);
    // The test run's desktop is shared with tests that click and close windows of their own.
    if (const std::string reply = Command("mouse off"); reply != "ok")
        throw std::runtime_error("tablet-sim kept the pointer: " + reply);
}

std::vector<std::string> TabletSim::Requests(const std::string& text) const
{
    std::istringstream lines(ReadWholeFile(m_log));
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);) {
        // getline strips only the line feed, so a CR LF ending would leave a carriage return in
        // the compared text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (text.empty() || line.find(text) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

DWORD TabletSim::End()
{
    m_process->CloseInput();
    return m_process->WaitForExit();
}

LinkClient::LinkClient(const std::wstring& directory, const std::wstring& program, bool underDebugger)
{
    m_process = std::make_unique<ChildProcess>(L"\"" + directory + L"\\" + program + L"\"", underDebugger);
}

bool LinkClient::CommandEventually(const std::string& line, const std::string& expected)
{
    // 500 tries with 20 ms between them sleep for about 10 seconds, plus the time the commands
    // take.
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (Command(line) == expected)
            return true;
        Sleep(20);
    }
    return false;
}

}  // namespace qor::test
