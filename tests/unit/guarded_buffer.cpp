/*
 * Commits whole pages with an inaccessible one behind them, fills the usable part with a guard
 * value, and later detects writes as bytes that differ from it.
 */
#include "tests/unit/guarded_buffer.h"

#include <windows.h>

#include <algorithm>

namespace qor::test {
namespace {

std::size_t PageSize()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwPageSize;
}

}  // namespace

GuardedBuffer::GuardedBuffer(std::size_t usable)
{
    const std::size_t page = PageSize();
    // Rounded up because protection works on whole pages: with 4096-byte pages, 0 or 1024 gives
    // 4096, and 4097 gives 8192.
    m_usable = (std::max<std::size_t>(usable, 1) + page - 1) / page * page;
    m_base = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, m_usable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(m_base + m_usable, page, PAGE_NOACCESS, &old);
    Clear();
}

GuardedBuffer::~GuardedBuffer() { VirtualFree(m_base, 0, MEM_RELEASE); }

void GuardedBuffer::Clear() { std::fill(m_base, m_base + m_usable, kUntouched); }

// A size above m_usable is cut to it, so the result never lies before m_base.
std::uint8_t* GuardedBuffer::Place(std::size_t size) const { return m_base + m_usable - std::min(size, m_usable); }

// Compares values only, so a stray write of kUntouched itself is not counted.
std::size_t GuardedBuffer::WrittenBefore(const std::uint8_t* start) const
{
    return static_cast<std::size_t>(std::count_if(static_cast<const std::uint8_t*>(m_base), start, [](std::uint8_t byte) { return byte != kUntouched; }));
}

bool GuardedBuffer::Untouched(const std::uint8_t* start, std::size_t size)
{
    return std::all_of(start, start + size, [](std::uint8_t byte) { return byte == kUntouched; });
}

}  // namespace qor::test
