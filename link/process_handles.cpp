#include "link/process_handles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace {

using NtStatus = LONG;
using QueryProcess = NtStatus(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
using QuerySystem = NtStatus(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
using QueryObject = NtStatus(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

constexpr NtStatus kLengthMismatch = static_cast<NtStatus>(0xC0000004);
constexpr ULONG kProcessHandleInformation = 51;        // Windows 8 and later
constexpr ULONG kSystemExtendedHandleInformation = 64;  // every version, and Wine
constexpr ULONG kObjectBasicInformation = 0;
constexpr ULONG kObjectTypeInformation = 2;
// PUBLIC_OBJECT_BASIC_INFORMATION: attributes, granted access, handle count, pointer count, ten
// reserved words.
constexpr std::size_t kBasicInformationSize = 14 * sizeof(ULONG);
constexpr std::size_t kBasicHandleCount = 2 * sizeof(ULONG);

// Both answers open with two pointer-sized words (the count, then one reserved), then the entries.
constexpr std::size_t kListHeader = 2 * sizeof(ULONG_PTR);

// PROCESS_HANDLE_TABLE_ENTRY_INFO: the value first.
constexpr std::size_t kProcessEntrySize = 3 * sizeof(ULONG_PTR) + 4 * sizeof(ULONG);
constexpr std::size_t kProcessEntryValue = 0;
// SYSTEM_HANDLE_TABLE_ENTRY_INFO_EX: object, owner process id, value, then the rest.
constexpr std::size_t kSystemEntrySize = 3 * sizeof(ULONG_PTR) + 4 * sizeof(ULONG);
constexpr std::size_t kSystemEntryProcess = sizeof(ULONG_PTR);
constexpr std::size_t kSystemEntryValue = 2 * sizeof(ULONG_PTR);

// The system table of a busy machine runs to several megabytes; a list that will not settle
// within these tries, or grows past the cap, is not taken.
constexpr ULONG kMostListBytes = 256u << 20;
constexpr int kListTries = 8;

// An export of ntdll, which every process has loaded; through void (*)(), which converts to any
// function type.
template <class Function>
Function NtFunction(const char* name)
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto any = reinterpret_cast<void (*)()>(ntdll ? GetProcAddress(ntdll, name) : nullptr);
    return reinterpret_cast<Function>(any);
}

ULONG_PTR WordAt(const std::uint8_t* bytes, std::size_t offset)
{
    ULONG_PTR word = 0;
    std::memcpy(&word, bytes + offset, sizeof word);
    return word;
}

// One query of a list whose length is only known by asking: grown until the answer fits.
template <class Query>
std::unique_ptr<std::uint8_t[]> QueryList(Query&& query, ULONG& length)
{
    ULONG size = 64 * 1024;
    for (int attempt = 0; attempt < kListTries && size <= kMostListBytes; ++attempt) {
        std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
        if (!buffer)
            return nullptr;
        ULONG needed = 0;
        const NtStatus status = query(buffer.get(), size, &needed);
        if (status == 0) {
            length = needed != 0 && needed <= size ? needed : size;
            return buffer;
        }
        if (status != kLengthMismatch)
            return nullptr;
        // The table may grow between two calls: ask for room to spare.
        size = std::max(size * 2, needed + needed / 4);
    }
    return nullptr;
}

// Entries `count` of `entrySize` bytes each after the header, all inside the answer.
bool EntriesFit(ULONG length, ULONG_PTR count, std::size_t entrySize)
{
    return length >= kListHeader && count <= (length - kListHeader) / entrySize;
}

// The values of the entries `isOurs` picks from a list the system answers: a count, then entries
// of `entrySize` bytes with the value at `valueAt`.
template <class Query, class IsOurs>
std::optional<std::vector<std::uint32_t>> ListedValues(Query&& query, std::size_t entrySize, std::size_t valueAt,
                                                       IsOurs&& isOurs)
{
    ULONG length = 0;
    const auto list = QueryList(query, length);
    if (!list)
        return std::nullopt;
    const ULONG_PTR count = WordAt(list.get(), 0);
    if (!EntriesFit(length, count, entrySize))
        return std::nullopt;
    std::vector<std::uint32_t> values;
    for (ULONG_PTR i = 0; i < count; ++i) {
        const std::uint8_t* const entry = list.get() + kListHeader + i * entrySize;
        if (isOurs(entry))
            values.push_back(static_cast<std::uint32_t>(WordAt(entry, valueAt)));
    }
    return values;
}

std::optional<std::vector<std::uint32_t>> OwnSnapshot()
{
    const auto query = NtFunction<QueryProcess>("NtQueryInformationProcess");
    if (!query)
        return std::nullopt;
    return ListedValues(
        [&](PVOID buffer, ULONG size, PULONG needed) {
            return query(GetCurrentProcess(), kProcessHandleInformation, buffer, size, needed);
        },
        kProcessEntrySize, kProcessEntryValue, [](const std::uint8_t*) { return true; });
}

std::optional<std::vector<std::uint32_t>> SystemTableEntries()
{
    const auto query = NtFunction<QuerySystem>("NtQuerySystemInformation");
    if (!query)
        return std::nullopt;
    const ULONG_PTR self = GetCurrentProcessId();
    return ListedValues(
        [&](PVOID buffer, ULONG size, PULONG needed) { return query(kSystemExtendedHandleInformation, buffer, size, needed); },
        kSystemEntrySize, kSystemEntryValue,
        [&](const std::uint8_t* entry) { return WordAt(entry, kSystemEntryProcess) == self; });
}

}  // namespace

std::optional<CHeldHandles> CHeldHandles::List()
{
    try {
        std::optional<std::vector<std::uint32_t>> values = OwnSnapshot();
        if (!values)
            values = SystemTableEntries();
        if (!values)
            return std::nullopt;
        CHeldHandles held;
        held.m_values = std::move(*values);
        std::sort(held.m_values.begin(), held.m_values.end());
        return held;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool CHeldHandles::Holds(std::uint32_t value) const
{
    return std::binary_search(m_values.begin(), m_values.end(), value);
}

bool IsHandleOfKind(HANDLE handle, HandleKind kind)
{
    const auto query = NtFunction<QueryObject>("NtQueryObject");
    if (!query || handle == nullptr)
        return false;
    // PUBLIC_OBJECT_TYPE_INFORMATION opens with the type's name, a UNICODE_STRING that points
    // into the same buffer.
    alignas(8) std::uint8_t buffer[1024] = {};
    ULONG needed = 0;
    if (query(handle, kObjectTypeInformation, buffer, sizeof buffer, &needed) != 0)
        return false;
    USHORT nameBytes = 0;
    std::memcpy(&nameBytes, buffer, sizeof nameBytes);
    const std::uint8_t* name = reinterpret_cast<const std::uint8_t*>(WordAt(buffer, sizeof(ULONG_PTR)));
    if (name < buffer || name > buffer + sizeof buffer || nameBytes > buffer + sizeof buffer - name)
        return false;
    const std::wstring_view expected = kind == HandleKind::Event ? L"Event" : L"Section";
    return nameBytes == expected.size() * sizeof(wchar_t) &&
           std::memcmp(name, expected.data(), nameBytes) == 0;
}

std::optional<std::uint32_t> HandleCount(HANDLE handle)
{
    const auto query = NtFunction<QueryObject>("NtQueryObject");
    if (!query || handle == nullptr)
        return std::nullopt;
    alignas(8) std::uint8_t buffer[kBasicInformationSize] = {};
    ULONG needed = 0;
    if (query(handle, kObjectBasicInformation, buffer, sizeof buffer, &needed) != 0)
        return std::nullopt;
    ULONG count = 0;
    std::memcpy(&count, buffer + kBasicHandleCount, sizeof count);
    return count;
}
