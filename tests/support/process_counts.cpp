/*
 * Measures the current process through system-wide snapshots, the system handle table, a trial TLS
 * allocation and a walk over the address space. Each function takes a fresh reading and keeps
 * nothing between calls, so a test compares two readings to see a leak.
 */
#include "tests/support/process_counts.h"

#include <windows.h>

#include <tlhelp32.h>

#include <vector>

namespace qor::test {
namespace {

// SystemHandleInformation's record, as the system lays it out.
struct SystemHandleEntry {
    ULONG processId;
    UCHAR objectType;
    UCHAR flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
};
struct SystemHandleTable {
    ULONG count;
    // Stands for `count` records that follow one another in the buffer; the index runs past 0 on
    // purpose.
    SystemHandleEntry entries[1];
};
using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
constexpr ULONG kSystemHandleInformation = 16;

}  // namespace

unsigned long OwnThreadCount() { return static_cast<unsigned long>(OwnThreadIds().size()); }

std::set<unsigned long> OwnThreadIds()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    // Thread32First fails unless the size is filled in.
    entry.dwSize = sizeof entry;
    std::set<unsigned long> ids;
    // A thread snapshot covers the whole system whatever process id is passed, so the owner is
    // compared here.
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ids.insert(entry.th32ThreadID);
    CloseHandle(snapshot);
    return ids;
}

unsigned long OwnHandleCount()
{
    const auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query)
        return 0;
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        ULONG needed = 0;
        const LONG status =
            query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0)
            break;
        // The buffer starts at 64 KiB and doubles after each failed query. At exactly 64 MiB it
        // still doubles once, so the last try has 128 MiB, and a failure there answers 0.
        if (buffer.size() > (64u << 20))
            return 0;
        buffer.resize(buffer.size() * 2);
    }
    const auto* table = reinterpret_cast<const SystemHandleTable*>(buffer.data());
    unsigned long count = 0;
    for (ULONG i = 0; i < table->count; ++i)
        count += table->entries[i].processId == GetCurrentProcessId();
    return count;
}

unsigned long LowestFreeTlsIndex()
{
    // The index is given back at once, so asking does not itself use up a slot. With none left the
    // answer is TLS_OUT_OF_INDEXES.
    const DWORD index = TlsAlloc();
    if (index != TLS_OUT_OF_INDEXES)
        TlsFree(index);
    return index;
}

namespace {

// Bytes of the committed regions of one type.
uint64_t CommittedBytesOfType(DWORD type)
{
    uint64_t total = 0;
    MEMORY_BASIC_INFORMATION region = {};
    // VirtualQuery returns 0 beyond the last user address, which ends the walk.
    for (const char* address = nullptr; VirtualQuery(address, &region, sizeof region) == sizeof region;) {
        if (region.State == MEM_COMMIT && region.Type == type)
            total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        // Guards against the address wrapping round at the top of the address space, which would
        // start the walk over.
        if (next <= address)
            break;
        address = next;
    }
    return total;
}

}  // namespace

uint64_t CommittedPrivateBytes() { return CommittedBytesOfType(MEM_PRIVATE); }

uint64_t MappedViewBytes() { return CommittedBytesOfType(MEM_MAPPED); }

}  // namespace qor::test
