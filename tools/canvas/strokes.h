// What the canvas makes of its packets: strokes drawn while the pen presses, with the figures it
// reports at the end (packets received and lost, the pressures seen).
#pragma once

#include <optional>

#include "tools/canvas/ink.h"
#include "tools/canvas/tablet.h"

namespace qor::canvas {

struct Figures {
    unsigned received = 0;
    unsigned lost = 0;  // serials skipped, or a queue overflow the status reports
    unsigned strokes = 0;
    std::optional<unsigned> lowestPressure, highestPressure;
};

class Strokes {
public:
    // Packets' positions are in `context`'s output area (y upwards), drawn over `width` × `height`.
    Strokes(Ink& ink, const LOGCONTEXTA& context, unsigned maximumPressure, int width, int height);
    // Takes one packet; true when it ended a stroke.
    bool Take(const Packet& packet);
    const Figures& Seen() const { return m_figures; }

private:
    struct Point {
        float x, y;
        unsigned pressure;
    };
    Point Map(const Packet& packet) const;

    Ink& m_ink;
    const LOGCONTEXTA m_context;
    const unsigned m_maximumPressure;
    const int m_width, m_height;
    Figures m_figures;
    std::optional<UINT> m_lastSerial;
    std::optional<Point> m_down;  // the last point of the stroke being drawn
};

}  // namespace qor::canvas
