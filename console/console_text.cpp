/*
 * Builds the tool's fixed texts from the catalogue tables TEST_KINDS and SIZE_CHOICES, so an entry
 * added there appears here without an edit. The choice functions gather names or megabytes and
 * hand them to one joiner, and the usage text embeds their results together with the defaults and
 * exit codes. Nothing is printed and no state is kept: callers get plain strings, and the longer
 * texts come as one string per output line.
 */
#include "console/console_text.h"

#include "engine/catalogue.h"
#include "console/cli_options.h"

#ifndef QUILLORY_VERSION
#define QUILLORY_VERSION "0"
#endif

namespace {

// The last item is the one with i + 1 == items.size(): of three items, i = 1 gets ", " and i = 2
// gets lastJoin, giving "a, b or c". A single item gets no joiner, and an empty list gives an
// empty string.
std::string joinedAsChoices(const std::vector<std::string>& items,
                            const std::string& lastJoin = " or ") {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? lastJoin : ", ";
        text += items[i];
    }
    return text;
}

}  // namespace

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

// The range includes both ends, hence the minus one.
std::string testIndexRange() { return "0-" + std::to_string(TEST_COUNT - 1); }

std::vector<std::string> usageLines(const std::string& programName) {
    // Read through the same default indexes that listLines marks, so both texts name the same
    // defaults.
    const std::string defaultTest = TEST_KINDS[DEFAULT_TEST_INDEX].name;
    const std::string defaultSize = std::to_string(SIZE_CHOICES[DEFAULT_SIZE_INDEX].megabytes);
    return {
        "Usage: " + programName + " [options]",
        "Measures how fast memory is filled, zeroed or copied: one line per cycle",
        "of about a second, until Ctrl+C or the given number of cycles, then a",
        "summary of the lowest, median and highest GB / sec.",
        "",
        "  --test NAME    " + testNameChoices() + "; also a list text such as",
        "                 \"" + std::string(TEST_KINDS[1].text) + "\" (any case) or an index " +
            testIndexRange() + " (default: " + defaultTest + ")",
        "  --size MB      buffer size: " + sizeChoices() + " megabytes (default: " + defaultSize +
            ")",
        "  --cycles N     stop after N cycles",
        "  --all          every test on every size, N cycles each (default " +
            std::to_string(ALL_DEFAULT_CYCLES) + "),",
        "                 then a table of median GB / sec.",
        "  --format KIND  text (default), json (one object a line) or csv;",
        "                 json and csv write summaries to standard error",
        "  --list         list the tests and sizes",
        "  --help         show this text",
        "  --version      show the version",
        "",
        "Exit status: 0 done, " + std::to_string(EXIT_USAGE) + " bad arguments, " +
            std::to_string(EXIT_NO_MEMORY) + " buffers could not be obtained,",
        std::to_string(EXIT_INTERRUPTED) + " stopped by Ctrl+C.",
    };
}

std::vector<std::string> listLines() {
    std::vector<std::string> lines{"Tests (--test):"};
    for (int i = 0; i < TEST_COUNT; ++i) {
        std::string name = TEST_KINDS[i].name;
        // resize pads with blanks but would also cut, so 9 has to stay above the longest test name
        // to keep it whole and apart from the text after it.
        name.resize(9, ' ');
        lines.push_back("  " + std::to_string(i) + "  " + name + TEST_KINDS[i].text +
                        (i == DEFAULT_TEST_INDEX ? "  (default)" : ""));
    }
    lines.push_back("Sizes (--size):");
    for (int i = 0; i < SIZE_COUNT; ++i) {
        std::string megabytes = std::to_string(SIZE_CHOICES[i].megabytes);
        // The same padding for sizes: "1000" gets two blanks and "1" gets five, so the texts line
        // up.
        megabytes.resize(6, ' ');
        lines.push_back("  " + megabytes + SIZE_CHOICES[i].text +
                        (i == DEFAULT_SIZE_INDEX ? "  (default)" : ""));
    }
    return lines;
}

std::string versionLine(const std::string& programName) {
    return programName + " " + QUILLORY_VERSION;
}
