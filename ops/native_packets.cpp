#include "ops/native_packets.h"

#include <cstddef>
#include <cstring>

namespace {

// The native size against the compiler's own layout of such records, in each bitness.
struct ContextSerialXPacket {
    HCTX pkContext;
    UINT pkSerialNumber;
    LONG pkX;
};
struct ContextOrientationPacket {
    HCTX pkContext;
    int pkOrientation[3];  // orAzimuth, orAltitude, orTwist
};
static_assert(NativePacketSizeOf(PK_CONTEXT | PK_SERIAL_NUMBER | PK_X, 0) == sizeof(ContextSerialXPacket));
static_assert(offsetof(ContextSerialXPacket, pkSerialNumber) == sizeof(HCTX));
static_assert(NativePacketSizeOf(PK_CONTEXT | PK_ORIENTATION, 0) == sizeof(ContextOrientationPacket));
static_assert(NativePacketSizeOf(PK_SERIAL_NUMBER | PK_ORIENTATION, 0) == 16);
#if defined(_WIN64)
static_assert(sizeof(ContextSerialXPacket) == 16 && sizeof(ContextOrientationPacket) == 24);
#else
static_assert(sizeof(ContextSerialXPacket) == 12 && sizeof(ContextOrientationPacket) == 16);
#endif

constexpr std::uint32_t kLargestWirePacket = PacketSizeOf(0x3FFF, 0);

}  // namespace

void WidenPackets(std::uint8_t* buffer, std::uint32_t count, const PacketSizes& sizes)
{
    if (sizes.native == sizes.wire)
        return;
    // From the last record to the first: each native record starts at or after its wire record,
    // so every wire record is read before anything is written over it.
    std::uint8_t wire[kLargestWirePacket];
    for (std::uint32_t i = count; i-- > 0;) {
        std::memcpy(wire, buffer + std::size_t{i} * sizes.wire, sizes.wire);
        std::uint8_t* const native = buffer + std::size_t{i} * sizes.native;
        // The handle zero-extended (little-endian), the other items after it, the padding zero.
        std::memset(native, 0, sizes.native);
        std::memcpy(native, wire, kWireContextBytes);
        std::memcpy(native + sizeof(HCTX), wire + kWireContextBytes, sizes.wire - kWireContextBytes);
    }
}
