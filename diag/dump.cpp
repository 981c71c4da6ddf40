#include "diag/dump.h"

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "diag/dump_format.h"
#include "diag/text_encoding.h"
#include "diag/trace.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace qor {
namespace {

// Constructed after the trace objects and before the API lock, destroyed in reverse.
__attribute__((init_priority(201))) std::wstring g_dumpFileName;

// Where one record goes. A file is opened for the record alone and flushed and closed when the
// record is done, so no handle stays open between calls and other processes can append too.
class DumpDestination {
public:
    enum class Kind { None, Trace, File };

    explicit DumpDestination(Kind kind, HANDLE file = INVALID_HANDLE_VALUE)
        : m_kind(kind), m_file(file)
    {
    }
    ~DumpDestination()
    {
        if (m_kind == Kind::File) {
            FlushFileBuffers(m_file);
            CloseHandle(m_file);
        }
    }
    DumpDestination(const DumpDestination&) = delete;
    DumpDestination& operator=(const DumpDestination&) = delete;

    bool IsNone() const { return m_kind == Kind::None; }

    // A failed write is ignored: the record is then incomplete, and the call goes on.
    void Write(std::string_view line) const
    {
        if (m_kind == Kind::Trace) {
            TraceText(line);
        } else if (m_kind == Kind::File) {
            DWORD written = 0;
            WriteFile(m_file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        }
    }

private:
    Kind m_kind;
    HANDLE m_file;
};

DumpDestination OpenDumpFile(const std::wstring& name)
{
    if (name.empty())
        return DumpDestination(DumpDestination::Kind::None);
    if (name.front() == L'-')
        return DumpDestination(DumpDestination::Kind::Trace);
    SetLastError(0);
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const std::u16string_view wideName(reinterpret_cast<const char16_t*>(name.data()),
                                           name.size());
        TRACE_DEBUG("Could not open file. (%s) Error (%i)\r\n", Utf16ToUtf8(wideName).c_str(),
                    static_cast<int>(error));
        return DumpDestination(DumpDestination::Kind::None);
    }
    SetFilePointer(file, 0, nullptr, FILE_END);
    return DumpDestination(DumpDestination::Kind::File, file);
}

}  // namespace

void SetDumpFileName(const std::wstring& name) { g_dumpFileName = name; }

}  // namespace qor

void DumpCallRecord(const char* label, uint32_t contextOrResult, const void* buffer, int32_t value,
                    uint32_t categoryCode, uint32_t index, uint32_t bufferSize)
{
    using namespace qor;
    // The dump is a diagnostic: nothing in it may fail or change the call it records.
    try {
        const DumpDestination destination = OpenDumpFile(g_dumpFileName);
        if (destination.IsNone())
            return;
        const DumpCall call{label != nullptr ? label : "",
                             contextOrResult,
                             static_cast<const unsigned char*>(buffer),
                             reinterpret_cast<uintptr_t>(buffer),
                             value,
                             categoryCode,
                             index,
                             bufferSize,
                             2 * sizeof(void*)};
        FormatCallRecord(call, [&destination](std::string_view line) { destination.Write(line); });
    } catch (...) {
    }
}
