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

// Where an entry keeps the value, the granted access and the object type index, and how wide the
// type index is.
struct EntryLayout {
    std::size_t size;
    std::size_t value;
    std::size_t access;
    std::size_t type;
    std::size_t typeBytes;
};
// PROCESS_HANDLE_TABLE_ENTRY_INFO: value, handle count, pointer count, access, type index (32 bits),
// attributes, reserved.
constexpr EntryLayout kProcessEntry = {3 * sizeof(ULONG_PTR) + 4 * sizeof(ULONG), 0, 3 * sizeof(ULONG_PTR),
                                       3 * sizeof(ULONG_PTR) + sizeof(ULONG), sizeof(ULONG)};
// SYSTEM_HANDLE_TABLE_ENTRY_INFO_EX: object, owner process id, value, access, back trace index,
// type index (16 bits), attributes, reserved.
constexpr EntryLayout kSystemEntry = {3 * sizeof(ULONG_PTR) + 4 * sizeof(ULONG), 2 * sizeof(ULONG_PTR),
                                      3 * sizeof(ULONG_PTR), 3 * sizeof(ULONG_PTR) + sizeof(ULONG) + sizeof(USHORT),
                                      sizeof(USHORT)};
constexpr std::size_t kSystemEntryProcess = sizeof(ULONG_PTR);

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

std::uint32_t FieldAt(const std::uint8_t* bytes, std::size_t offset, std::size_t size)
{
    std::uint32_t field = 0;
    std::memcpy(&field, bytes + offset, std::min(size, sizeof field));
    return field;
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

using Entries = std::vector<CHeldHandles::Entry>;

// The entries `isOurs` picks from a list the system answers: a count, then entries laid out as
// `layout` says.
template <class Query, class IsOurs>
std::optional<Entries> ListedEntries(Query&& query, const EntryLayout& layout, IsOurs&& isOurs)
{
    ULONG length = 0;
    const auto list = QueryList(query, length);
    if (!list)
        return std::nullopt;
    const ULONG_PTR count = WordAt(list.get(), 0);
    if (!EntriesFit(length, count, layout.size))
        return std::nullopt;
    Entries entries;
    for (ULONG_PTR i = 0; i < count; ++i) {
        const std::uint8_t* const entry = list.get() + kListHeader + i * layout.size;
        if (isOurs(entry))
            entries.push_back({static_cast<std::uint32_t>(WordAt(entry, layout.value)),
                               FieldAt(entry, layout.type, layout.typeBytes),
                               FieldAt(entry, layout.access, sizeof(ULONG))});
    }
    return entries;
}

std::optional<Entries> OwnSnapshot()
{
    const auto query = NtFunction<QueryProcess>("NtQueryInformationProcess");
    if (!query)
        return std::nullopt;
    return ListedEntries(
        [&](PVOID buffer, ULONG size, PULONG needed) {
            return query(GetCurrentProcess(), kProcessHandleInformation, buffer, size, needed);
        },
        kProcessEntry, [](const std::uint8_t*) { return true; });
}

std::optional<Entries> SystemTableEntries()
{
    const auto query = NtFunction<QuerySystem>("NtQuerySystemInformation");
    if (!query)
        return std::nullopt;
    const ULONG_PTR self = GetCurrentProcessId();
    return ListedEntries(
        [&](PVOID buffer, ULONG size, PULONG needed) { return query(kSystemExtendedHandleInformation, buffer, size, needed); },
        kSystemEntry, [&](const std::uint8_t* entry) { return WordAt(entry, kSystemEntryProcess) == self; });
}

bool ByValue(const CHeldHandles::Entry& a, const CHeldHandles::Entry& b) { return a.value < b.value; }

}  // namespace

std::optional<CHeldHandles> CHeldHandles::List()
{
    try {
        std::optional<Entries> entries = OwnSnapshot();
        if (!entries)
            entries = SystemTableEntries();
        if (!entries)
            return std::nullopt;
        CHeldHandles held;
        held.m_entries = std::move(*entries);
        std::sort(held.m_entries.begin(), held.m_entries.end(), ByValue);
        return held;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool CHeldHandles::Holds(std::uint32_t value) const
{
    return std::binary_search(m_entries.begin(), m_entries.end(), Entry{value}, ByValue);
}

std::optional<CHeldHandles> CHeldHandles::StillHeldIn(const CHeldHandles& later) const
{
    try {
        CHeldHandles still;
        for (const Entry& entry : m_entries) {
            const auto found = std::lower_bound(later.m_entries.begin(), later.m_entries.end(), entry, ByValue);
            if (found != later.m_entries.end() && *found == entry)
                still.m_entries.push_back(entry);
        }
        return still;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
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
