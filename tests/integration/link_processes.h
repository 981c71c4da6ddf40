// The two processes of a link test: tablet-sim.exe, and link_client.exe (an application that
// loads the DLL) under the debug API, each talked to through its standard input and output.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch.h"

namespace qor::test {

class TabletSim {
public:
    explicit TabletSim(const std::wstring& options = L"");
    // Its reply to one command line ("ok ..." or "error ...").
    std::string Command(const std::string& line) { return m_process->Command(line); }
    // The requests it logged so far, one line each, that name `text` (every one for an empty text).
    std::vector<std::string> Requests(const std::string& text = "") const;
    // Ends it as a user would, by the end of its input (it closes every client's channel first):
    // its exit code.
    DWORD End();
    // Ends it without a word to its clients, as a crash would.
    void Kill() { m_process->Kill(); }

private:
    ScratchDirectory m_scratch;
    std::wstring m_log;
    std::unique_ptr<ChildProcess> m_process;
};

class LinkClient {
public:
    // `directory` holds the client program and the DLL beside it. Under the debug API its
    // debugger output can be taken; without, it runs as an application runs.
    explicit LinkClient(const std::wstring& directory = ProgramDirectory(),
                        const std::wstring& program = L"link_client.exe", bool underDebugger = true);
    std::string Command(const std::string& line, DWORD timeout = 20000) { return m_process->Command(line, timeout); }
    void Send(const std::string& line) { m_process->Send(line); }
    std::string ReadLine(DWORD timeout = 20000) { return m_process->ReadLine(timeout); }
    DWORD Id() const { return m_process->Id(); }
    std::vector<std::string> TakeDebugStrings() { return m_process->TakeDebugStrings(); }
    std::vector<std::string> DebugStrings() { return m_process->DebugStrings(); }
    // Polls a command until its answer is `expected`; false when it never is.
    bool CommandEventually(const std::string& line, const std::string& expected);

private:
    std::unique_ptr<ChildProcess> m_process;
};

}  // namespace qor::test
