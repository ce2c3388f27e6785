// Where a curve of figures by buffer size steps: bandwidth falls and latency
// climbs each time the buffers leave a cache for the next level. Found from
// the figures themselves, so a machine that reports its caches wrongly (a
// virtual machine's CPUs spread over several L3s) is still seen as it is.
#pragma once

#include <cstdint>
#include <vector>

struct CurvePoint {
    std::uint64_t bytes = 0;
    double value = 0;
};

struct CurveEdge {
    std::uint64_t bytes = 0;  // the first size past the step
    double before = 0;        // the level's figure before it and after it
    double after = 0;
};

// A step is a change by at least this factor between the levels on either
// side, each the median of a few points, so that one noisy point is none.
constexpr double EDGE_FACTOR = 1.35;

// The edges of a curve in ascending size. `rising`: latency, whose figures
// grow past an edge; otherwise bandwidth, whose figures fall.
std::vector<CurveEdge> curveEdges(const std::vector<CurvePoint>& curve, bool rising);
