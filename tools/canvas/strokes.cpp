/*
 * Turns pen packets into ink and keeps the figures on them. Take counts each packet, compares its
 * serial with the last one to find losses, maps its position to pixels and, while the pen presses,
 * draws from the previous point to the new one. Packets must come in the order of their serials,
 * since both the loss count and the lines depend on the packet before.
 */
#include "tools/canvas/strokes.h"

#include <algorithm>

namespace qor::canvas {
namespace {

// Serials run from 1 to 0x7FFF, then from 1 again.
constexpr UINT kLastSerial = 0x7FFF;

unsigned SkippedBefore(UINT serial, UINT last)
{
    const UINT expected = last == kLastSerial ? 1 : last + 1;
    // Adding kLastSerial keeps the unsigned difference from going below zero at the wrap. After 5,
    // serial 8 gives (8 + 32767 - 6) % 32767 = 2 lost; after 32767, serial 1 gives 0.
    return (serial + kLastSerial - expected) % kLastSerial;
}

}  // namespace

Strokes::Strokes(Ink& ink, const LOGCONTEXTA& context, unsigned maximumPressure, int width, int height)
    : m_ink(ink), m_context(context), m_maximumPressure(maximumPressure), m_width(width), m_height(height)
{
}

Strokes::Point Strokes::Map(const Packet& packet) const
{
    const float x = static_cast<float>(packet.x - m_context.lcOutOrgX) / static_cast<float>(m_context.lcOutExtX);
    const float up = static_cast<float>(packet.y - m_context.lcOutOrgY) / static_cast<float>(m_context.lcOutExtY);
    return {x * static_cast<float>(m_width), (1.0f - up) * static_cast<float>(m_height), packet.pressure};
}

bool Strokes::Take(const Packet& packet)
{
    ++m_figures.received;
    const unsigned skipped = m_lastSerial ? SkippedBefore(packet.serial, *m_lastSerial) : 0;
    // An overflow the serials do not show still lost at least one packet.
    m_figures.lost += std::max(skipped, (packet.status & TPS_QUEUE_ERR) != 0 ? 1u : 0u);
    m_lastSerial = packet.serial;
    m_figures.lowestPressure = std::min(m_figures.lowestPressure.value_or(packet.pressure), packet.pressure);
    m_figures.highestPressure = std::max(m_figures.highestPressure.value_or(packet.pressure), packet.pressure);

    const bool touching = packet.pressure > 0 && (packet.status & TPS_PROXIMITY) == 0;
    const Point point = Map(packet);
    if (touching) {
        // The first touching packet has no point before it, so its segment starts and ends at the
        // same place.
        const Point from = m_down.value_or(point);
        const float width = LineWidth((from.pressure + point.pressure) / 2, m_maximumPressure);
        m_ink.Segment(from.x, from.y, point.x, point.y, width, (packet.status & TPS_INVERT) != 0);
        m_down = point;
        return false;
    }
    if (!m_down)
        return false;
    m_down.reset();
    ++m_figures.strokes;
    return true;
}

}  // namespace qor::canvas
