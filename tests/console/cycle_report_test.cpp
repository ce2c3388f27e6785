// Summaries and the median table, from figures chosen by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/report/cycle_report.h"

namespace {

// The figures come unsorted on purpose. An odd count takes the middle one; an even count takes the
// mean of the middle two, so 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. Duplicates stay in: 1,
// 2, 2, 2, 9 gives 2.
TEST(CycleReport, StatsTakeTheMiddleOfTheSortedFigures) {
    struct Case {
        std::vector<double> figures;
        double minimum, median, maximum;
    };
    const Case cases[] = {
        {{5.0}, 5.0, 5.0, 5.0},
        {{7.0, 1.0, 3.0}, 1.0, 3.0, 7.0},
        {{4.0, 1.0, 3.0, 2.0}, 1.0, 2.5, 4.0},
        {{2.0, 2.0, 9.0, 2.0, 1.0}, 1.0, 2.0, 9.0},
    };
    for (const Case& c : cases) {
        const CycleStats s = statsOf(c.figures);
        EXPECT_EQ(s.cycles, static_cast<int>(c.figures.size()));
        EXPECT_DOUBLE_EQ(s.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(s.median, c.median);
        EXPECT_DOUBLE_EQ(s.maximum, c.maximum);
    }
    // An empty list is allowed and is recognised by its count of 0, which the summary and STREAM
    // lines below rely on to leave out figures.
    EXPECT_EQ(statsOf({}).cycles, 0);
}

TEST(CycleReport, SummaryNamesTheSelectionItsFiguresAndWhatAGbIs) {
    // The first two arguments are rows of the test and size tables, here Fill Memory and 100 Mega
    // Byte. Rounding to two decimals happens in the line: 6.111 is shown as 6.11.
    EXPECT_EQ(summaryLine(0, 2, statsOf({6.111, 6.02, 6.2})),
              "Summary: Fill Memory on 100 Mega Byte, 3 cycles: min 6.02, median 6.11, max 6.20 GB "
              "/ sec. (GB = 1,048,576,000 bytes)");
    EXPECT_EQ(summaryLine(3, 0, statsOf({12.5})),
              "Summary: Mem Copy on 1 Mega Byte, 1 cycle: min 12.50, median 12.50, max 12.50 GB / "
              "sec. (GB = 1,048,576,000 bytes)");
    // With no cycle there is no min, median or max to show, so the line says so and drops the unit
    // as well.
    EXPECT_EQ(summaryLine(1, 3, statsOf({})),
              "Summary: Zero Memory on 1000 Mega Byte, no cycle completed");
}

TEST(CycleReport, StreamsCountingIsTheBestCycleReadAndWrittenInMillionsOfBytes) {
    // Leaves its parenthesis open; each expected line closes it after the number of cycles.
    const std::string tail = " MB/s in STREAM's counting (bytes read and written, MB = 10^6 bytes";
    // The factor is the number of streams read and written: 3 for triad and add, 2 for copy and
    // scale. Copy's best, 1.5, gives 1.5 x 1,048,576,000 x 2 = 3,145,728,000 bytes, shown as
    // 3,145.7. Tests outside STREAM's four get an empty line even with a cycle, and so does
    // memcopy, although it shares copy's kernel.
    const struct {
        const char* test;
        std::vector<double> cycles;  // GB / sec., GB = 1,048,576,000 bytes written
        std::string line;
    } cases[] = {
        // 10 x 1,048,576,000 x 3 (two read, one written) is 31,457,280,000 bytes.
        {"triad", {9.0, 10.0, 9.5}, "Triad: 31,457.3" + tail + ", the best of 3 cycles)"},
        {"add", {0.0001}, "Add: 0.3" + tail + ", the best of 1 cycle)"},
        {"copy", {1.5, 1.4}, "Copy: 3,145.7" + tail + ", the best of 2 cycles)"},
        {"scale", {1000.0}, "Scale: 2,097,152.0" + tail + ", the best of 1 cycle)"},
        {"scale", {}, ""},  // no cycle, no figure
        {"3:1", {5.0}, ""},
        {"memcopy", {5.0}, ""},
        {"read", {5.0}, ""},
    };
    // The result of findTest is dereferenced at once, so every name in the table must be one it
    // knows.
    for (const auto& c : cases)
        EXPECT_EQ(streamCountingLine(*findTest(c.test), statsOf(c.cycles)), c.line) << c.test;
}

TEST(CycleReport, MedianTableHasARowPerKernelAndSizesAsColumns) {
    // Indexed by test row, then size column; each cell holds the figures of its cycles, and an
    // empty cell is shown as a dash.
    MedianTable samples = emptyMedianTable();
    samples[0][0] = {30.0, 31.5, 29.0};
    samples[0][3] = {9.876};
    // An even count again: the median of 12 and 14 is shown as 13.00.
    samples[2][1] = {12.0, 14.0};
    samples[3][2] = {100.25};  // not measured by a run; never shown
    const std::vector<std::string> expected = {
        "Median GB / sec. over 3 cycles (GB = 1,048,576,000 bytes)",
        "                1 MB    10 MB   100 MB  1000 MB",
        "Fill Memory    30.00        -        -     9.88",
        "Zero Memory        -        -        -        -",
        "Copy Memory        -    13.00        -        -",
        "Mem Copy runs the same kernel as Copy Memory: measured once, as Copy Memory.",
    };
    // The heading's count is the argument, not taken from the cells: Fill Memory at 1000 MB holds
    // a single figure under "over 3 cycles".
    EXPECT_EQ(medianTableLines(samples, 3), expected);
    EXPECT_EQ(medianTableLines(samples, 1)[0],
              "Median GB / sec. over 1 cycle (GB = 1,048,576,000 bytes)");
}

// The words beside a team's spread: which thread was slowest and what the
// run saw that may explain it, and why the total can be below one thread.
TEST(CycleReport, TeamSpreadNotesSayWhichThreadAndWhy) {
    // The CPU of each thread, by position; -1 stands for a thread that is not pinned, and the note
    // then names no CPU.
    const std::vector<int> pinned{0, 1, 2, 3}, loose(4, -1);
    // Threads are numbered from 1 in the text, so the third figure, 0.27, belongs to thread 3,
    // while its CPU keeps its own number, 2.
    const std::string slow =
        "Note: thread 3 of 4 (CPU 2) was the slowest, 0.27 GB / sec. against 11.59; ";
    const std::string total =
        "Note: all 4 threads together made 9.50 GB / sec., less than the fastest thread's own "
        "11.59: a thread's figure is its bytes over the time from the common start to its own "
        "end, the total is every thread's bytes over the time to the last thread's end";
    // Kept apart from the start of the note because the lag goes between them: 12.34 is shown as
    // 12.3 ms, and a lag of 0 leaves the phrase out.
    const std::string totalEnd =
        ", so threads that end late, or move few bytes while the others wait, hold the total "
        "below the sum of the threads' figures.";
    // A team is given as its threads' figures, their CPUs, the total, the lag in milliseconds, the
    // cores and a description of the load. The two notes are independent: one needs a thread far
    // behind the fastest, the other a total below the fastest thread, and when both apply the
    // slowest thread comes first. A single thread gets neither, even with a total below its own
    // figure.
    const struct {
        const char* name;
        TeamSpread team;
        std::vector<std::string> notes;
    } cases[] = {
        {"close together", {{11.0, 11.59, 10.2, 11.3}, pinned, 44.0, 0.4, 4, ""}, {}},
        {"calm and pinned",
         {{11.0, 11.59, 0.27, 11.3}, pinned, 34.0, 0.2, 4, ""},
         {slow + "no high load was seen: another program, the system or, in a virtual machine, the "
                 "host may still have taken its CPU for a while."}},
        {"other programs",
         {{11.0, 11.59, 0.27, 11.3}, pinned, 34.0, 0, 4, "load 12.4 on 4 CPUs"},
         {slow + "load 12.4 on 4 CPUs: other programs were using the CPUs."}},
        {"not pinned, more threads than cores",
         {{11.0, 11.59, 0.27, 11.3}, loose, 34.0, 0, 2, ""},
         {"Note: thread 3 of 4 was the slowest, 0.27 GB / sec. against 11.59; the threads were "
          "not pinned: the system may have put two on one CPU or moved them; 4 threads on 2 "
          "cores: some share a core."}},
        {"a total below its fastest thread",
         {{11.0, 11.59, 10.2, 11.3}, pinned, 9.5, 12.34, 4, ""},
         {total + " (here 12.3 ms after the first's)" + totalEnd}},
        {"both, no lag known",
         {{11.0, 11.59, 0.27, 11.3}, pinned, 9.5, 0, 4, ""},
         {slow + "no high load was seen: another program, the system or, in a virtual machine, the "
                 "host may still have taken its CPU for a while.",
          total + totalEnd}},
        // Equal as the lines show them: 11.594 and 11.586 both read 11.59.
        {"a total equal as shown", {{11.0, 11.594, 10.2, 11.3}, pinned, 11.586, 3, 4, ""}, {}},
        {"one thread", {{0.27}, {0}, 0.1, 0, 4, "load 12.4 on 4 CPUs"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(teamSpreadNotes(c.team), c.notes) << c.name;
}

}  // namespace
