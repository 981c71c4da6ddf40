// A packet's values and their bytes in a context's layout: the items of lcPktData in PACKET
// order, those of lcPktMode as the difference from the context's previous packet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qor::service::model {

struct PacketItems {
    std::uint32_t context = 0;  // the handle as the application holds it
    std::uint32_t status = 0;
    std::uint32_t time = 0;
    std::uint32_t serial = 0;
    std::uint32_t cursor = 0;
    std::uint32_t buttons = 0;  // bit n: button n is down
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::uint32_t pressure = 0;
    std::uint32_t tangentPressure = 0;
    std::array<std::int32_t, 3> orientation{};  // azimuth, altitude, twist
    std::array<std::int32_t, 3> rotation{};     // pitch, roll, yaw

    friend bool operator==(const PacketItems&, const PacketItems&) = default;
};

// The PK_ bits of the items that differ, the serial number (which always moves on) left out.
std::uint32_t ChangedItems(const PacketItems& now, const PacketItems& before);

// The packet's bytes. `before` is the context's previous packet, or none for its first, whose
// pkChanged names every item and whose relative items are 0.
std::vector<std::uint8_t> LayOut(const PacketItems& now, const std::optional<PacketItems>& before,
                                 std::uint32_t packetData, std::uint32_t packetMode);

// Where pkStatus lies in packets of this layout, when they have it.
std::optional<std::size_t> StatusOffset(std::uint32_t packetData);
// The size of one packet of this layout.
std::size_t PacketSize(std::uint32_t packetData);

}  // namespace qor::service::model
