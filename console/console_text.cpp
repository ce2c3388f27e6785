#include "console/console_text.h"

#include "engine/catalogue.h"
#include "console/cli_options.h"

#ifndef QUILLORY_VERSION
#define QUILLORY_VERSION "0"
#endif

std::vector<std::string> usageLines(const std::string& programName) {
    return {
        "Usage: " + programName + " [options]",
        "Measures how fast memory is filled, zeroed or copied: one line per cycle",
        "of about a second, until Ctrl+C or the given number of cycles, then a",
        "summary of the lowest, median and highest GB / sec.",
        "",
        "  --test NAME    fill, zero, copy or memcopy; also a list text such as",
        "                 \"Zero Memory\" (any case) or an index 0-3 (default: fill)",
        "  --size MB      buffer size: 1, 10, 100 or 1000 megabytes (default: 100)",
        "  --cycles N     stop after N cycles",
        "  --all          every test on every size, N cycles each (default 3),",
        "                 then a table of median GB / sec.",
        "  --format KIND  text (default), json (one object a line) or csv;",
        "                 json and csv write summaries to standard error",
        "  --list         list the tests and sizes",
        "  --help         show this text",
        "  --version      show the version",
        "",
        "Exit status: 0 done, 2 bad arguments, 3 buffers could not be obtained,",
        "130 stopped by Ctrl+C.",
    };
}

std::vector<std::string> listLines() {
    std::vector<std::string> lines{"Tests (--test):"};
    for (int i = 0; i < TEST_COUNT; ++i) {
        std::string name = TEST_NAMES[i];
        name.resize(9, ' ');
        lines.push_back("  " + std::to_string(i) + "  " + name + TEST_KINDS[i].text +
                        (i == DEFAULT_TEST_INDEX ? "  (default)" : ""));
    }
    lines.push_back("Sizes (--size):");
    for (int i = 0; i < SIZE_COUNT; ++i) {
        std::string megabytes = std::to_string(SIZE_CHOICES[i].megabytes);
        megabytes.resize(6, ' ');
        lines.push_back("  " + megabytes + SIZE_CHOICES[i].text +
                        (i == DEFAULT_SIZE_INDEX ? "  (default)" : ""));
    }
    return lines;
}

std::string versionLine(const std::string& programName) {
    return programName + " " + QUILLORY_VERSION;
}
