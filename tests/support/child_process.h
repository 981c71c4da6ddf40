// A test's second process: started with pipes for its standard input and output, talked to one
// line at a time, and optionally run under the debug API so that its debugger output can be read
// while it runs.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {

class ChildProcess {
public:
    ChildProcess(const std::wstring& commandLine, bool underDebugger);
    ~ChildProcess();  // closes its input, waits a while, then ends it if it has not ended
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Send(const std::string& line);
    // The next line it printed (without the line end); throws when none comes in time.
    std::string ReadLine(DWORD timeout = 20000);
    std::string Command(const std::string& line, DWORD timeout = 20000);
    void CloseInput();
    // The exit code once it has ended; throws when it does not end in time.
    DWORD WaitForExit(DWORD timeout = 20000);
    // Ends it at once, as a crash or the task manager would, and waits until it has ended.
    void Kill();

    DWORD Id() const { return m_processId; }
    // Debugger output so far; TakeDebugStrings also forgets it.
    std::vector<std::string> DebugStrings();
    std::vector<std::string> TakeDebugStrings();

private:
    void Launch(const std::wstring& commandLine, DWORD flags);
    void DebugLoop(std::wstring commandLine);
    void ReadOutput();

    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
    HANDLE m_input = nullptr;
    HANDLE m_output = nullptr;
    std::thread m_debugger;
    std::thread m_reader;

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_launched = false;
    bool m_outputEnded = false;
    bool m_exited = false;
    DWORD m_exitCode = 0;
    std::string m_partial;
    std::deque<std::string> m_lines;
    std::vector<std::string> m_debugStrings;
};

// A program beside the running test program.
std::wstring SiblingProgram(const std::wstring& name);

}  // namespace qor::test
