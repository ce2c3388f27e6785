// The core of every measuring cycle: passes until the clock passes the
// cycle's limit or the pass budget is spent. The dialog's worker reads its
// clock after every pass; a team thread at small sizes reads it only every
// few passes, so that reading the time costs little beside the passes.
#pragma once

#include <cstdint>

// What a cycle drives: one pass, and the time since the cycle's start in
// whatever unit the caller's clock counts.
class CycleSteps {
public:
    virtual ~CycleSteps() = default;
    virtual void pass() = 0;
    virtual std::uint64_t elapsed() = 0;
    // Asked at each reading of the clock; true ends the cycle at once.
    virtual bool stopped() { return false; }
};

struct CycleRule {
    std::uint64_t limit = 0;      // the cycle ends at the first reading past this
    std::int64_t passBudget = 1;  // and after at most this many passes
    std::uint64_t batchSpan = 0;  // 0: read after every pass; else grow the batch to last this
};

struct CycleRun {
    std::int64_t passes = 0;
    std::int64_t passesLeft = 0;  // the budget left, the last pass still counted in it
    std::uint64_t elapsed = 0;    // read once more after the last pass
    bool stopped = false;
};

// `batch` is the number of passes between two readings of the clock; it
// carries over from one cycle to the next, so a team thread finds its pace once.
CycleRun runCycle(CycleSteps& steps, const CycleRule& rule, std::uint64_t& batch);
