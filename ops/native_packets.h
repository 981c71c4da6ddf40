// Packets as the application of this process lays them out. The wire's records are those of a
// 32-bit application; in a 64-bit one a record with pkContext is wider (ops/packet_size.h), and
// the records a read placed in the application's buffer are widened there, in place.
#pragma once

#include <cstdint>

#include "ops/packet_size.h"

// `count` wire records at the start of `buffer` become `count` native records. The buffer holds
// `count` native records (the read was bounded by as many wire records, which are no larger):
// nothing is written past them. Nothing moves when both layouts are the same.
void WidenPackets(std::uint8_t* buffer, std::uint32_t count, const PacketSizes& sizes);
