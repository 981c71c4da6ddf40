#include "tests/support/scratch.h"

#include <windows.h>

#include <atomic>

namespace qor::test {
namespace {

// Empties the directory depth first, since RemoveDirectoryW takes only an empty one. For a
// directory that does not exist the search fails and nothing happens.
void RemoveTree(const std::wstring& directory)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Following these two entries would recurse into the directory itself or its parent.
            // `continue` still runs FindNextFileW in the loop's condition.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = directory + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(directory.c_str());
}

}  // namespace

ScratchDirectory::ScratchDirectory()
{
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Process id and counter keep names apart between programs and within one: the second
    // directory of process 1234 ends in "qor-test-1234-1".
    m_root = std::wstring(temp) + L"qor-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(counter++);
    // Process ids are reused, so a killed run may have left a directory of this name.
    RemoveTree(m_root);
    CreateDirectoryW(m_root.c_str(), nullptr);
}

ScratchDirectory::~ScratchDirectory() { RemoveTree(m_root); }

std::string ReadWholeFile(const std::wstring& path)
{
    // Sharing for writing lets a file be read while another program still has it open for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring ProgramDirectory()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory = path;
    return directory.substr(0, directory.find_last_of(L'\\'));
}

std::wstring ServiceDirectory()
{
#if defined(_WIN64)
    const std::wstring own = ProgramDirectory();
    return own.substr(0, own.find_last_of(L'\\'));
#else
    return ProgramDirectory();
#endif
}

std::string Narrow(const std::wstring& text)
{
    // The first call only measures. The explicit length means no terminator is counted, and an
    // empty text gives length 0 and an empty result.
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                        nullptr, nullptr);
    return narrow;
}

}  // namespace qor::test
