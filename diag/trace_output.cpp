#include "diag/trace_output.h"

#include <windows.h>

#include <string>

#include "diag/orv_semaphore.h"
#include "diag/text_encoding.h"
#include "diag/trace.h"
#include "diag/trace_prefix.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace qor {
namespace {

// Appends whole lines to the trace file, shared with other writers and readers. The file is
// opened for appending, so every write lands at its end, also beside other processes.
class TraceFile {
public:
    TraceFile() = default;
    ~TraceFile() { Close(); }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

    void Open(const std::wstring& name)
    {
        m_handle = CreateFileW(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    void Write(const std::string& bytes)
    {
        DWORD written = 0;
        WriteFile(m_handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }

    void Close()
    {
        if (IsOpen())
            CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// Process-wide objects of the trace, in their construction order (destroyed in reverse, after
// the entry point's detach call).
__attribute__((init_priority(200))) std::wstring g_traceFileName;
__attribute__((init_priority(200))) SemaphorePtr g_traceLock = std::make_shared<COrvSemaphore>(0);
__attribute__((init_priority(200))) TraceFile g_traceFile;

// The file is a text file in the system's narrow encoding: every line feed is stored as
// carriage return and line feed, and a character the code page cannot hold becomes its
// default character instead of failing the line (or every later one).
std::string ToFileText(std::u16string_view text)
{
    std::wstring wide;
    wide.reserve(text.size() + 8);
    for (char16_t c : text) {
        if (c == u'\n')
            wide.push_back(L'\r');
        wide.push_back(static_cast<wchar_t>(c));
    }
    if (wide.empty())
        return {};
    const UINT codePage = CP_ACP;
    // UTF-8 as the ANSI code page refuses a default character; it can hold everything anyway.
    const char* defaultChar = GetACP() == CP_UTF8 ? nullptr : "?";
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, defaultChar, nullptr);
    if (length <= 0)
        return {};
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                        length, defaultChar, nullptr);
    return narrow;
}

std::string CurrentPrefix()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return FormatTracePrefix({now.wHour, now.wMinute, now.wSecond, now.wMilliseconds},
                             GetCurrentProcessId(), GetCurrentThreadId());
}

}  // namespace

const std::wstring& TraceFileName() { return g_traceFileName; }

void ConfigureTraceFile(const std::wstring& baseName)
{
    if (baseName.empty())
        return;
    g_traceFileName = baseName + std::to_wstring(GetCurrentProcessId()) + L".txt";
    {
        StSemaphoreLock lock(g_traceLock);
        g_traceFile.Open(g_traceFileName);
    }
    if (IsDebugTraceOn()) {
        const std::u16string name(g_traceFileName.begin(), g_traceFileName.end());
        TraceMessage("Sending trace to file %s\r\n", Utf16ToUtf8(name).c_str());
    }
}

}  // namespace qor

void WriteTraceLine(std::u16string_view text)
{
    using namespace qor;
    try {
        const std::wstring terminated(text.begin(), text.end());
        OutputDebugStringW(terminated.c_str());
        if (g_traceFileName.empty())
            return;
        const std::string fileText = ToFileText(text);
        SemaphorePtr traceLock = g_traceLock;
        StSemaphoreLock lock(traceLock);
        // A file that could not be opened is retried with every line, so a directory created
        // later starts receiving lines.
        if (!g_traceFile.IsOpen())
            g_traceFile.Open(g_traceFileName);
        if (g_traceFile.IsOpen())
            g_traceFile.Write(CurrentPrefix() + fileText);
    } catch (...) {
    }
}
