/*
 * Turns the client's printed output into a map that Text searches and Number converts, so a
 * missing name surfaces as an exception carrying the whole output.
 */
#include "tests/integration/client_run.h"

#include <sstream>
#include <stdexcept>

#include "tests/support/scratch.h"

namespace qor::test {

unsigned long ClientRun::Number(const std::string& name) const
{
    // Base 0 takes decimal or 0x-prefixed hex; a leading 0 means octal, so 010 reads as 8.
    return std::stoul(Text(name), nullptr, 0);
}

const std::string& ClientRun::Text(const std::string& name) const
{
    const auto found = values.find(name);
    if (found == values.end())
        throw std::runtime_error("the client did not report " + name + "; it printed:\n" + run.output);
    return found->second;
}

ClientRun RunFrameClient(const std::string& scenario)
{
    ClientRun client;
    const std::wstring program = ProgramDirectory() + L"\\frame_client.exe";
    client.run = RunUnderDebugger(L"\"" + program + L"\" " + std::wstring(scenario.begin(), scenario.end()));
    std::istringstream lines(client.run.output);
    std::string name, value;
    while (lines >> name && std::getline(lines >> std::ws, value)) {
        // getline stops at the newline only, so the carriage return of a CRLF ending would stay in
        // the value.
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        client.values[name] = value;
    }
    return client;
}

}  // namespace qor::test
