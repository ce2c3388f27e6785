// The command line against the plan it yields, as tables: every mode reads
// the same options, and every option either shapes the plan or is refused
// with one line that names it and says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cli/run_plan.h"
#include "tests/common/catalogue_rows.h"

namespace {

using Args = std::vector<std::string>;

// Four CPUs in two cores of one package; SSE2 and AVX2 but no AVX-512.
MachineView machine() {
    // A made-up machine, handed to parsePlan as an argument, keeps the tables below independent of
    // the computer that runs the tests.
    MachineView view;
    // For ids 0 to 3, id % 2 gives 0, 1, 0, 1 and id / 2 gives 0, 0, 1, 1, so no two CPUs share
    // both values. The teams expected further down, such as {0, 1} for two threads, depend on this
    // layout.
    for (int id = 0; id < 4; ++id) view.topology.cpus.push_back({id, id % 2, 0, 0, id / 2});
    // The feature bits decide which kernels can be asked for. Adding AVX-512 here would break the
    // rows that expect avx512 to be refused, and perhaps those that expect avx2 for --stream.
    view.features = FEATURE_SSE2 | FEATURE_AVX2 | FEATURE_PREFETCHW;
    return view;
}

// Brackets keep the arguments apart in a failure message: {"--test", "mem copy"} reads
// [--test][mem copy], and an empty argument still shows as [].
std::string lineOf(const Args& args) {
    std::string line;
    for (const std::string& a : args) line += "[" + a + "]";
    return line;
}

constexpr auto M = PlanAction::Measure;
constexpr auto ALL = PlanAction::MeasureAll;
constexpr auto SWEEP = PlanAction::Sweep;
constexpr auto LAT = PlanAction::Latency;
constexpr auto TXT = OutputFormat::Text;
// Used together with MIB_100: rows that name no size expect this index and 100 MiB, so a changed
// default shows up in both columns.
constexpr int S0 = DEFAULT_SIZE_INDEX;
constexpr std::uint64_t MIB_100 = 100ull << 20;

// A row states the whole outcome, defaults included, so an option that disturbs a field it has no
// business with is caught too.
struct ValidCase {
    Args args;
    PlanAction action;
    const char* test;
    int size;  // the catalogue's row, -1 for any other
    // Kept apart from the row index because a size outside the catalogue has bytes but no row: 64K
    // is -1 with 65536 bytes.
    std::uint64_t bytes;
    // 0 stands for no limit, where the run goes on until it is stopped. A plain --all expects 3
    // and the tables 5 unless --cycles says otherwise.
    int cycles;
    OutputFormat format;
};

// Sizes are matched by value, not spelling: 1024k is 1 MiB and finds the row of 1, while 010 is
// read as decimal 10, not octal 8. 1.5G is 1536 MiB and has no row. Among actions, help outranks
// version, version outranks the list, and the list outranks --all, which then leaves cycles at 0
// instead of 3. Help wins even where --test was waiting for a value.
const ValidCase VALID[] = {
    {{}, M, "fill", S0, MIB_100, 0, TXT},  // the dialog's defaults, until Ctrl+C
    {{"--test", "zero"}, M, "zero", S0, MIB_100, 0, TXT},
    {{"--test", "copy"}, M, "copy", S0, MIB_100, 0, TXT},
    {{"--test", "memcopy"}, M, "memcopy", S0, MIB_100, 0, TXT},
    {{"--test", "Zero Memory"}, M, "zero", S0, MIB_100, 0, TXT},
    {{"--test", "mem copy"}, M, "memcopy", S0, MIB_100, 0, TXT},
    {{"--test", "COPY MEMORY"}, M, "copy", S0, MIB_100, 0, TXT},
    {{"--test", "0"}, M, "fill", S0, MIB_100, 0, TXT},
    {{"--test", "3"}, M, "memcopy", S0, MIB_100, 0, TXT},
    {{"--test=read"}, M, "read", S0, MIB_100, 0, TXT},
    {{"--size", "1"}, M, "fill", sizeRow(1), 1ull << 20, 0, TXT},
    {{"--size=1000"}, M, "fill", sizeRow(1000), 1000ull << 20, 0, TXT},
    // The catalogue's sizes however written stay the dialog's selection.
    {{"--size", "010"}, M, "fill", sizeRow(10), 10ull << 20, 0, TXT},
    {{"--size", "1024k"}, M, "fill", sizeRow(1), 1ull << 20, 0, TXT},
    {{"--size", "64K"}, M, "fill", -1, 64ull << 10, 0, TXT},
    {{"--size", "1.5G"}, M, "fill", -1, 1536ull << 20, 0, TXT},
    {{"--size", "64K", "--size", "100"}, M, "fill", S0, MIB_100, 0, TXT},  // the later counts
    {{"--cycles", "2147483647"}, M, "fill", S0, MIB_100, 2147483647, TXT},
    {{"--format", "JSON", "--format", "csv"}, M, "fill", S0, MIB_100, 0, OutputFormat::Csv},
    {{"--all"}, ALL, "fill", S0, MIB_100, 3, TXT},
    {{"--cycles", "1", "--all", "--threads", "2"}, ALL, "fill", S0, MIB_100, 1, TXT},
    {{"--list"}, PlanAction::List, "fill", S0, MIB_100, 0, TXT},
    {{"--all", "--list"}, PlanAction::List, "fill", S0, MIB_100, 0, TXT},
    {{"--version", "--list"}, PlanAction::Version, "fill", S0, MIB_100, 0, TXT},
    {{"-V"}, PlanAction::Version, "fill", S0, MIB_100, 0, TXT},
    // --help wins over every other argument, errors included.
    {{"--help", "--bogus"}, PlanAction::Help, "fill", S0, MIB_100, 0, TXT},
    {{"--size", "3", "-h"}, PlanAction::Help, "fill", S0, MIB_100, 0, TXT},
    {{"--test", "--help"}, PlanAction::Help, "fill", S0, MIB_100, 0, TXT},
    {{"--kernel", "avx512", "--help"}, PlanAction::Help, "fill", S0, MIB_100, 0, TXT},
    {{"--cycles", "2", "--"}, M, "fill", S0, MIB_100, 2, TXT},
    // Latency: one figure at the size, default 100 MiB; --cycles that many figures.
    {{"--test", "latency"}, LAT, "latency", S0, MIB_100, 0, TXT},
    {{"--test", "latency", "--cycles", "2", "--size", "1.5G"},
     LAT,
     "latency",
     -1,
     1536ull << 20,
     2,
     TXT},
    {{"--sweep", "--test", "read"}, SWEEP, "read", S0, MIB_100, 0, TXT},
    {{"--sweep", "4K:8K", "--pin", "none", "--cycles", "2"}, SWEEP, "fill", S0, MIB_100, 2, TXT},
    // The tables' runs: their own size (0 until the machine's caches say), five cycles.
    {{"--stream"}, PlanAction::Stream, "fill", -1, 0, 5, TXT},
    {{"--mixes", "--size", "100", "--cycles", "1", "--format", "json"},
     PlanAction::Mixes,
     "fill",
     -1,
     MIB_100,
     1,
     OutputFormat::Json},
};

TEST(ParsePlan, ValidLinesGiveTheirPlan) {
    for (const ValidCase& c : VALID) {
        const std::string line = lineOf(c.args);
        const PlanParse r = parsePlan(c.args, machine());
        // The plan of a refused line means nothing, so the test stops here instead of reading it.
        // The rows after a refused one are then not tried in that run.
        ASSERT_TRUE(r.ok) << line << ": " << r.error;
        EXPECT_EQ(r.plan.action, c.action) << line;
        // Compares the text of the names; comparing the pointers would depend on where the strings
        // are stored.
        EXPECT_STREQ(r.plan.test().name, c.test) << line;
        EXPECT_EQ(r.plan.sizeIndex, c.size) << line;
        EXPECT_EQ(r.plan.bytes, c.bytes) << line;
        EXPECT_EQ(r.plan.cycles, c.cycles) << line;
        EXPECT_EQ(r.plan.format, c.format) << line;
    }
}

// Covers what ValidCase leaves out: who runs the threads, with which kernel, and whether the
// dialog's loop is used.
struct TeamCase {
    Args args;
    // The outer list has one entry for each distinct thread count, the inner one an entry for each
    // thread, so {{-1, -1}} is a single team of two unbound threads.
    std::vector<std::vector<int>> teams;  // each count's CPUs, -1 unbound
    std::string kernel;                   // as asked for
    // In the table this holds just for one unbound thread with the words kernel on a default test
    // and size. Changing any one of these, as --pin cores, --kernel=auto, --size 64K or --test
    // read do, gives false.
    bool dialogs;                         // measured by the dialog's own loop
};

// Traced on the four CPUs: 1,all,4 becomes 1, 4, 4, and the repeated 4 is dropped, leaving the
// teams {0} and {0, 1, 2, 3}. One thread stays unbound outside a sweep until --pin cores binds it
// to CPU 0. The kernel's name is expected in lower case however it was typed, and a later --kernel
// replaces an earlier auto.
const TeamCase TEAMS[] = {
    {{}, {{-1}}, "words", true},
    {{"--threads", "1"}, {{-1}}, "words", true},
    {{"--threads", "4"}, {{0, 1, 2, 3}}, "words", false},
    // "all" is the CPUs the process may use; the same count is one team.
    {{"--threads=ALL"}, {{0, 1, 2, 3}}, "words", false},
    {{"--threads", "1", "--pin", "cores"}, {{0}}, "words", false},
    {{"--threads", "4", "--pin", "none"}, {{-1, -1, -1, -1}}, "words", false},
    {{"--kernel", "AVX2-Prefetch"}, {{-1}}, "avx2-prefetch", false},
    {{"--kernel", "auto", "--kernel", "words"}, {{-1}}, "words", true},
    {{"--kernel=auto"}, {{-1}}, "auto", false},
    {{"--size", "64K"}, {{-1}}, "words", false},
    {{"--test", "read"}, {{-1}}, "words", false},
    // A sweep pins even one thread: its points are short.
    {{"--sweep", "--threads", "1,all,4"}, {{0}, {0, 1, 2, 3}}, "words", false},
    {{"--sweep", "--threads", "2", "--pin", "none"}, {{-1, -1}}, "words", false},
    // The tables run on every CPU unless told otherwise.
    // STREAM's table: the widest plain stores, as a compiler makes of its loops.
    {{"--stream"}, {{0, 1, 2, 3}}, "avx2", false},
    {{"--stream", "--kernel", "words"}, {{0, 1, 2, 3}}, "words", false},
    {{"--mixes", "--kernel", "stream", "--threads", "2"}, {{0, 1}}, "stream", false},
    {{"--stream", "--threads", "1"}, {{-1}}, "avx2", false},
    {{"--mixes"}, {{0, 1, 2, 3}}, "auto", false},  // the peak: each mix's fastest kernel
};

TEST(ParsePlan, ThreadCountsBecomeTheirCpusAndTheKernelIsResolvedOnce) {
    for (const TeamCase& c : TEAMS) {
        const std::string line = lineOf(c.args);
        const PlanParse r = parsePlan(c.args, machine());
        ASSERT_TRUE(r.ok) << line << ": " << r.error;
        std::vector<std::vector<int>> teams;
        // Copies just the CPU numbers, so that the teams can be compared, and printed on failure,
        // as plain nested lists.
        for (const PlannedTeam& team : r.plan.teams) teams.push_back(team.cpus);
        EXPECT_EQ(teams, c.teams) << line;
        EXPECT_EQ(r.plan.kernelName, c.kernel) << line;
        // The kernel pointer is null exactly when the name is auto. Code that uses the pointer has
        // to handle that case; for any other name the kernel is already resolved here.
        EXPECT_EQ(r.plan.kernel == nullptr, c.kernel == "auto") << line;
        EXPECT_EQ(r.plan.isDialogs(), c.dialogs) << line;
    }
}

TEST(ParsePlan, ASweepReadsItsRangeTestsAndChart) {
    // Mixes both spellings, a value after a space and one after an equals sign, and puts latency
    // in a list with bandwidth tests, which a sweep allows.
    const PlanParse r = parsePlan(
        {"--sweep", "64K:16M", "--test", "fill,copy,latency", "--plot=out.svg", "--format", "json"},
        machine());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.plan.sweepFrom, 64u << 10);
    EXPECT_EQ(r.plan.sweepTo, 16u << 20);
    // Compares pointers: the plan must refer to the same rows that findTest returns, not to
    // copies, and keep them in the order given.
    EXPECT_EQ(r.plan.tests, (std::vector<const TestRow*>{findTest("fill"), findTest("copy"),
                                                         findTest("latency")}));
    EXPECT_EQ(r.plan.plotPath, "out.svg");
    // --sweep may stand without a range, and then both ends come from the defaults.
    const PlanParse whole = parsePlan({"--sweep"}, machine());
    EXPECT_EQ(whole.plan.sweepFrom, SWEEP_DEFAULT_FROM);
    EXPECT_EQ(whole.plan.sweepTo, SWEEP_DEFAULT_TO);
}

TEST(ParsePlan, CachesGivenByHandAreTheLevelsInOrder) {
    // Given as 3, 1, 2 and with one lower-case l, so the test shows both that the levels are
    // sorted and that case does not matter.
    const PlanParse r = parsePlan({"--caches", "l3=36608K,L1=48K,L2=1.25M"}, machine());
    ASSERT_TRUE(r.ok) << r.error;
    // Must stop the test on a wrong count, because the loop below indexes three entries.
    ASSERT_EQ(r.plan.caches.size(), 3u);
    // 1.25M is 1280 KiB, and 36608K is 35.75 MiB, so sizes need not be powers of two. Level 1 is
    // taken as a data cache, the levels above it as unified.
    const struct {
        int level;
        CacheType type;
        std::uint64_t bytes;
    } expected[] = {{1, CacheType::Data, 48u << 10},
                    {2, CacheType::Unified, 1280u << 10},
                    {3, CacheType::Unified, 36608u << 10}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.plan.caches[i].level, expected[i].level);
        EXPECT_EQ(r.plan.caches[i].type, expected[i].type);
        EXPECT_EQ(r.plan.caches[i].bytes, expected[i].bytes);
    }
    // An empty list is how the plan says that no caches were given by hand.
    EXPECT_TRUE(parsePlan({"--size", "10"}, machine()).plan.caches.empty());
}

// Ends in an open "not " so that a row can append the quoted culprit. These strings are built at
// start-up in the order they are defined, so they must stay above the INVALID table that joins
// them.
const std::string CACHE_LEVELS =
    "--caches takes levels L1 to L4 with their sizes such as L1=32K,L2=512K,L3=64M, not ";
// Starts with a space because it follows the level's name, as in "'512' is no size for L2".
const std::string CACHE_SIZES = " (a whole number of 4 KiB pages with K, M or G: 48K, 1.25M, 64M)";

struct PagesCase {
    Args args;
    // Order counts in the comparison, since a sweep measures the sizes in the order they were
    // asked for.
    std::vector<PageChoice> pages;
    bool dialogs;  // measured by the dialog's own loop, on the system's pages
};

constexpr auto SMALL = PageChoice::Small;
constexpr auto HUGE_PAGES = PageChoice::Huge;

// Two ways to repeat are told apart. A second --pages option replaces the first, so small then
// huge leaves huge alone. Within one comma list a repeated size is dropped and its first place
// kept, so huge,small,huge gives huge, small.
const PagesCase PAGES[] = {
    {{}, {PageChoice::System}, true},
    {{"--pages", "small"}, {SMALL}, false},
    {{"--pages=HUGE", "--size", "1000"}, {HUGE_PAGES}, false},
    {{"--pages", "small", "--pages", "huge"}, {HUGE_PAGES}, false},  // the later counts
    {{"--all", "--pages", "small"}, {SMALL}, false},
    {{"--test", "latency", "--pages", "huge"}, {HUGE_PAGES}, false},
    // A sweep measures every series on each, in the order given, each once.
    {{"--sweep", "--test", "latency", "--pages", "huge,small,huge"}, {HUGE_PAGES, SMALL}, false},
};

TEST(ParsePlan, PagesAreTheSystemsUnlessAskedAndLeaveTheDialogsLoop) {
    for (const PagesCase& c : PAGES) {
        const std::string line = lineOf(c.args);
        const PlanParse r = parsePlan(c.args, machine());
        ASSERT_TRUE(r.ok) << line << ": " << r.error;
        EXPECT_EQ(r.plan.pages, c.pages) << line;
        // Asking for a page size is enough to leave the dialog's loop, even if everything else is
        // at its default.
        EXPECT_EQ(r.plan.isDialogs(), c.dialogs) << line;
    }
}

struct InvalidCase {
    Args args;
    // An empty text marks a control row: that line must be accepted. Such rows sit next to refused
    // ones to show where the limit lies.
    std::string error;  // the whole line, so that it names the culprit and why
};

// The names come from the test table, so a new test appears here by itself. The range 0-3 is
// written by hand and must be edited if the indexes change.
const std::string TESTS_OFFERED =
    " (" + testNames(OFFER_RUN) + "; a list text or an index 0-3; a comma list with --sweep)";
const std::string SIZES_OFFERED = " (megabytes such as 100, or with K, M or G: 64K, 32M, 1.5G)";
// Lists avx512 although the made-up machine lacks it: an unknown name and a known kernel this
// machine cannot run are two different errors.
const std::string KERNELS_OFFERED =
    " (words, libc, sse2, sse2-prefetch, avx2, avx2-prefetch, avx512, avx512-prefetch, stream or "
    "auto)";
// The range is checked apart from the CPU count. 4097 breaks the range and gets this text; 5 is
// within it but exceeds the four CPUs, so it gets another one, and none at all with --pin none.
const std::string THREADS_WANTED = "--threads needs a whole number from 1 to 4096 or all, not ";
// The upper end is the largest 32-bit signed number. VALID accepts 2147483647, and the table below
// refuses 2147483648, one more.
const std::string CYCLES_WANTED = "--cycles needs a whole number from 1 to 2147483647, not ";
const std::string ALL_ALONE = "--all measures every test and size; drop --test and --size";
// Starts with a space because the row puts the option's name, --threads or --pin, in front.
const std::string LATENCY_THREAD = " applies to bandwidth tests; latency is measured on one thread";

// Long options are split at the equals sign, so --bogus=1 is reported as --bogus, while -V=1 is
// reported whole. 6K is one and a half pages and refused; 4097 MB is off the catalogue but whole
// pages, so it passes. 2000000000G is about 2.1e18 bytes, which 64 bits could hold, so its refusal
// is no mere overflow. A sweep of latency alone refuses --threads and --kernel, but with fill
// beside it they have a use. The last row passes a length of 2 because the string would otherwise
// end at the zero byte and read as a valid 1.
const InvalidCase INVALID[] = {
    {{"--bogus"}, "unknown option '--bogus'"},
    {{"-x"}, "unknown option '-x'"},
    {{"-V=1"}, "unknown option '-V=1'"},
    {{"--bogus=1"}, "unknown option '--bogus'"},
    {{"fill"}, "unexpected argument 'fill'"},
    {{"-"}, "unexpected argument '-'"},
    {{"--test"}, "--test needs a value"},
    {{"--size", "10", "--cycles"}, "--cycles needs a value"},
    {{"--test", "move"}, "unknown test 'move'" + TESTS_OFFERED},
    {{"--test", "4"}, "unknown test '4'" + TESTS_OFFERED},
    {{"--test="}, "unknown test ''" + TESTS_OFFERED},
    {{"--sweep", "--test", "fill,"}, "unknown test ''" + TESTS_OFFERED},
    {{"--size", "100MB"}, "unknown size '100MB'" + SIZES_OFFERED},
    {{"--size", "2K"}, "size '2K' is below one 4 KiB page"},
    {{"--size", "6K"}, "size '6K' is not a whole number of 4 KiB pages"},
    {{"--size", "4097"}, ""},  // a control row: 4097 MB is whole pages
    {{"--size", "2000000000G"}, "size '2000000000G' is too large"},
    {{"--threads", "0"}, THREADS_WANTED + "'0'"},
    {{"--threads", "4097"}, THREADS_WANTED + "'4097'"},
    {{"--sweep", "--threads", "1,0"}, THREADS_WANTED + "'0'"},
    {{"--pin", "sockets"}, "unknown placement 'sockets' (cores or none)"},
    {{"--kernel", "avx"}, "unknown kernel 'avx'" + KERNELS_OFFERED},
    {{"--sweep", "--kernel=stream-prefetch"}, "unknown kernel 'stream-prefetch'" + KERNELS_OFFERED},
    // Known, but not on this machine: refused like any bad argument, in every mode.
    {{"--kernel", "avx512"},
     "this machine cannot run the avx512 kernel: the processor or the system lacks what it "
     "needs (--list shows the kernels it has)"},
    {{"--sweep", "--kernel", "avx512-prefetch"},
     "this machine cannot run the avx512-prefetch kernel: the processor or the system lacks "
     "what it needs (--list shows the kernels it has)"},
    {{"--cycles", "0"}, CYCLES_WANTED + "'0'"},
    {{"--cycles", "2147483648"}, CYCLES_WANTED + "'2147483648'"},
    {{"--sweep", "--cycles", "x"}, CYCLES_WANTED + "'x'"},
    {{"--format", "xml"}, "unknown format 'xml' (text, json or csv)"},
    {{"--all=3"}, "--all takes no value"},
    {{"--help=yes"}, "--help takes no value"},
    {{"--all", "--test", "read"}, ALL_ALONE},
    {{"--size", "1", "--all"}, ALL_ALONE},
    {{"--all", "--sweep"}, "--all and --sweep are two different runs; give one of them"},
    {{"--stream", "--mixes"}, "--stream and --mixes are two different runs; give one of them"},
    {{"--mixes", "--sweep"}, "--mixes and --sweep are two different runs; give one of them"},
    {{"--all", "--stream"}, "--stream and --all are two different runs; give one of them"},
    {{"--stream", "--test", "copy"}, "--stream runs its own tests; drop --test"},
    {{"--mixes", "--threads", "1,2"}, "--threads takes one count, or a comma list with --sweep"},
    {{"--stream", "--plot", "s.svg"}, "--plot draws the chart of a sweep; add --sweep"},
    {{"--stream=1"}, "--stream takes no value"},
    {{"--sweep", "64K:4K"}, "--sweep needs FROM at most TO, not '64K:4K'"},
    {{"--sweep=4K"}, "--sweep takes FROM:TO, not '4K'"},
    {{"--sweep", "junk"}, "--sweep takes FROM:TO, not 'junk'"},
    {{"--sweep", "4K:6K"}, "--sweep: size '6K' is not a whole number of 4 KiB pages"},
    {{"--sweep", "--size", "64M"},
     "--size is one size; a sweep measures from FROM to TO of --sweep FROM:TO"},
    {{"--sweep", "--plot="}, "--plot needs a file name"},
    // What only a sweep takes.
    {{"--test", "fill,copy"}, "--test takes one test, or a comma list with --sweep"},
    {{"--threads", "2,4"}, "--threads takes one count, or a comma list with --sweep"},
    {{"--plot", "x.svg"}, "--plot draws the chart of a sweep; add --sweep"},
    {{"--test", "latency", "--plot", "a.svg"}, "--plot draws the chart of a sweep; add --sweep"},
    // More threads than CPUs share them, which only --pin none may ask for.
    {{"--threads", "5"},
     "--threads 5 is more than the 4 CPUs this process may use; --pin none runs them anyway, "
     "sharing CPUs"},
    {{"--sweep", "--threads", "1,8", "--pin", "cores"},
     "--threads 8 is more than the 4 CPUs this process may use; --pin none runs them anyway, "
     "sharing CPUs"},
    {{"--threads", "5", "--pin", "none"}, ""},
    // What latency, one thread's chase, has no use for.
    {{"--test", "latency", "--threads", "4"}, "--threads" + LATENCY_THREAD},
    {{"--sweep", "--test", "latency", "--threads", "1,all"}, "--threads" + LATENCY_THREAD},
    {{"--test", "latency", "--pin", "cores"}, "--pin" + LATENCY_THREAD},
    {{"--test", "latency", "--kernel", "sse2"},
     "--kernel applies to bandwidth tests; latency is measured by a pointer chase"},
    {{"--sweep", "--test", "latency,fill", "--threads", "1,all", "--kernel", "sse2"}, ""},
    // Caches by hand: levels 1 to 4, each once, a size with its unit.
    {{"--caches", "L1=48K,L2=1.25M,L3=32M,L4=128M"}, ""},
    {{"--caches", "L2"}, CACHE_LEVELS + "'L2'"},
    {{"--caches", "L5=1G"}, CACHE_LEVELS + "'L5=1G'"},
    {{"--caches", "L1d=32K"}, CACHE_LEVELS + "'L1d=32K'"},
    {{"--caches="}, CACHE_LEVELS + "''"},
    {{"--caches", "L1=32K,,L2=1M"}, CACHE_LEVELS + "''"},
    {{"--caches", "L1=32K,"},
     "--caches takes levels and sizes such as L1=32K,L2=512K,L3=64M, not 'L1=32K,'"},
    {{"--caches", "L3=32M,l3=64M"}, "--caches gives L3 twice"},
    {{"--caches", "L2=512"}, "--caches: '512' is no size for L2" + CACHE_SIZES},
    {{"--caches", "L1=6K"}, "--caches: '6K' is no size for L1" + CACHE_SIZES},
    {{"--caches", "L3=lotsM"}, "--caches: 'lotsM' is no size for L3" + CACHE_SIZES},
    {{"--pages", "2M"}, "unknown page size '2M' (small or huge; a comma list with --sweep)"},
    {{"--sweep", "--pages", "small,"},
     "unknown page size '' (small or huge; a comma list with --sweep)"},
    {{"--pages"}, "--pages needs a value"},
    {{"--pages", "small,huge"}, "--pages takes one size, or a comma list with --sweep"},
    {{"--test", "latency", "--pages", "small,huge"},
     "--pages takes one size, or a comma list with --sweep"},
    // "--" ends the options: what follows is no option, and the tool takes no other.
    {{"--", "--help"}, "unexpected argument '--help'"},
    {{"--size", "1", "--", "fill"}, "unexpected argument 'fill'"},
    // Bytes a terminal would act on are shown, never sent.
    {{"--test", "\x1b[2J\x1b[H"}, "unknown test '\\x1B[2J\\x1B[H'" + TESTS_OFFERED},
    {{"--bogus\a=1"}, "unknown option '--bogus\\x07'"},
    {{"a\tb\\c\r\n"}, "unexpected argument 'a\\tb\\\\c\\r\\n'"},
    {{"--size", "\xc3\xbc\x7f"}, "unknown size '\\xC3\\xBC\\x7F'" + SIZES_OFFERED},
    {{"--cycles", std::string("1\0", 2)}, CYCLES_WANTED + "'1\\x00'"},
};

TEST(ParsePlan, InvalidLinesNameTheOptionAndWhy) {
    for (const InvalidCase& c : INVALID) {
        const std::string line = lineOf(c.args);
        const PlanParse r = parsePlan(c.args, machine());
        // Checks both directions at once: a row with an error must be refused and a control row
        // accepted. The plan is not read, so the loop can go on after a failure and report all
        // wrong rows.
        EXPECT_EQ(r.ok, c.error.empty()) << line << ": " << r.error;
        // Compares the full text, so any change of wording in the parser has to be made here as
        // well. For a control row it also demands that no error text is left behind.
        EXPECT_EQ(r.error, c.error) << line;
    }
}

TEST(ParsePlan, EveryNameAndLabelOfTheTableFindsItsRow) {
    for (const TestRow& row : testTable()) {
        // The address must match, not just the contents, so testTable has to hand out the same
        // lasting rows that the lookup searches. A table built anew on each call would fail here.
        EXPECT_EQ(testFromText(row.name), &row);
        // Labels are the longer list texts, such as "Zero Memory" for zero. The loop also guards
        // against two rows sharing a name or label, as the lookup could then return just one of
        // them.
        EXPECT_EQ(testFromText(row.label), &row);
    }
}

}  // namespace
