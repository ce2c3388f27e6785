#include "engine/curve_edges.h"

#include <algorithm>

namespace {

// Points on either side whose median is a level's figure: three, under a
// doubling at the sweep's four sizes a doubling.
constexpr std::size_t SIDE = 3;

double medianOfRange(const std::vector<CurvePoint>& curve, std::size_t from, std::size_t to) {
    std::vector<double> values;
    for (std::size_t i = from; i < to; ++i) values.push_back(curve[i].value);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

std::vector<CurveEdge> curveEdges(const std::vector<CurvePoint>& curve, bool rising) {
    std::vector<CurveEdge> edges;
    if (curve.size() < 2 * SIDE) return edges;
    // The step between the levels either side of each boundary; an edge is
    // the steepest boundary of a run of steep ones.
    // Windows of medians see a clean step from three boundaries alike: of
    // equally steep ones the middle is the step.
    std::size_t first = 0, last = 0;
    double bestRatio = 0;
    std::size_t lastSteep = 0;
    auto close = [&] {
        if (bestRatio <= 0) return;
        const std::size_t at = (first + last) / 2;
        edges.push_back(CurveEdge{curve[at].bytes, medianOfRange(curve, at - SIDE, at),
                                  medianOfRange(curve, at, at + SIDE)});
        bestRatio = 0;
    };
    for (std::size_t i = SIDE; i + SIDE <= curve.size(); ++i) {
        const double before = medianOfRange(curve, i - SIDE, i);
        const double after = medianOfRange(curve, i, i + SIDE);
        if (before <= 0 || after <= 0) continue;
        const double ratio = rising ? after / before : before / after;
        if (ratio < EDGE_FACTOR) continue;
        if (bestRatio > 0 && i - lastSteep > SIDE) close();
        lastSteep = i;
        if (ratio > bestRatio * (1 + 1e-9)) {
            bestRatio = ratio;
            first = last = i;
        } else if (ratio >= bestRatio * (1 - 1e-9)) {
            last = i;
        }
    }
    close();
    return edges;
}
