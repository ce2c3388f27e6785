// The terminal tool's argument parser on arbitrary command lines: the data
// split at NUL bytes into arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/cli/cli_options.h"
#include "fuzz/fuzz_check.h"

namespace {

// A short command line spelled out from parsed options.
std::vector<std::string> spelledOut(const CliOptions& o) {
    static const char* const formats[] = {"text", "json", "csv"};
    std::vector<std::string> args = {
        "--test",   std::to_string(o.testIndex),
        "--size",   std::to_string(SIZE_CHOICES[o.sizeIndex].megabytes),
        "--format", formats[static_cast<int>(o.format)]};
    if (o.cycles > 0) args.insert(args.end(), {"--cycles", std::to_string(o.cycles)});
    return args;
}

bool sameOptions(const CliOptions& a, const CliOptions& b) {
    return a.action == b.action && a.testIndex == b.testIndex && a.sizeIndex == b.sizeIndex &&
           a.cycles == b.cycles && a.format == b.format;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    if (size == 0) args.clear();

    for (const std::string& a : args) {
        const int test = testIndexFromText(a);
        const int sizeIndex = sizeIndexFromText(a);
        FUZZ_CHECK(test >= -1 && test < TEST_COUNT);
        FUZZ_CHECK(sizeIndex >= -1 && sizeIndex < SIZE_COUNT);
    }

    const ParseResult r = parseArguments(args);
    if (!r.ok) {
        FUZZ_CHECK(!r.error.empty());
        // An argument is repeated escaped: no byte a terminal would act on.
        for (const char c : r.error) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
        return 0;
    }
    const CliOptions& o = r.options;
    FUZZ_CHECK(r.error.empty());
    FUZZ_CHECK(o.testIndex >= 0 && o.testIndex < TEST_COUNT);
    FUZZ_CHECK(o.sizeIndex >= 0 && o.sizeIndex < SIZE_COUNT);
    FUZZ_CHECK(o.cycles >= 0);
    FUZZ_CHECK(o.action >= CliAction::Measure && o.action <= CliAction::Version);
    FUZZ_CHECK(o.format >= OutputFormat::Text && o.format <= OutputFormat::Csv);
    if (o.action == CliAction::MeasureAll) {
        FUZZ_CHECK(o.cycles >= 1);
        FUZZ_CHECK(o.testIndex == DEFAULT_TEST_INDEX && o.sizeIndex == DEFAULT_SIZE_INDEX);
    }
    // Whatever spelling got there, the plain spelling of a measurement
    // means the same.
    if (o.action == CliAction::Measure) {
        const ParseResult again = parseArguments(spelledOut(o));
        FUZZ_CHECK(again.ok && sameOptions(again.options, o));
    }
    return 0;
}
