// Owners of the kernel handles and mapped views the service holds: each closes or unmaps what
// it owns on every path out.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

namespace qor::service {

// Movable but not copyable, because declaring the move operations removes the implicit copies; a
// handle therefore has one owner here and is closed once. Null is the only empty state.
class UniqueHandle {
public:
    UniqueHandle() = default;
    // Win32 calls report failure as either null or INVALID_HANDLE_VALUE, so both are folded into
    // null and one bool test covers them.
    explicit UniqueHandle(HANDLE handle) : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        // Without this test a self-move would close the handle in Reset and leave the object
        // empty.
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }

    // Ownership stays here, so the caller must not close the result.
    HANDLE Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

    void Reset()
    {
        if (m_handle != nullptr)
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

class MappedView {
public:
    MappedView() = default;
    // m_size is set from m_view, so m_view must stay declared first: members initialise in
    // declaration order. A failed mapping gives a null view of size 0. The mapping handle is not
    // kept and remains the caller's to close.
    MappedView(HANDLE mapping, std::uint32_t size)
        : m_view(static_cast<std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size))),
          m_size(m_view != nullptr ? size : 0)
    {
    }
    ~MappedView() { Reset(); }
    MappedView(MappedView&& other) noexcept
        : m_view(std::exchange(other.m_view, nullptr)), m_size(std::exchange(other.m_size, 0))
    {
    }
    MappedView& operator=(MappedView&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_view = std::exchange(other.m_view, nullptr);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }

    std::uint8_t* Data() const { return m_view; }
    std::uint32_t Size() const { return m_size; }
    explicit operator bool() const { return m_view != nullptr; }

    void Reset()
    {
        if (m_view != nullptr)
            UnmapViewOfFile(m_view);
        m_view = nullptr;
        m_size = 0;
    }

private:
    std::uint8_t* m_view = nullptr;
    std::uint32_t m_size = 0;
};

// An unnamed event: auto-reset unless asked otherwise, not signalled.
inline UniqueHandle MakeEvent(bool manualReset = false)
{
    return UniqueHandle(CreateEventA(nullptr, manualReset, FALSE, nullptr));
}

}  // namespace qor::service
