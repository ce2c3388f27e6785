/*
 * Builds the texts of the help, the list and the version as strings, one per line and without line
 * ends, and leaves the printing to the caller. Names, sizes, defaults and exit codes that exist as
 * tables or constants are put in from there, so those parts follow a change of the catalogue,
 * while the prose around them is broken into lines by hand. Small helpers join, pad and wrap the
 * parts. The lookups of a kernel's instruction and of an earlier test with the same kernel supply
 * the remarks in the list. One routine does the quoting for both arguments and paths. Nothing is
 * kept between calls, so the functions can be called in any order.
 */
#include "console/cli/console_text.h"

#include <cctype>

#include "console/cli/run_plan.h"
#include "console/sys/interrupt.h"

#ifndef QUILLORY_VERSION
// Used when the build defines no version. A definition from the build needs its quotes too, since
// programVersion returns it as a C string.
#define QUILLORY_VERSION "0"
#endif

namespace {

// The items 1, 10, 100 and 1000 give "1, 10, 100 or 1000". A single item stands alone without any
// join, and an empty list gives an empty text. With ", " as lastJoin the result is a plain comma
// list.
std::string joinedAsChoices(const std::vector<std::string>& items,
                            const std::string& lastJoin = " or ") {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The comparison binds tighter than ?: and the += comes last, so this appends exactly one
        // separator, the special one before the last item.
        if (i > 0) text += i + 1 == items.size() ? lastJoin : ", ";
        text += items[i];
    }
    return text;
}

// Fills up to the width but never cuts: a text as long as the column or longer comes back
// unchanged and touches what follows it. The widths in listLines must therefore exceed the longest
// name by at least one.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// `text` after `head`, broken at blanks into lines of at most 79 columns,
// the later ones indented to where the text starts.
std::vector<std::string> wrapped(const std::string& head, const std::string& text) {
    // The head must be shorter than 79 characters: at 79 no room is left and the loop would not
    // advance, and beyond that the unsigned subtraction below wraps around.
    std::vector<std::string> lines{head};
    std::size_t at = 0;
    while (at < text.size()) {
        // The last line holds only the head or its indent here, so each line has the same room: a
        // head of 24 columns leaves 55.
        const std::size_t room = 79 - lines.back().size();
        std::size_t end = text.size();
        if (end - at > room) {
            // The search starts one past the last column that fits, so words that fill the line
            // exactly are kept whole when a blank follows them.
            end = text.rfind(' ', at + room);
            // With no blank after `at`, the word is longer than the line and is cut at the full
            // width. This also guarantees that every turn takes at least one character.
            if (end == std::string::npos || end <= at) end = at + room;
        }
        lines.back() += text.substr(at, end - at);
        // The blank at the break is dropped, or the next line would start one column too far
        // right. After a cut inside a word there is none to drop.
        at = end < text.size() && text[end] == ' ' ? end + 1 : end;
        // A new line is begun only while text remains, so the result has no line of mere indent at
        // its end.
        if (at < text.size()) lines.push_back(std::string(head.size(), ' '));
    }
    return lines;
}

}  // namespace

// Takes the names in catalogue order, which is also the order of the indexes that --test accepts.
std::string testNameChoices(const std::string& lastJoin) {
    std::vector<std::string> names;
    for (const TestKind& kind : TEST_KINDS) names.push_back(kind.name);
    return joinedAsChoices(names, lastJoin);
}

std::string sizeChoices() {
    std::vector<std::string> sizes;
    for (const SizeChoice& size : SIZE_CHOICES) sizes.push_back(std::to_string(size.megabytes));
    return joinedAsChoices(sizes);
}

// The last index is one less than the count: four tests give "0-3".
std::string testIndexRange() { return "0-" + std::to_string(TEST_COUNT - 1); }

// Each element of the returned list is one line of the help. Adjacent string literals merge when
// the comma between them is missing, so a forgotten comma joins two lines without an error. Where
// a value is put in, one side of each + must be a std::string, which is why some literals and
// table texts are wrapped in one.
std::vector<std::string> usageLines(const std::string& programName) {
    const std::string defaultTest = TEST_KINDS[DEFAULT_TEST_INDEX].name;
    const std::string defaultSize = std::to_string(SIZE_CHOICES[DEFAULT_SIZE_INDEX].megabytes);
    // The base for signals, shown as "128+N". The codes for single signals below are the same base
    // with the signal's number added, so Ctrl+C shows as 130.
    const std::string code = std::to_string(EXIT_SIGNAL_BASE);
    return {
        "Usage: " + programName + " [options]",
        "Measures how fast memory is filled, zeroed or copied: one line per cycle",
        "of about a second, until Ctrl+C or the given number of cycles, then a",
        "summary of the lowest, median and highest GB / sec.",
        "",
        "  --test NAME    " + testNameChoices() + "; also a list text such as",
        "                 \"" + std::string(TEST_KINDS[1].text) + "\" (any case) or an index " +
            testIndexRange() + " (default: " + defaultTest + ");",
        "                 or the terminal's own: read (every word read and counted),",
        "                 scale, add, triad (STREAM's kernels on doubles), 3:1 (three",
        "                 streams read, one written) or latency (ns a load, below)",
        "  --size SIZE    buffer size in megabytes (the dialog's: " + sizeChoices() + ";",
        "                 default " + defaultSize + "), or with K, M or G (binary): 64K, 32M,",
        "                 1.5G; any whole number of 4 KiB pages",
        "  --threads N    N threads (default 1), or all: one per CPU this process may",
        "                 use, each with its own buffers; the figure is their sum",
        "  --pin WHERE    cores (default with more than one thread) or none",
        "  --kernel NAME  words (default: the dialog's), libc, sse2, avx2, avx512,",
        "                 their -prefetch forms, stream (non-temporal) or auto",
        "                 (the fastest here, by a short trial); --list shows them;",
        "                 one this machine lacks is a bad argument",
        "  --pages KIND   small (4 KiB) or huge pages for every buffer (default:",
        "                 what the system gives); on Windows huge needs the \"Lock",
        "                 pages in memory\" user right, else exit 3. Lines and",
        "                 records name the pages the system gave",
        "  --cycles N     stop after N cycles, N from 1 to " + std::to_string(MAX_CYCLES),
        "  --all          every test on every size, N cycles each (default " +
            std::to_string(ALL_DEFAULT_CYCLES) + "),",
        "                 then a table of median GB / sec.; a test that runs the",
        "                 same kernel as an earlier one is measured once",
        "  --format KIND  text (default), json (JSON Lines: one object a line) or csv;",
        "                 json and csv write summaries to standard error",
        "  --caches LIST  cache sizes by hand, for a system that reports them wrongly:",
        "                 L1=32K,L2=512K,L3=64M (levels 1 to 4, sizes with K, M or G)",
        "  --list         list the tests, sizes and the kernels of this machine",
        "  -h, --help     show this text, whatever else the line says",
        "  -V, --version  show the version",
        "  --             end of the options",
        "",
        "GB / sec. is 1,048,576,000 bytes (1000 x 2^20) a second, and a Mega Byte",
        "is 2^20 bytes. A copy counts the bytes written to the destination once;",
        "tools that count the bytes read as well show twice the figure.",
        "When both buffers fit in the last-level cache (with threads: all their",
        "buffers together), a note on standard error says so: the figures then",
        "measure the cache, not main memory. It says whose sizes it used: the",
        "system's (in a virtual machine perhaps not the host's) or --caches.",
        "A run whose buffers need more than 90 % of the memory it may still take",
        "(what the system has available or, on Linux, its cgroup allows, if less)",
        "is refused before it starts, with a line saying what fits.",
        "After the last cycle of each selection the destination is checked for",
        "what the kernel must have written.",
        "",
        "Exit status: 0 done, " + std::to_string(EXIT_USAGE) + " bad arguments, " +
            std::to_string(EXIT_NO_MEMORY) + " buffers could not be obtained,",
        std::to_string(EXIT_WRITE_FAILED) + " a line could not be written, " +
            std::to_string(EXIT_CHECK_FAILED) + " the destination check failed,",
        code + "+N stopped by signal N: " + std::to_string(EXIT_INTERRUPTED) + " Ctrl+C, " +
            std::to_string(EXIT_SIGNAL_BASE + SIGNAL_TERM) + " SIGTERM,",
        std::to_string(EXIT_SIGNAL_BASE + SIGNAL_HUP) + " SIGHUP or a closed console, " +
            std::to_string(EXIT_SIGNAL_BASE + SIGNAL_BREAK) + " Ctrl+Break on Windows.",
        "Of several, the first in the order " + std::to_string(EXIT_WRITE_FAILED) + ", " +
            std::to_string(EXIT_CHECK_FAILED) + ", " + code + "+N, " +
            std::to_string(EXIT_NO_MEMORY) + ".",
    };
}

// Put together in three steps because the list of tests in the middle comes from the test table
// and can change in length. Only that entry is wrapped at run time; the lines before and after it
// have fixed breaks. The empty first line separates this part from whatever is printed before it.
std::vector<std::string> sweepUsageLines() {
    std::vector<std::string> lines{
        "",
        "Sweeps and latency:",
        "  --sweep [FROM:TO]     measure at sizes from FROM to TO, four a doubling",
        "                        (default 4K:1G), each thread's buffers of that size;",
        "                        one line a size, then a table",
    };
    // The head is as wide as the column where the descriptions start, so the wrapped lines align
    // with the entries around them.
    for (const std::string& line :
         wrapped("  --test LIST           ",
                 "with --sweep: " + testNames(OFFER_SWEEP, ", ") + ", comma separated (default fill)"))
        lines.push_back(line);
    const std::vector<std::string> rest{
        "  --test latency        ns per dependent load at --size (default 100M); with",
        "                        --pages small also chased in page groups, whose",
        "                        translations stay in the TLB, and the TLB's share",
        "  --threads LIST        with --sweep: thread counts or all, comma separated",
        "  --cycles N            with --sweep: the cycles behind each point, which is",
        "                        their median (default 5; 3 from 256M on); with",
        "                        latency alone: N figures, then their spread",
        "  --plot FILE.svg       with --sweep: write its chart to FILE.svg",
        "  --pages LIST          with --sweep: small,huge measures every series on",
        "                        each, named by its pages",
        "  --threads, --pin and --kernel shape the bandwidth tests only; latency is",
        "  one unbound thread's pointer chase.",
        "",
        "Latency under load:",
        "  --loaded-latency      one thread chases pointers on a CPU of its own while",
        "                        the others load memory with --test (default read; a",
        "                        comma list gives a curve each) on --kernel (default",
        "                        auto: the fastest by a trial), waiting a delay after",
        "                        each cache line, from none to 20 us, placed by the",
        "                        load's peak; each step gives",
        "                        the chase's ns and the load's GB/s (10^9 bytes read",
        "                        and written). --threads N or all (default all),",
        "                        --size of each buffer (default 100M), --cycles the",
        "                        chase's rounds a step (default 3), --plot FILE.svg",
        "                        the curve of latency against bandwidth",
        "",
        "Memory nodes:",
        "  --matrix              for each pair of a node's CPUs and a node's memory:",
        "                        the latency of one thread on the first's last CPU",
        "                        chasing pointers through memory bound to the second",
        "                        (--size, default 100M), and the read GB / sec. of the",
        "                        first's threads on buffers bound to the second",
        "                        (--size each; default 4 x the last-level cache and",
        "                        1G over them); then a table of each. --threads N or",
        "                        all (default) on each node, --cycles the read cycles",
        "                        and chase rounds a pair (default 5), --kernel the",
        "                        read passes' (default auto), --format; each line and",
        "                        record says whether the memory was bound as asked",
    };
    // Must follow the loop above, since the order of the lines in the vector is the order in the
    // help.
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

// The number of cycles is the only value put in here; the other figures are plain text and have to
// be changed by hand together with the behaviour they describe.
std::vector<std::string> tableUsageLines() {
    const std::string cycles = std::to_string(TABLE_DEFAULT_CYCLES);
    return {
        "",
        "Tables (all threads unless --threads says, " + cycles + " cycles each unless --cycles):",
        "  --stream    STREAM's Copy, Scale, Add and Triad, then STREAM's table (best",
        "              MB/s in its counting, bytes read and written, MB = 10^6; its",
        "              average, least and most time of a pass, the threads meeting",
        "              after every pass, as STREAM's do) with our GB / sec. median",
        "              and spread beside it (the threads running to the cycle's",
        "              end); the arrays together are at least 4 x the last-level",
        "              cache and 1G (or --size each thread's)",
        "  --mixes     peak bandwidth of each mix: all reads (read), 3:1, 2:1 (add),",
        "              1:1 (copy), all writes (fill) and triad, as GB / sec. of the",
        "              bytes read and written together, with their spread; each",
        "              mix on its fastest kernel (auto) unless --kernel names one",
        "  Both take --kernel (--stream's default: the widest vector with plain",
        "  stores, as a compiler builds STREAM for this processor; the table says",
        "  whether the stores are plain or non-temporal: --kernel stream), --size,",
        "  --threads, --pin and --format.",
    };
}

std::string tryHelpLine(const std::string& programName) {
    return "Try '" + programName + " --help'.";
}

// Lists the catalogue's tests with their indexes, then the tests outside the catalogue, then the
// sizes. A test can carry both remarks, that it is the default and that it repeats an earlier
// kernel.
std::vector<std::string> listLines() {
    std::vector<std::string> lines{"Tests (--test):"};
    for (int i = 0; i < TEST_COUNT; ++i) {
        // Index of the earlier test, or -1, which the check below must rule out before it is used
        // as an index.
        const int same = earlierTestOfSameKernel(i);
        std::string line = "  " + std::to_string(i) + "  " + padded(TEST_KINDS[i].name, 9) +
                           padded(TEST_KINDS[i].text, 13) + kernelInstruction(TEST_KINDS[i].kernel);
        if (i == DEFAULT_TEST_INDEX) line += "  (default)";
        if (same >= 0) line += std::string("  (the same kernel as ") + TEST_KINDS[same].text + ")";
        lines.push_back(line);
    }
    lines.push_back("The terminal's own tests (--test):");
    // Rows with a catalogue index were already listed above, so only those with a negative one are
    // added. The five blanks take the place of the index column, which keeps the names aligned
    // while indexes have one digit.
    for (const TestRow& row : testTable())
        if (row.catalogueIndex < 0) lines.push_back("     " + padded(row.name, 9) + row.label);
    lines.push_back("Sizes (--size):");
    for (int i = 0; i < SIZE_COUNT; ++i) {
        // The parentheses around ?: are needed: without them the whole concatenation would become
        // part of its condition.
        lines.push_back("  " + padded(std::to_string(SIZE_CHOICES[i].megabytes), 6) +
                        SIZE_CHOICES[i].text + (i == DEFAULT_SIZE_INDEX ? "  (default)" : ""));
    }
    return lines;
}

std::string versionLine(const std::string& programName) {
    return programName + " " + programVersion();
}

const char* programVersion() { return QUILLORY_VERSION; }

// The answer is fixed when the tool is built, not by the processor it runs on, and must be changed
// together with the kernels themselves. Filling and zeroing share a case because they differ only
// in the value stored.
const char* kernelInstruction(Kernel kernel) {
    // As engine/kernels.cpp builds them: string instructions on x86, the C
    // library elsewhere.
    switch (kernel) {
#if defined(__i386__) || defined(__x86_64__)
    case Kernel::Fill:
    case Kernel::Zero: return "rep stosl";
    case Kernel::Copy: return "rep movsl";
#else
    case Kernel::Fill:
    case Kernel::Zero: return "memset";
    case Kernel::Copy: return "memcpy";
#endif
    }
    // A kernel without a case above gets an empty text, so the list line simply ends after the
    // label.
    return "";
}

// Searches from the first test up, so when several share a kernel, each later one names the first
// of them and not its neighbour. If tests 2 and 3 share one, 3 gives 2 and 2 gives -1. The bound
// by TEST_COUNT keeps the reads inside the table for a larger index, and an index of 0 or less
// gives -1 without a turn of the loop.
int earlierTestOfSameKernel(int testIndex) {
    for (int i = 0; i < testIndex && i < TEST_COUNT; ++i)
        if (TEST_KINDS[i].kernel == testKindAt(testIndex).kernel) return i;
    return -1;
}

std::string lowerCase(std::string text) {
    // tolower is undefined for negative values other than EOF, and a plain char above 0x7F can be
    // negative, hence the cast to unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

namespace {

// Works byte by byte, so a character of several bytes in UTF-8 comes out as several escapes: é
// becomes \xC3\xA9.
std::string quoted(const std::string& text, bool escapeBackslash) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out = "'";
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 on fail the printable test by being too large and the
        // shift below gives an index from 0 to 15.
        const auto byte = static_cast<unsigned char>(c);
        // Has to come before the printable test, which would otherwise take the backslash as it
        // is. Doubling it keeps a typed \x1B distinct from the real escape byte: the first shows
        // as \\x1B, the second as \x1B, from the digits 1 and 11.
        if (c == '\\' && escapeBackslash)
            out += "\\\\";
        else if (byte >= 0x20 && byte < 0x7F)
            out += c;
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += std::string("\\x") + HEX[byte >> 4] + HEX[byte & 15];
    }
    return out + "'";
}

}  // namespace

std::string quotedArgument(const std::string& argument) { return quoted(argument, true); }

// The path C:\plots\a.svg stays readable, where quotedArgument would double both backslashes. In
// exchange, a backslash followed by t looks the same here as a real tab, so the result is for
// display and can't be turned back into the path.
std::string quotedPath(const std::string& path) { return quoted(path, false); }
