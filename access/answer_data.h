// What an answer carries, read from the packet's data wherever it landed: in the caller's buffer
// when it fitted, else in a buffer the packet made for it.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "link/event_packet.h"

// The first bytes of the answer as a little-endian number; bytes the answer lacks read as 0.
template <std::unsigned_integral T>
T AnswerNumber(const CEventPacket& packet)
{
    T value = 0;
    if (packet.Buffer == nullptr)
        return value;
    for (std::size_t i = 0; i < sizeof(T) && i < packet.DataSize; ++i)
        value |= static_cast<T>(static_cast<T>(packet.Buffer[i]) << (8 * i));
    return value;
}
