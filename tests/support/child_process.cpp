/*
 * Runs a child program with pipes on its standard streams and collects what it prints. A reader
 * thread cuts the output into lines and queues them for ReadLine; under the debugger a second
 * thread starts the child and gathers its debug strings. Both threads share their results with the
 * caller under m_lock and report launch, new lines and end of output through m_changed. The
 * process and pipe handles stay open until both threads are joined.
 */
#include "tests/support/child_process.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/scratch.h"

namespace qor::test {
namespace {

// The exit code that a child ended by Kill reports; the destructor uses 99 instead.
constexpr UINT kKilledExitCode = 9;

// The string lies in the child's memory, so it must be read before the debug event is continued.
// The buffer shrinks to what was really read, which leaves an empty string after a failed read.
// One closing zero is dropped.
std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info)
{
    const size_t unit = info.fUnicode ? 2 : 1;
    std::string bytes(static_cast<size_t>(info.nDebugStringLength) * unit, '\0');
    SIZE_T read = 0;
    ReadProcessMemory(process, info.lpDebugStringData, bytes.data(), bytes.size(), &read);
    bytes.resize(read);
    if (info.fUnicode) {
        std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
        if (!wide.empty() && wide.back() == L'\0')
            wide.pop_back();
        return Narrow(wide);
    }
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    return bytes;
}

}  // namespace

std::wstring SiblingProgram(const std::wstring& name) { return ProgramDirectory() + L"\\" + name; }

ChildProcess::ChildProcess(const std::wstring& commandLine, bool underDebugger)
{
    if (underDebugger) {
        // Debug events go to the thread that started the process, so that thread starts it.
        m_debugger = std::thread(&ChildProcess::DebugLoop, this, commandLine);
        std::unique_lock<std::mutex> lock(m_lock);
        // m_launched is set whether or not the start succeeded, so the wait ends either way;
        // testing the flag also covers a launch that finished before the wait began.
        m_changed.wait(lock, [&] { return m_launched; });
    } else {
        Launch(commandLine, 0);
    }
    if (!m_process)
        throw std::runtime_error("cannot start " + Narrow(commandLine));
    // Started last, because ReadOutput uses m_process and m_output from its first pass.
    m_reader = std::thread(&ChildProcess::ReadOutput, this);
}

void ChildProcess::Launch(const std::wstring& commandLine, DWORD flags)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    CreatePipe(&childInput, &m_input, &inherit, 0);
    CreatePipe(&m_output, &childOutput, &inherit, 0);
    // The parent's ends must not be inherited. A child holding a write end of its own input would
    // never see the end of that input after CloseInput.
    SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    // Errors share the output pipe, so their lines turn up in ReadLine among the others.
    startup.hStdError = childOutput;
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into its command line, so it gets a copy that can be changed.
    std::wstring line = commandLine;
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        m_process = info.hProcess;
        m_processId = info.dwProcessId;
    }
    // The parent gives up its copies of the child's ends; with childOutput still open here the
    // output pipe would never break.
    CloseHandle(childInput);
    CloseHandle(childOutput);
}

void ChildProcess::DebugLoop(std::wstring commandLine)
{
    Launch(commandLine, DEBUG_ONLY_THIS_PROCESS);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_launched = true;
    }
    m_changed.notify_all();
    // After a failed launch m_process is null and the loop is skipped.
    while (m_process) {
        DEBUG_EVENT event = {};
        if (!WaitForDebugEvent(&event, INFINITE))
            break;
        DWORD status = DBG_CONTINUE;
        bool ended = false;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // The file handle that comes with this event belongs to the debugger, which has to
            // close it; the same holds for a loaded DLL.
            if (event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            break;
        case OUTPUT_DEBUG_STRING_EVENT: {
            std::string text = ReadDebugString(m_process, event.u.DebugString);
            std::lock_guard<std::mutex> lock(m_lock);
            m_debugStrings.push_back(std::move(text));
            break;
        }
        case EXCEPTION_DEBUG_EVENT:
            // Breakpoints, such as the one Windows raises at process start, are swallowed. Other
            // exceptions go back to the child's own handlers, as they would without a debugger.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            ended = true;
            break;
        default:
            break;
        }
        // The child stands still until its event is continued. This includes the exit event, so
        // the loop is left only afterwards.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (ended)
            break;
    }
}

void ChildProcess::ReadOutput()
{
    char chunk[1024];
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(m_output, nullptr, 0, nullptr, &available, nullptr))
            break;  // every write end is closed
        if (available == 0) {
            // A process the child started (Wine's desktop process, for one) may hold the write end
            // for as long as it lives: once the child itself has ended and its last bytes are
            // read, its output is over.
            if (WaitForSingleObject(m_process, 20) == WAIT_OBJECT_0 &&
                (!PeekNamedPipe(m_output, nullptr, 0, nullptr, &available, nullptr) || available == 0))
                break;
            continue;
        }
        DWORD read = 0;
        // Asks for no more than the bytes already waiting, so the read does not block.
        if (!ReadFile(m_output, chunk, std::min<DWORD>(available, sizeof chunk), &read, nullptr) || read == 0)
            break;
        std::lock_guard<std::mutex> lock(m_lock);
        m_partial.append(chunk, read);
        // Text without a line end stays in m_partial for the next chunk: "rea" followed by
        // "dy\r\n" gives the one line "ready".
        for (size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
            std::string line = m_partial.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            m_lines.push_back(std::move(line));
            m_partial.erase(0, end + 1);
        }
        m_changed.notify_all();
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // Wakes a waiting ReadLine, which then fails at once instead of using up its timeout.
    m_outputEnded = true;
    m_changed.notify_all();
}

void ChildProcess::Send(const std::string& line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    if (!m_input || !WriteFile(m_input, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        throw std::runtime_error("cannot write to the child: " + line);
}

std::string ChildProcess::ReadLine(DWORD timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Lines already queued are still handed out after the output has ended. If there is none, the
    // unfinished text goes into the error message.
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeout), [&] { return !m_lines.empty() || m_outputEnded; }) ||
        m_lines.empty())
        throw std::runtime_error("the child printed no line" + (m_partial.empty() ? std::string() : ": " + m_partial));
    std::string line = std::move(m_lines.front());
    m_lines.pop_front();
    return line;
}

// Takes the next queued line as the answer, so earlier output must have been read before.
std::string ChildProcess::Command(const std::string& line, DWORD timeout)
{
    Send(line);
    return ReadLine(timeout);
}

void ChildProcess::CloseInput()
{
    if (m_input)
        CloseHandle(m_input);
    // Cleared so that a second call, such as the destructor's, does nothing and a later Send
    // throws.
    m_input = nullptr;
}

DWORD ChildProcess::WaitForExit(DWORD timeout)
{
    if (WaitForSingleObject(m_process, timeout) != WAIT_OBJECT_0)
        throw std::runtime_error("the child did not end");
    DWORD code = 0;
    GetExitCodeProcess(m_process, &code);
    return code;
}

void ChildProcess::Kill()
{
    TerminateProcess(m_process, kKilledExitCode);
    // TerminateProcess only begins the end of the process, hence the wait.
    WaitForExit();
}

std::vector<std::string> ChildProcess::DebugStrings()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_debugStrings;
}

std::vector<std::string> ChildProcess::TakeDebugStrings()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::string> strings;
    strings.swap(m_debugStrings);
    return strings;
}

// The child must end before the joins, since its end is what stops both threads. The handles are
// closed last because the threads use them.
ChildProcess::~ChildProcess()
{
    CloseInput();
    if (m_process && WaitForSingleObject(m_process, 10000) != WAIT_OBJECT_0)
        TerminateProcess(m_process, 99);
    if (m_debugger.joinable())
        m_debugger.join();
    if (m_reader.joinable())
        m_reader.join();
    if (m_output)
        CloseHandle(m_output);
    if (m_process)
        CloseHandle(m_process);
}

}  // namespace qor::test
