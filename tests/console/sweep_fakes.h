// A probe whose figures follow from the size alone, which can refuse the
// buffers of a size or stop the run after a number of points, and which
// records what it was asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/sys/interrupt.h"
#include "console/sweep/sweep_probe.h"

class FakeProbe : public SweepProbe {
public:
    struct Started {
        SweepSeries series;
        std::uint64_t largest;
    };

    // Anything but Measured ends the series at that size.
    std::function<PointOutcome(const SweepSeries&, std::uint64_t bytes)> refuse;
    int stopAfter = -1;  // points before a Ctrl+C
    // What the series' buffers lie on; none given, nothing is known.
    std::function<PagesObtained(const SweepSeries&)> pagesGiven;
    std::vector<Started> started;
    std::vector<std::uint64_t> measured;
    int finished = 0;

    // 1 GB / sec. a KiB and thread for bandwidth; a nanosecond a KiB for
    // latency, and half that for the page-group chase, which the TLB spares.
    static double figure(const SweepSeries& series, std::uint64_t bytes) {
        const double kib = static_cast<double>(bytes) / 1024;
        if (series.test->measure != Measure::Latency) return kib * 1048576000.0 * series.threads();
        return series.chase == ChaseOrder::PageGroups ? kib / 2 : kib;
    }

    void start(const SweepSeries& series, std::uint64_t largestBytes) override {
        started.push_back({series, largestBytes});
        current = series;
    }
    PointOutcome measure(std::uint64_t bytes, Spread& value) override {
        if (stopAfter >= 0 && static_cast<int>(measured.size()) == stopAfter) {
            requestInterrupt(SIGNAL_INT);
            return PointOutcome::Stopped;
        }
        const PointOutcome outcome = refuse ? refuse(current, bytes) : PointOutcome::Measured;
        if (outcome != PointOutcome::Measured) return outcome;
        measured.push_back(bytes);
        // A spread of 2 % on either side: a calm machine's.
        const double median = figure(current, bytes);
        value = Spread{median, median * 0.98, median * 1.02};
        return PointOutcome::Measured;
    }
    void finish() override { ++finished; }
    PagesObtained pages() override { return pagesGiven ? pagesGiven(current) : PagesObtained{}; }
    std::string kernel() override {
        return current.test->measure == Measure::Latency ? "chase" : bandwidthKernel;
    }
    std::string bandwidthKernel = "words";

private:
    SweepSeries current;
};
