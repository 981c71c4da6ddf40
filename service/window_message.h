// A window message the service wants posted in a client's process.
#pragma once

#include <cstdint>

namespace qor::service {

struct WindowMessage {
    std::uint32_t hwnd = 0;
    std::uint32_t msg = 0;
    std::uint32_t wparam = 0;
    std::uint32_t lparam = 0;
};

}  // namespace qor::service
