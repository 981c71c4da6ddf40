// What an application in another process gets of pen input through Qor_Tablet.dll: a context
// with messages on a window of this process, the samples fed to tablet-sim's service in a
// partner process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "include/wintab.h"

namespace qor::bench {

struct PacketCosts {
    double readNs = 0;          // WTPacketsGet of kReadPackets queued packets, median
    double latencyMedianNs = 0; // a sample into the service to WT_PACKET here to the packet read
    double latency99Ns = 0;
    double offeredPerSecond = 0;    // the paced run's samples per second
    double deliveredPerSecond = 0;  // packets read per second over it
    unsigned long long lost = 0;    // packets missing from the serials or flagged TPS_QUEUE_ERR
};

inline constexpr int kReadPackets = 128;
// The application's context: status, serial, x, y and pressure, 20 bytes a packet.
inline constexpr WTPKT kPacketData = PK_STATUS | PK_SERIAL_NUMBER | PK_X | PK_Y | PK_NORMAL_PRESSURE;
inline constexpr std::size_t kPacketSize = 20;

// Nothing when the partner, the library or the context could not be set up.
std::optional<PacketCosts> MeasurePackets();

}  // namespace qor::bench
