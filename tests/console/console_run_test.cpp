// The whole tool on a steady fake machine: what it prints, where, and the
// exit code it gives.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "console/cli/console_text.h"
#include "console/report/records.h"
#include "console/sys/interrupt.h"
#include "engine/catalogue.h"
#include "engine/measurement_worker.h"
#include "tests/console/tool_run_fixture.h"

namespace {

using nlohmann::json;
using ConsoleRun = ToolRunTest<SteadyMachine>;

// Expected for the default selection: a cycle is 100 passes of 100 MB at 10 ms, so 10,485,760,000
// bytes in one second, which divided by 1,048,576,000 gives 10.00. The machine never varies, so
// min, median and max coincide.
const std::string STEADY_SUMMARY =
    "Summary: Fill Memory on 100 Mega Byte, 3 cycles: min 10.00, median 10.00, max 10.00 GB / "
    "sec. (GB = 1,048,576,000 bytes)";

TEST_F(ConsoleRun, PrintsTheDialogsLineForEachCycleThenASummary) {
    EXPECT_EQ(run({"--cycles", "3"}), 0);
    // Three result lines and the summary. This is an ASSERT because the indexing below would run
    // past the end of a shorter vector.
    ASSERT_EQ(output.outLines.size(), 4u);
    for (int cycle = 1; cycle <= 3; ++cycle)
        EXPECT_EQ(output.outLines[cycle - 1],
                  "Fill Memory : " + composeResultLine(steady100MbTally(), cycle));
    EXPECT_EQ(output.outLines[3], STEADY_SUMMARY);
    EXPECT_TRUE(output.errLines.empty());
    // 3 cycles x 100 passes. At 100 MB a cycle stops after 100 passes, one fewer than the 101 that
    // the 1 MB and 10 MB cycles need to get past 1000 ms.
    EXPECT_EQ(machine.passes, 300);  // no cycle beyond the third is measured
    EXPECT_EQ(machine.live, 0);
}

TEST_F(ConsoleRun, LabelsTheLineWithTheChosenTest) {
    facts.caches.clear();
    EXPECT_EQ(run({"--test", "Mem Copy", "--size", "10", "--cycles", "1"}), 0);
    ASSERT_EQ(output.outLines.size(), 2u);
    // rfind with position 0 can match only at the start of the string, so a result of 0 means
    // "starts with". The same idiom is used throughout these tests.
    EXPECT_EQ(output.outLines[0].rfind("Mem Copy : ", 0), 0u) << output.outLines[0];
    // The trailing colon and space pin the singular "1 cycle" as well as the size.
    EXPECT_EQ(output.outLines[1].rfind("Summary: Mem Copy on 10 Mega Byte, 1 cycle: ", 0), 0u);
}

TEST_F(ConsoleRun, JsonIsARunRecordThenCyclesThenASummary) {
    EXPECT_EQ(run({"--format", "json", "--cycles", "2", "--test", "zero"}), 0);
    ASSERT_EQ(output.outLines.size(), 4u);
    std::vector<json> records;
    for (const std::string& line : output.outLines) {
        // The last argument turns exceptions off: a malformed line yields a discarded value, which
        // the next check reports together with the line itself, instead of ending the test with an
        // exception.
        records.push_back(json::parse(line, nullptr, false));
        ASSERT_FALSE(records.back().is_discarded()) << line;
    }
    EXPECT_EQ(records[0]["record"], "run");
    // The kernel by its name, whatever the size; what it runs beside it.
    EXPECT_EQ(records[0]["kernel"], "words");
    // Compared with the same function the tool's --list test uses, since the instruction is looked
    // up rather than fixed as a literal here.
    EXPECT_EQ(records[0]["instructions"], kernelInstruction(Kernel::Zero));
    EXPECT_EQ(records[0]["start_utc"], facts.startUtc);
    // The run record takes index 0, so a cycle's record index equals its cycle number.
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(records[i]["record"], "cycle");
        EXPECT_EQ(records[i]["test"], "Zero Memory");
        EXPECT_EQ(records[i]["cycle"], i);
        // 100 passes x 104,857,600 bytes is 10,485,760,000 bytes in 1000 ms. The next field is the
        // same speed divided by 1,048,576,000, hence exactly 10.0.
        EXPECT_EQ(records[i]["bytes_per_second"], 10485760000ull);
        EXPECT_EQ(records[i]["gb_per_second"], 10.0);
    }
    EXPECT_EQ(records[3]["record"], "summary");
    EXPECT_EQ(records[3]["cycles"], 2);
    EXPECT_EQ(records[3]["median_gb_per_second"], 10.0);
    // The text summary for a reader of the terminal.
    ASSERT_EQ(output.errLines.size(), 1u);
    // In json format standard output must stay parseable line by line, so the readable summary
    // goes to standard error.
    EXPECT_EQ(output.errLines[0].rfind("Summary: Zero Memory on 100 Mega Byte, 2 cycles", 0), 0u);
}

TEST_F(ConsoleRun, CsvStartsWithItsHeader) {
    // Two buffers of 1 MB would fit in an ordinary last-level cache, and the resulting note would
    // be a second line on standard error, where exactly one is expected below.
    facts.caches.clear();
    EXPECT_EQ(run({"--format", "csv", "--cycles", "2", "--size", "1"}), 0);
    ASSERT_EQ(output.outLines.size(), 3u);
    EXPECT_EQ(output.outLines[0], csvHeader());
    // 1 MB at 10 ms a pass: the cycle ends by time, on the first pass past 1000 ms.
    EXPECT_EQ(output.outLines[1],
              "Fill Memory,1,1,105906176,1010,104857600,1048576,0.10,1,words,2097152,,");
    // Differs from the first row only in the cycle number. 101 passes x 1,048,576 bytes is
    // 105,906,176 bytes; over 1010 ms that is 104,857,600 bytes a second, shown as 0.10. The field
    // after 2097152 is empty here because no finer clock is read; with one it holds the cycle's
    // nanoseconds.
    EXPECT_EQ(output.outLines[2],
              "Fill Memory,1,2,105906176,1010,104857600,1048576,0.10,1,words,2097152,,");
    ASSERT_EQ(output.errLines.size(), 1u);
    EXPECT_EQ(output.errLines[0].rfind("Summary: Fill Memory on 1 Mega Byte, 2 cycles", 0), 0u);
}

TEST_F(ConsoleRun, ACacheNoteComesBeforeASelectionThatFitsInTheLastLevel) {
    const std::string measures = ": the figures measure the cache, not main memory.";
    // Shared by the first three cases, which differ only in output format: the note's wording must
    // not depend on it.
    const std::string fits10 =
        "Note: both buffers (2 x 10 Mega Byte) fit in the 32 MiB level 3 "
        "cache the system reports" +
        measures;
    struct Case {
        std::vector<std::string> args;
        std::uint64_t lastLevelBytes;  // 0: the caches are unknown
        // The cache notes expected, in order; empty means that none may appear.
        std::vector<std::string> notes;
        bool virtualMachine = false;
    };
    // Several cases sit in pairs on a boundary. Two 10 MB buffers need exactly 20 MiB: a cache of
    // 20 MiB gets the note, one byte less does not, so an exact fit counts as fitting. The teams
    // do the same at 32 MiB (4 x 2 x 4 and 4 x 1 x 8). In a virtual machine, 4 x 2 x 8 MiB exceeds
    // 32 MiB, yet one thread's 16 MiB fits, which gives the softer note; a cache one byte below 16
    // MiB gives none.
    const Case cases[] = {
        {{"--size", "10"}, 32u << 20, {fits10}},
        {{"--size", "10", "--format", "json"}, 32u << 20, {fits10}},
        {{"--size", "10", "--format", "csv"}, 32u << 20, {fits10}},
        {{"--size", "100"}, 32u << 20, {}},
        {{"--size", "10"},
         20u << 20,
         {"Note: both buffers (2 x 10 Mega Byte) fit in the 20 MiB level 3 cache the system "
          "reports" +
          measures}},
        {{"--size", "10"}, (20u << 20) - 1, {}},
        {{"--size", "1"}, 0, {}},
        // Any size, and a team: all the threads' buffers together, as many as
        // the test holds (fill one, copy two).
        {{"--size", "64K", "--kernel", "libc", "--test", "copy"},
         32u << 20,
         {"Note: both buffers (2 x 64 KiB) fit in the 32 MiB level 3 cache the system reports" +
          measures}},
        {{"--size", "64K", "--kernel", "libc"},
         32u << 20,
         {"Note: the buffer (64 KiB) fits in the 32 MiB level 3 cache the system reports" +
          measures}},
        {{"--size", "4M", "--threads", "4", "--test", "copy"},
         32u << 20,
         {"Note: the buffers of the 4 threads (4 x 2 x 4 MiB) fit in the 32 MiB level 3 cache "
          "the system reports" +
          measures}},
        {{"--size", "4M", "--threads", "4", "--test", "copy"}, (32u << 20) - 1, {}},
        {{"--size", "8M", "--threads", "4"},
         32u << 20,
         {"Note: the buffers of the 4 threads (4 x 1 x 8 MiB) fit in the 32 MiB level 3 cache "
          "the system reports" +
          measures}},
        {{"--size", "8M", "--threads", "4"}, (32u << 20) - 1, {}},
        {{"--size", "10", "--threads", "2", "--test", "copy"}, 32u << 20, {}},
        // Sizes given by hand stand for the system's, whatever it reports.
        {{"--size", "10", "--caches", "L1=32K,L3=16M"}, 32u << 20, {}},
        {{"--size", "10", "--caches", "l3=64M,L2=1M"},
         0,
         {"Note: both buffers (2 x 10 Mega Byte) fit in the 64 MiB level 3 cache given by "
          "--caches" +
          measures}},
        // A virtual machine's reported sizes may not be the host's.
        {{"--size", "10"},
         32u << 20,
         {"Note: both buffers (2 x 10 Mega Byte) fit in the 32 MiB level 3 cache the system "
          "reports (in a virtual machine it may not be the host's)" +
          measures},
         true},
        // Its threads may share none of one cache, but each thread's buffers fit in one.
        {{"--size", "8M", "--threads", "4", "--test", "copy"},
         32u << 20,
         {"Note: the buffers of the 4 threads (4 x 2 x 8 MiB) are more than the 32 MiB level 3 "
          "cache the system reports, but in a virtual machine the threads may run on more than "
          "one of the host's caches: the figures may measure the cache, not main memory."},
         true},
        {{"--size", "8M", "--threads", "4", "--test", "copy"}, (16u << 20) - 1, {}, true},
        {{"--size", "100"}, 32u << 20, {}, true},
        {{"--size", "10", "--caches", "L3=64M"},
         32u << 20,
         {"Note: both buffers (2 x 10 Mega Byte) fit in the 64 MiB level 3 cache given by "
          "--caches" +
          measures},
         true},
    };
    for (const Case& c : cases) {
        // Lines from successive runs accumulate in the output, and the check on errLines[0] below
        // needs the first line of this run.
        output.errLines.clear();
        // Rebuilt for each case so that nothing carries over. The 32 KiB level 1 is smaller than
        // the smallest buffer in the table, 64 KiB, so it cannot cause a note by itself.
        facts.caches = {{1, CacheType::Data, 32768}};
        facts.virtualMachine.detected = c.virtualMachine;
        // With 0 no level 3 entry is added, which leaves level 1 as the largest cache reported.
        if (c.lastLevelBytes) facts.caches.push_back({3, CacheType::Unified, c.lastLevelBytes});
        std::vector<std::string> args = c.args;
        // One cycle is enough, and without a limit the run would not end by itself.
        args.insert(args.end(), {"--cycles", "1"});
        EXPECT_EQ(run(args), 0);
        // The cache notes; a team's threads, timed on this machine's clock,
        // may also be far enough apart for a note of their own.
        std::vector<std::string> notes;
        for (const std::string& line : output.errLines)
            if (line.rfind("Note: ", 0) == 0 && line.find("measure the cache") != std::string::npos)
                notes.push_back(line);
        // Every case puts --size first, so args[1] is the size and names the failing case.
        EXPECT_EQ(notes, c.notes) << args[1] << " in " << c.lastLevelBytes;
        // Before the selection's lines, on standard error in every format.
        if (!notes.empty()) {
            // Checked against the unfiltered lines: the note must precede everything else on
            // standard error, including the summary that json and csv put there.
            EXPECT_EQ(output.errLines[0], notes[0]);
        }
    }
}

TEST_F(ConsoleRun, BuffersThatCannotBeHadEndTheRunWithCode3) {
    // Refuses just the requests as large as a 1000 MB buffer; other sizes would still succeed.
    machine.refuse = [](std::uint32_t bytes) { return bytes == bufferBytesFor(1000); };
    EXPECT_EQ(run({"--size", "1000"}), EXIT_NO_MEMORY);  // no --cycles: it must not wait forever
    EXPECT_TRUE(output.outLines.empty());
    const std::vector<std::string> expected{"quillory: Not enough memory for 2 x 1000 Mega Byte"};
    EXPECT_EQ(output.errLines, expected);
    EXPECT_EQ(machine.live, 0);
}

TEST_F(ConsoleRun, TheDialogsSizesBeyondTheMemoryAreRefusedBeforeAnythingIsObtained) {
    // 1 GiB of room in the cgroup: two buffers of 1000 MB do not fit in its nine tenths.
    facts.caches.clear();
    // Nine tenths of 1 GiB is 921.6 MiB, less than the 2000 MiB that two large buffers need, while
    // two of 100 MB still fit. Half of 921.6 MiB is 471,859.2 KiB, and the size suggested in the
    // message lies just below that.
    availableMemory = [] { return MemoryRoom{1ull << 30, MemoryBound::Cgroup}; };
    int largeObtains = 0;
    // Counts requests for the large size but refuses nothing, so a count of 0 shows that the
    // memory check stopped the run before it asked for a buffer.
    machine.refuse = [&](std::uint32_t bytes) {
        largeObtains += bytes == bufferBytesFor(1000);
        return false;
    };
    EXPECT_EQ(run({"--all", "--cycles", "1"}), EXIT_NO_MEMORY);
    EXPECT_EQ(largeObtains, 0);
    const std::string refusal =
        "quillory: 1 thread with two buffers of 1000M each needs more than the 921.6 MiB this run "
        "may take: the cgroup allows 1 GiB more, and 90 % of it is used as the limit; what fits: "
        "--size 471856K with 1 thread";
    // One refusal for each of the three kernels measured, and no other line. The smaller sizes
    // still run, but the exit code reports the failure.
    EXPECT_EQ(output.errLines, std::vector<std::string>(3, refusal));
    EXPECT_EQ(machine.live, 0);
}

TEST_F(ConsoleRun, AllMeasuresEachKernelOnEverySizeAndTabulatesWhatItCould) {
    facts.caches.clear();
    machine.refuse = [](std::uint32_t bytes) { return bytes == bufferBytesFor(1000); };
    // One size that fails is enough for this code, even though the other three are measured and
    // tabulated.
    EXPECT_EQ(run({"--all", "--cycles", "2"}), EXIT_NO_MEMORY);

    // Per kernel: 3 sizes x (2 lines + summary); the fourth size only fails.
    // Mem Copy is Copy Memory's kernel and is not measured again. Each of
    // Copy Memory's summaries is followed by its figure in STREAM's counting.
    ASSERT_EQ(output.outLines.size(), 3u * 9 + 3 + 6);
    EXPECT_EQ(output.errLines.size(), 3u);
    // For each of three kernels, two cycles at 1 MB and 10 MB (101 passes each) and at 100 MB (100
    // passes): 604 passes, 1812 in all. Measuring Mem Copy as well would add another 604.
    EXPECT_EQ(machine.passes, 3 * (2 * 101 + 2 * 101 + 2 * 100));
    // The table is the last thing printed. Stepping back six lines is valid because the size was
    // asserted above.
    const std::vector<std::string> tail(output.outLines.end() - 6, output.outLines.end());
    const std::vector<std::string> expected = {
        "Median GB / sec. over 2 cycles (GB = 1,048,576,000 bytes)",
        "                1 MB    10 MB   100 MB  1000 MB",
        "Fill Memory     0.10     1.00    10.00        -",
        "Zero Memory     0.10     1.00    10.00        -",
        "Copy Memory     0.10     1.00    10.00        -",
        "Mem Copy runs the same kernel as Copy Memory: measured once, as Copy Memory.",
    };
    EXPECT_EQ(tail, expected);
    // Index 8 is the ninth line, the end of the first kernel's three sizes of three lines each;
    // index 9 must then open the next kernel.
    EXPECT_EQ(output.outLines[8],
              "Summary: Fill Memory on 100 Mega Byte, 2 cycles: min 10.00, median 10.00, max 10.00 "
              "GB / sec. (GB = 1,048,576,000 bytes)");
    EXPECT_EQ(output.outLines[9].rfind("Zero Memory : ", 0), 0u);
    // The colon matters: the table's closing line also mentions Mem Copy, but not as the label of
    // a result.
    for (const std::string& line : output.outLines)
        EXPECT_EQ(line.find("Mem Copy :"), std::string::npos) << line;
}

TEST_F(ConsoleRun, BadArgumentsPrintOneLineAndWhereHelpIsWithCode2) {
    EXPECT_EQ(run({"--size", "3x"}), EXIT_USAGE);
    EXPECT_TRUE(output.outLines.empty());
    const std::vector<std::string> expected{
        "quillory: unknown size '3x' (megabytes such as 100, or with K, M or G: 64K, 32M, 1.5G)",
        "Try 'quillory --help'."};
    EXPECT_EQ(output.errLines, expected);
    EXPECT_EQ(machine.passes, 0);
}

TEST_F(ConsoleRun, HelpListAndVersionMeasureNothing) {
    // Help wins over an unknown option beside it: the code is 0, and the check of errLines at the
    // end shows that --bogus is not complained about either.
    EXPECT_EQ(run({"--bogus", "-h"}), 0);
    ASSERT_FALSE(output.outLines.empty());
    EXPECT_EQ(output.outLines[0], "Usage: quillory [options]");
    output.outLines.clear();

    EXPECT_EQ(run({"--list"}), 0);
    // A lower bound that leaves room for further rows, yet guards the fixed indices read below.
    ASSERT_GT(output.outLines.size(), 2u + TEST_COUNT + SIZE_COUNT);
    const std::string stos = kernelInstruction(Kernel::Fill);
    const std::string movs = kernelInstruction(Kernel::Copy);
    EXPECT_EQ(output.outLines[1], "  0  fill     Fill Memory  " + stos + "  (default)");
    EXPECT_EQ(output.outLines[3], "  2  copy     Copy Memory  " + movs);
    EXPECT_EQ(output.outLines[4],
              "  3  memcopy  Mem Copy     " + movs + "  (the same kernel as Copy Memory)");
    // The terminal's own tests come from the test table.
    const auto listed = [&](const std::string& line) {
        // Matches whole lines wherever they stand, so spacing is checked but the order of these
        // rows is not.
        return std::find(output.outLines.begin(), output.outLines.end(), line) !=
               output.outLines.end();
    };
    for (const char* line :
         {"     read     Read Memory", "     scale    Scale Memory", "     add      Add Memory",
          "     triad    Triad Memory", "     3:1      3 Reads 1 Write", "     latency  Latency"})
        EXPECT_TRUE(listed(line)) << line;
    EXPECT_TRUE(listed("  100   100 Mega Byte  (default)"));
    output.outLines.clear();

    EXPECT_EQ(run({"-V"}), 0);
    ASSERT_EQ(output.outLines.size(), 1u);
    EXPECT_EQ(output.outLines[0], std::string("quillory ") + programVersion());
    // Covers all three runs above, because neither the pass count nor errLines is reset between
    // them.
    EXPECT_EQ(machine.passes, 0);
    EXPECT_TRUE(output.errLines.empty());
}

// Needs no machine, so it is a plain TEST on the usage text, the main part followed by the
// sweep's.
TEST(Usage, SaysWhatTheFiguresMeanAndEveryExitCode) {
    std::string text;
    std::vector<std::string> lines = usageLines("quillory");
    for (const std::string& line : sweepUsageLines()) lines.push_back(line);
    for (const std::string& line : lines) {
        // Keeps the text within an 80-column terminal without wrapping.
        EXPECT_LE(line.size(), 79u) << line;
        text += line + "\n";
    }
    // The lines are joined with newlines, so a phrase that contains one also pins where the text
    // breaks and how the next line is indented.
    for (const char* needed :
         {"GB / sec. is 1,048,576,000 bytes", "Mega Byte\nis 2^20 bytes",
          "written to the destination once", "2147483647", "-h, --help", "-V, --version", "  --  ",
          "last-level cache", "0 done", "2 bad arguments", "3 buffers",
          "4 a line could not be written", "5 the destination", "130 Ctrl+C", "143 SIGTERM",
          "129 SIGHUP", "149 Ctrl+Break", "scale, add, triad (STREAM's kernels on doubles)",
          "3:1 (three\n                 streams read, one written)",
          "read, scale,\n                        add, triad, 3:1, latency"})
        EXPECT_NE(text.find(needed), std::string::npos) << needed;
}

}  // namespace
