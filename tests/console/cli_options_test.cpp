// The command line against the settings it yields, as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cli/cli_options.h"
#include "tests/common/catalogue_rows.h"

namespace {

// Rows are looked up at compile time by list text or by megabytes, so the tables below name a test
// or size and not its position in the catalogue.
constexpr int FILL = testRow("Fill Memory");
constexpr int ZERO = testRow("Zero Memory");
constexpr int COPY = testRow("Copy Memory");
constexpr int MEM_COPY = testRow("Mem Copy");
constexpr int MB_1 = sizeRow(1);
constexpr int MB_10 = sizeRow(10);
constexpr int MB_100 = sizeRow(100);
constexpr int MB_1000 = sizeRow(1000);
constexpr int T0 = DEFAULT_TEST_INDEX;
constexpr int S0 = DEFAULT_SIZE_INDEX;

// One command line and all five settings it must yield, so that a flag that disturbs a setting it
// does not own fails its row too. test and size are catalogue indexes, not megabytes. A cycles
// value of 0 stands for a run without a count, which goes on until it is stopped; --all turns a
// missing count into 3.
struct ValidCase {
    std::vector<std::string> args;
    CliAction action;
    int test;
    int size;
    int cycles;
    OutputFormat format;
};

constexpr auto M = CliAction::Measure;
constexpr auto ALL = CliAction::MeasureAll;
constexpr auto TXT = OutputFormat::Text;

// The rows fix several rules. A test is found by its short name, its list text in any case, or its
// index. A repeated flag takes its last value. Sizes are compared by amount: 1024k is 1024 x 1024
// bytes and so the 1 MB row, just like 1M. --help wins wherever it stands, even in the place of a
// value, as in "--test --help"; --list wins over --all; and "--version --list" gives the version.
// 2147483647 is the largest count a 32-bit int holds.
const ValidCase VALID[] = {
    {{}, M, T0, S0, 0, TXT},  // the dialog's defaults, until Ctrl+C
    {{"--test", "fill"}, M, FILL, S0, 0, TXT},
    {{"--test", "zero"}, M, ZERO, S0, 0, TXT},
    {{"--test", "copy"}, M, COPY, S0, 0, TXT},
    {{"--test", "memcopy"}, M, MEM_COPY, S0, 0, TXT},
    {{"--test", "Zero Memory"}, M, ZERO, S0, 0, TXT},
    {{"--test", "mem copy"}, M, MEM_COPY, S0, 0, TXT},
    {{"--test", "COPY MEMORY"}, M, COPY, S0, 0, TXT},
    {{"--test", "MemCopy"}, M, MEM_COPY, S0, 0, TXT},
    {{"--test", "0"}, M, 0, S0, 0, TXT},
    {{"--test", "3"}, M, 3, S0, 0, TXT},
    {{"--test=zero"}, M, ZERO, S0, 0, TXT},
    {{"--size", "1"}, M, T0, MB_1, 0, TXT},
    {{"--size", "10"}, M, T0, MB_10, 0, TXT},
    {{"--size=100"}, M, T0, MB_100, 0, TXT},
    {{"--size", "1000"}, M, T0, MB_1000, 0, TXT},
    // The catalogue's sizes however written stay the dialog's selection.
    {{"--size", "010"}, M, T0, MB_10, 0, TXT},
    {{"--size", "1M"}, M, T0, MB_1, 0, TXT},
    {{"--size", "1024k"}, M, T0, MB_1, 0, TXT},
    {{"--cycles", "1"}, M, T0, S0, 1, TXT},
    {{"--cycles", "2147483647"}, M, T0, S0, 2147483647, TXT},
    {{"--cycles=7", "--test", "copy", "--size", "10"}, M, COPY, MB_10, 7, TXT},
    {{"--test", "zero", "--test", "copy"}, M, COPY, S0, 0, TXT},  // the later one counts
    {{"--format", "json"}, M, T0, S0, 0, OutputFormat::Json},
    {{"--format=csv"}, M, T0, S0, 0, OutputFormat::Csv},
    {{"--format", "JSON", "--format", "text"}, M, T0, S0, 0, TXT},
    {{"--all"}, ALL, T0, S0, 3, TXT},
    {{"--all", "--cycles", "5", "--format", "csv"}, ALL, T0, S0, 5, OutputFormat::Csv},
    {{"--cycles", "1", "--all"}, ALL, T0, S0, 1, TXT},
    {{"--list"}, CliAction::List, T0, S0, 0, TXT},
    {{"--help"}, CliAction::Help, T0, S0, 0, TXT},
    {{"--version"}, CliAction::Version, T0, S0, 0, TXT},
    {{"--size", "10", "--help", "--version"}, CliAction::Help, T0, S0, 0, TXT},
    {{"--all", "--list"}, CliAction::List, T0, S0, 0, TXT},
    {{"--version", "--list"}, CliAction::Version, T0, S0, 0, TXT},
    {{"-h"}, CliAction::Help, T0, S0, 0, TXT},
    {{"-V"}, CliAction::Version, T0, S0, 0, TXT},
    // --help wins over every other argument, errors included.
    {{"--help", "--bogus"}, CliAction::Help, T0, S0, 0, TXT},
    {{"--size", "3", "-h"}, CliAction::Help, T0, S0, 0, TXT},
    {{"--list", "--help"}, CliAction::Help, T0, S0, 0, TXT},
    {{"--test", "--help"}, CliAction::Help, T0, S0, 0, TXT},
    {{"--"}, M, T0, S0, 0, TXT},
    {{"--cycles", "2", "--"}, M, T0, S0, 2, TXT},
};

TEST(ParseArguments, ValidLinesGiveTheirSettings) {
    for (const ValidCase& c : VALID) {
        std::string line;
        // Brackets show where each argument begins and ends: {"--test", "mem copy"} prints as
        // [--test][mem copy], and an empty argument as [].
        for (const std::string& a : c.args) line += "[" + a + "]";
        const ParseResult r = parseArguments(c.args);
        // The options of a refused line mean nothing, so the test stops here; the comparisons
        // below go on after a mismatch and report each wrong setting of a row.
        ASSERT_TRUE(r.ok) << line << ": " << r.error;
        EXPECT_EQ(r.options.action, c.action) << line;
        EXPECT_EQ(r.options.testIndex, c.test) << line;
        EXPECT_EQ(r.options.sizeIndex, c.size) << line;
        EXPECT_EQ(r.options.cycles, c.cycles) << line;
        EXPECT_EQ(r.options.format, c.format) << line;
    }
}

// The choices beyond the dialog's own. sizeBytes is 0 while the size is one of the catalogue's,
// which sizeIndex then names; another size is given here in bytes. dialogs is the combined
// verdict: a single departure, be it threads, placement, kernel, size or the read test, turns it
// false.
struct MachineCase {
    std::vector<std::string> args;
    int threads;
    PinChoice pin;
    std::string kernel;
    std::uint64_t sizeBytes;
    bool read;
    bool dialogs;  // measured by the dialog's own loop
};

constexpr auto PIN_DEFAULT = PinChoice::Default;

// Several rows lead back to the defaults: "--kernel auto --kernel words" is the dialog's loop
// again, "--size 64K --size 100" must clear the 64 KiB it had stored, and "--test READ --test
// fill" must clear the read test. "--threads 1 --pin cores" leaves the dialog's loop by its
// placement alone. 1.5G is 1.5 x 1024 = 1536 MiB, written as 1536 << 20, and a bare 2 means 2 MiB,
// which the catalogue does not list.
const MachineCase MACHINE[] = {
    {{}, 1, PIN_DEFAULT, "words", 0, false, true},
    {{"--threads", "16"}, 16, PIN_DEFAULT, "words", 0, false, false},
    {{"--threads=all"}, ALL_THREADS, PIN_DEFAULT, "words", 0, false, false},
    {{"--threads", "1"}, 1, PIN_DEFAULT, "words", 0, false, true},
    {{"--threads", "1", "--pin", "cores"}, 1, PinChoice::Cores, "words", 0, false, false},
    {{"--threads", "4", "--pin", "none"}, 4, PinChoice::None, "words", 0, false, false},
    {{"--kernel", "avx512-prefetch"}, 1, PIN_DEFAULT, "avx512-prefetch", 0, false, false},
    {{"--kernel", "auto", "--kernel", "words"}, 1, PIN_DEFAULT, "words", 0, false, true},
    {{"--kernel=stream"}, 1, PIN_DEFAULT, "stream", 0, false, false},
    {{"--size", "64K"}, 1, PIN_DEFAULT, "words", 64 * 1024, false, false},
    {{"--size", "1.5G"}, 1, PIN_DEFAULT, "words", 1536ull << 20, false, false},
    {{"--size", "4K"}, 1, PIN_DEFAULT, "words", 4096, false, false},
    {{"--size", "2"}, 1, PIN_DEFAULT, "words", 2ull << 20, false, false},
    {{"--size", "64K", "--size", "100"}, 1, PIN_DEFAULT, "words", 0, false, true},
    {{"--test", "read"}, 1, PIN_DEFAULT, "words", 0, true, false},
    {{"--test", "READ", "--test", "fill"}, 1, PIN_DEFAULT, "words", 0, false, true},
    {{"--all", "--threads", "2", "--kernel", "auto"}, 2, PIN_DEFAULT, "auto", 0, false, false},
};

TEST(ParseArguments, MachineFlagsGiveTheirChoices) {
    for (const MachineCase& c : MACHINE) {
        std::string line;
        for (const std::string& a : c.args) line += "[" + a + "]";
        const ParseResult r = parseArguments(c.args);
        ASSERT_TRUE(r.ok) << line << ": " << r.error;
        const MachineChoice& m = r.options.machine;
        EXPECT_EQ(m.threads, c.threads) << line;
        EXPECT_EQ(m.pin, c.pin) << line;
        EXPECT_EQ(m.kernel, c.kernel) << line;
        EXPECT_EQ(m.sizeBytes, c.sizeBytes) << line;
        EXPECT_EQ(m.readTest, c.read) << line;
        // Not stored by a flag of its own but the answer to all the choices above, so a new choice
        // in MachineChoice needs a row that shows its effect here.
        EXPECT_EQ(m.isDialogs(), c.dialogs) << line;
    }
}

// An empty error marks a line that has to be accepted. Such control rows show that a neighbouring
// refusal is due to its value and not to the flag.
struct InvalidCase {
    std::vector<std::string> args;
    std::string error;  // the whole line, so that it names the culprit
};

// What the two lists offer, as the messages name it; written once here.
const std::string TESTS_OFFERED = " (fill, zero, copy, memcopy, read, a list text or 0-3)";
// Shared by the size rows, so a change to the wording of the message is made here once. Sizes that
// are understood but unusable get messages of their own without this list.
const std::string SIZES_OFFERED = " (megabytes such as 100, or with K, M or G: 64K, 32M, 1.5G)";
// The first index with no test behind it. The upper end "0-3" in the text above is spelled out, so
// it has to change together with TEST_COUNT.
const std::string PAST_THE_LAST_TEST = std::to_string(TEST_COUNT);

// Limits, with their figures: 2K is 2048 bytes, under a page of 4096; 6K is 6144, one and a half
// pages; 4097 without a letter is megabytes, each 256 pages. 2000000000G is about 2.1 x 10^18
// bytes, which 64 bits still hold, so it is refused by a limit and not by overflow. 2147483648 is
// one past the largest count, and the row of twenty nines does not fit in 64 bits at all, so the
// conversion must notice overflow rather than wrap.
const InvalidCase INVALID[] = {
    {{"--bogus"}, "unknown option '--bogus'"},
    {{"-x"}, "unknown option '-x'"},
    {{"-V=1"}, "unknown option '-V=1'"},
    {{"--bogus=1"}, "unknown option '--bogus'"},
    {{"fill"}, "unexpected argument 'fill'"},
    {{"--test"}, "--test needs a value"},
    {{"--size", "10", "--cycles"}, "--cycles needs a value"},
    {{"--test", "move"}, "unknown test 'move'" + TESTS_OFFERED},
    {{"--test", PAST_THE_LAST_TEST}, "unknown test '" + PAST_THE_LAST_TEST + "'" + TESTS_OFFERED},
    {{"--test", "-1"}, "unknown test '-1'" + TESTS_OFFERED},
    {{"--test="}, "unknown test ''" + TESTS_OFFERED},
    {{"--size", "100MB"}, "unknown size '100MB'" + SIZES_OFFERED},
    {{"--size", "-1"}, "unknown size '-1'" + SIZES_OFFERED},
    {{"--size", "2K"}, "size '2K' is below one 4 KiB page"},
    {{"--size", "6K"}, "size '6K' is not a whole number of 4 KiB pages"},
    {{"--size", "4097"}, ""},  // a control row: 4097 MB is whole pages
    {{"--size", "2000000000G"}, "size '2000000000G' is too large"},
    {{"--threads", "0"}, "--threads needs a whole number from 1 to 4096 or all, not '0'"},
    {{"--threads", "4097"}, "--threads needs a whole number from 1 to 4096 or all, not '4097'"},
    {{"--threads", "ALL"}, "--threads needs a whole number from 1 to 4096 or all, not 'ALL'"},
    {{"--threads"}, "--threads needs a value"},
    {{"--pin", "sockets"}, "unknown placement 'sockets' (cores or none)"},
    {{"--kernel", "avx"},
     "unknown kernel 'avx' (words, libc, sse2, avx2, avx512, their -prefetch forms, stream or "
     "auto)"},
    {{"--kernel=stream-prefetch"},
     "unknown kernel 'stream-prefetch' (words, libc, sse2, avx2, avx512, their -prefetch forms, "
     "stream or auto)"},
    {{"--all", "--test", "read"}, "--all measures every test and size; drop --test and --size"},
    {{"--size", "1"}, ""},  // a control row: valid
    {{"--cycles", "0"}, "--cycles needs a whole number from 1 to 2147483647, not '0'"},
    {{"--cycles", "-3"}, "--cycles needs a whole number from 1 to 2147483647, not '-3'"},
    {{"--cycles", "2x"}, "--cycles needs a whole number from 1 to 2147483647, not '2x'"},
    {{"--cycles", "2147483648"},
     "--cycles needs a whole number from 1 to 2147483647, not '2147483648'"},
    {{"--cycles", "99999999999999999999"},
     "--cycles needs a whole number from 1 to 2147483647, not '99999999999999999999'"},
    {{"--format", "xml"}, "unknown format 'xml' (text, json or csv)"},
    {{"--all=3"}, "--all takes no value"},
    {{"--help=yes"}, "--help takes no value"},
    {{"--all", "--test", "zero"}, "--all measures every test and size; drop --test and --size"},
    {{"--size", "1", "--all"}, "--all measures every test and size; drop --test and --size"},
    // "--" ends the options: what follows is no option, and the tool takes no other.
    {{"--", "--help"}, "unexpected argument '--help'"},
    {{"--size", "1", "--", "fill"}, "unexpected argument 'fill'"},
    // Bytes a terminal would act on are shown, never sent.
    {{"--test", "\x1b[2J\x1b[H"}, "unknown test '\\x1B[2J\\x1B[H'" + TESTS_OFFERED},
    {{"--bogus\a=1"}, "unknown option '--bogus\\x07'"},
    {{"a\tb\\c\r\n"}, "unexpected argument 'a\\tb\\\\c\\r\\n'"},
    {{"--size", "\xc3\xbc\x7f"}, "unknown size '\\xC3\\xBC\\x7F'" + SIZES_OFFERED},
    {{"--format=x\x9b"
      "2J"},
     "unknown format 'x\\x9B2J' (text, json or csv)"},
    {{"--cycles", std::string("1\0", 2)},
     "--cycles needs a whole number from 1 to 2147483647, not '1\\x00'"},
};

// The unprintable rows depend on how C++ reads literals. "x\x9b" and "2J" are separate pieces
// because a hex escape would otherwise take the 2 as a further digit, and the "1\0" row passes its
// length 2, without which the string would end before the zero byte. Expected messages hold
// doubled backslashes: what is printed is the four characters \x1B, not the byte ESC.
TEST(ParseArguments, InvalidLinesNameTheCulprit) {
    for (const InvalidCase& c : INVALID) {
        std::string line;
        for (const std::string& a : c.args) line += "[" + a + "]";
        const ParseResult r = parseArguments(c.args);
        // Acceptance and message are checked together: an accepted line must leave the error
        // empty, and a refused one must say why.
        EXPECT_EQ(r.ok, c.error.empty()) << line;
        // Compares the whole text, so a changed word, a changed list of offers or an unescaped
        // byte fails the row.
        EXPECT_EQ(r.error, c.error) << line;
    }
}

// Goes from each row to its texts and back to the index. Two rows sharing a list text, a short
// name or a size could not both come back as themselves, so a clash brought in with a new
// catalogue entry shows up here.
TEST(ParseArguments, EveryListTextAndNameFindsItsRow) {
    for (int i = 0; i < TEST_COUNT; ++i) {
        EXPECT_EQ(testIndexFromText(TEST_KINDS[i].text), i);
        EXPECT_EQ(testIndexFromText(TEST_KINDS[i].name), i);
    }
    for (int i = 0; i < SIZE_COUNT; ++i)
        EXPECT_EQ(sizeIndexFromText(std::to_string(SIZE_CHOICES[i].megabytes)), i);
}

}  // namespace
