// Memory that ends at a page no one may touch. A buffer placed against that page makes any write
// past its end fault the test at once; the guard bytes before it show any write before its start.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor::test {

class GuardedBuffer {
public:
    static constexpr std::uint8_t kUntouched = 0xEE;

    // At least `usable` bytes before the guard page.
    explicit GuardedBuffer(std::size_t usable = 1);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // Every usable byte back to the guard value.
    void Clear();
    // `size` bytes that end where the guard page starts (with size 0, the guard page itself).
    std::uint8_t* Place(std::size_t size) const;
    // Bytes before `start` that were written.
    std::size_t WrittenBefore(const std::uint8_t* start) const;
    // Whether `size` bytes from `start` still hold the guard value.
    static bool Untouched(const std::uint8_t* start, std::size_t size);

private:
    std::size_t m_usable = 0;
    std::uint8_t* m_base = nullptr;
};

}  // namespace qor::test
