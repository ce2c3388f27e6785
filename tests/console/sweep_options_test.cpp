/*
 * Checks how a sweep's command line is read, in two steps: sweepRequested decides from the raw
 * arguments whether this reader applies, and parseSweepArguments turns them into options or an
 * error. Nothing is measured, so plain argument lists are the whole input. Options are looked at
 * only after ok is found true, the error text only after it is found false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cli/sweep_options.h"

namespace {

using Args = std::vector<std::string>;

TEST(SweepOptions, OnlySweepsLatencyAndChartsTakeTheirOwnReader) {
    // The test name counts in either spelling, in any letter case and anywhere in a list. A --help
    // beside --sweep turns the answer to false, and so does a "--" before it, which ends the
    // options.
    const struct {
        Args args;
        bool wanted;
    } cases[] = {
        {{"--sweep"}, true},
        {{"--sweep=4K:1M"}, true},
        {{"--test", "latency"}, true},
        {{"--test=fill,Latency"}, true},
        {{"--plot", "a.svg"}, true},
        {{"--test", "fill", "--size", "10"}, false},
        {{"--sweep", "--help"}, false},
        {{"--", "--sweep"}, false},
        {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(sweepRequested(c.args), c.wanted) << c.args.size();
}

TEST(SweepOptions, ReadsListsRangesAndTheChart) {
    // Mixes both spellings, "--plot=out.svg" and "--sweep 64K:16M", in one call.
    const SweepParse parsed =
        parseSweepArguments({"--sweep", "64K:16M", "--test", "fill,copy,latency", "--threads",
                             "1,all,4", "--kernel", "AVX2", "--plot=out.svg", "--format", "json"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const SweepOptions& o = parsed.options;
    EXPECT_TRUE(o.sweep);
    EXPECT_EQ(o.from, 64u << 10);
    EXPECT_EQ(o.to, 16u << 20);
    // Pointers are compared, so the parser must hand out the catalogue's own rows, in the order
    // typed.
    EXPECT_EQ(o.tests, (std::vector<const TestRow*>{findTest("fill"), findTest("copy"),
                                                    findTest("latency")}));
    // "all" stays a marker in its place between 1 and 4: the list is neither sorted nor resolved
    // to a count here.
    EXPECT_EQ(o.threads, (std::vector<int>{1, ALL_THREADS, 4}));
    EXPECT_EQ(o.kernel, "avx2");
    EXPECT_EQ(o.plotPath, "out.svg");
    EXPECT_EQ(o.format, OutputFormat::Json);
}

TEST(SweepOptions, DefaultsToTheWholeRangeAndLatencyAloneToItsSize) {
    // The range may be left out: the option that follows is not taken for it, and 4 KiB to 1 GiB
    // applies.
    const SweepParse sweep = parseSweepArguments({"--sweep", "--test", "read"});
    ASSERT_TRUE(sweep.ok) << sweep.error;
    EXPECT_EQ(sweep.options.from, 4096u);
    EXPECT_EQ(sweep.options.to, 1u << 30);
    const SweepParse alone = parseSweepArguments({"--test", "latency", "--size", "1.5G"});
    ASSERT_TRUE(alone.ok) << alone.error;
    EXPECT_FALSE(alone.options.sweep);
    // 1.5G is 1.5 * 2^30 = 3 * 2^29 = 1610612736 bytes.
    EXPECT_EQ(alone.options.bytes, 3u << 29);
}

TEST(SweepOptions, NamesTheFaultyArgument) {
    // A fragment of the message. For example, 4K:6K fails because 6144 is no multiple of 4096, and
    // "fill," because its trailing comma leaves an empty name.
    const struct {
        Args args;
        const char* error;
    } cases[] = {
        {{"--sweep", "64K:4K"}, "--sweep needs FROM at most TO"},
        {{"--sweep=4K"}, "--sweep takes FROM:TO"},
        {{"--sweep", "4K:6K"}, "--sweep needs sizes of whole 4 KiB pages"},
        {{"--sweep", "--test", "fill,bogus"}, "unknown test 'bogus'"},
        {{"--sweep", "--test", "fill,"}, "unknown test ''"},
        {{"--sweep", "--threads", "1,0"}, "--threads takes counts"},
        {{"--sweep", "--threads"}, "--threads needs a value"},
        {{"--sweep", "--cycles", "3"}, "unknown option '--cycles' in a sweep"},
        {{"--test", "fill,copy"}, "need --sweep"},
        {{"--test", "latency", "--plot", "a.svg"}, "--plot needs --sweep"},
        {{"--sweep", "--plot="}, "--plot needs a file name"},
        {{"--sweep", "junk"}, "--sweep takes FROM:TO"},
    };
    for (const auto& c : cases) {
        const SweepParse parsed = parseSweepArguments(c.args);
        EXPECT_FALSE(parsed.ok) << c.error;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

}  // namespace
