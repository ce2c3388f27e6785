/*
 * Decides whether a command line belongs to this reader and turns it into SweepOptions.
 * sweepRequested only scans the arguments; parseSweepArguments then walks them again, separates
 * each flag from its value and has applyFlag store it in one shared options object. The first
 * error ends the walk and is returned as text, an empty string meaning success. Rules that involve
 * several flags are checked after the walk, so flags may come in any order.
 */
#include "console/cli/sweep_options.h"

#include "console/cli/console_text.h"
#include "console/cli/machine_options.h"
#include "engine/buffer_size.h"

namespace {

// The list starts with one empty item, so the result is never empty: "" gives one empty item and
// "a,,b" gives three, the middle one empty. Callers get the empty items too and look them up like
// the others.
std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> items(1);
    for (char c : text) {
        if (c == ',')
            items.emplace_back();
        else
            items.back() += c;
    }
    return items;
}

// Rows not offered for sweeps are skipped, so such a test counts as unknown here. Only the label
// is lowered for the comparison; a row's name has to be lower case in the table to match.
const TestRow* testFromText(const std::string& text) {
    const std::string name = lowerCase(text);
    for (const TestRow& row : testTable())
        if ((row.offered & OFFER_SWEEP) && (name == row.name || name == lowerCase(row.label)))
            return &row;
    return nullptr;
}

std::string sizeError(const std::string& flag, const std::string& text) {
    return flag + " needs sizes of whole 4 KiB pages such as 4K, 64M or 1G, not " +
           quotedArgument(text);
}

bool sizeFromText(const std::string& text, std::uint64_t& bytes) {
    return parseSizeText(text, bytes) == SizeParse::Ok;
}

SweepParse failure(const std::string& error) {
    SweepParse result;
    result.error = error;
    return result;
}

// --sweep is left out because its range is optional. An unknown flag is left out too, so it is
// reported by applyFlag without first swallowing the next argument.
bool takesValue(const std::string& flag) {
    return flag == "--test" || flag == "--threads" || flag == "--kernel" || flag == "--size" ||
           flag == "--format" || flag == "--plot";
}

// Reads one flag with its value into `options`; the error otherwise.
std::string applyFlag(const std::string& flag, const std::string& value, bool hasValue,
                      SweepOptions& options) {
    if (flag == "--sweep") {
        options.sweep = true;
        if (!hasValue) return "";
        // "4K:1G" splits into "4K" and "1G". Equal ends pass the check below, giving a range of a
        // single size.
        const auto colon = value.find(':');
        if (colon == std::string::npos)
            return "--sweep takes FROM:TO, not " + quotedArgument(value);
        if (!sizeFromText(value.substr(0, colon), options.from) ||
            !sizeFromText(value.substr(colon + 1), options.to))
            return sizeError("--sweep", value);
        if (options.from > options.to)
            return "--sweep needs FROM at most TO, not " + quotedArgument(value);
        return "";
    }
    if (flag == "--test") {
        // Clearing drops the default and the list of an earlier --test, so the last one wins.
        // Repeated names within one list are kept.
        options.tests.clear();
        for (const std::string& item : commaList(value)) {
            const TestRow* test = testFromText(item);
            if (!test)
                return "unknown test " + quotedArgument(item) + " (" + testNames(OFFER_SWEEP) +
                       ", comma separated)";
            options.tests.push_back(test);
        }
        return "";
    }
    if (flag == "--threads") {
        options.threads.clear();
        for (const std::string& item : commaList(value)) {
            const int count = threadCountFromText(lowerCase(item));
            if (count < 0)
                return "--threads takes counts from 1 to " + std::to_string(MAX_THREADS) +
                       " or all, comma separated, not " + quotedArgument(item);
            options.threads.push_back(count);
        }
        return "";
    }
    if (flag == "--kernel") {
        // An empty value can arrive as "--kernel=". The name itself is not looked up here, only
        // lowered.
        if (value.empty()) return "--kernel needs a name";
        options.kernel = lowerCase(value);
        return "";
    }
    if (flag == "--size") return sizeFromText(value, options.bytes) ? "" : sizeError(flag, value);
    if (flag == "--format") {
        const std::string name = lowerCase(value);
        if (name == "text")
            options.format = OutputFormat::Text;
        else if (name == "json")
            options.format = OutputFormat::Json;
        else if (name == "csv")
            options.format = OutputFormat::Csv;
        else
            return "unknown format " + quotedArgument(value) + " (text, json or csv)";
        return "";
    }
    if (flag == "--plot") {
        if (value.empty()) return "--plot needs a file name";
        options.plotPath = value;
        return "";
    }
    return "unknown option " + quotedArgument(flag) + " in a sweep";
}

}  // namespace

bool sweepRequested(const std::vector<std::string>& args) {
    // Kept as a flag instead of returning at once, because a --help later on the line must still
    // turn the answer to false.
    bool wanted = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") return false;
        if (arg == "--sweep" || arg.rfind("--sweep=", 0) == 0 || arg == "--plot" ||
            arg.rfind("--plot=", 0) == 0)
            wanted = true;
        std::string tests;
        if (arg.rfind("--test=", 0) == 0) tests = arg.substr(7);
        // Looks ahead without moving i, so the value is also examined as an argument of its own in
        // the next round.
        if (arg == "--test" && i + 1 < args.size()) tests = args[i + 1];
        for (const std::string& item : commaList(tests))
            if (lowerCase(item) == "latency") wanted = true;
    }
    return wanted;
}

SweepParse parseSweepArguments(const std::vector<std::string>& args) {
    SweepOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool hasValue = false;
        if (flag.rfind("--", 0) != 0) return failure("unexpected argument " + quotedArgument(flag));
        const auto eq = flag.find('=');
        if (eq != std::string::npos) {
            // Only the first '=' separates: "--plot=a=b" gives the value "a=b". The value is
            // copied before resize cuts it off the flag.
            value = flag.substr(eq + 1);
            flag.resize(eq);
            hasValue = true;
        }
        if (takesValue(flag) && !hasValue) {
            if (i + 1 >= args.size()) return failure(flag + " needs a value");
            // Moving i past the value keeps it from being read as a flag. It is taken whatever it
            // looks like, even with leading dashes.
            value = args[++i];
            hasValue = true;
        }
        // A range after --sweep is optional; it is the next argument only when it looks like one.
        if (flag == "--sweep" && !hasValue && i + 1 < args.size() &&
            args[i + 1].rfind("--", 0) != 0) {
            value = args[++i];
            hasValue = true;
        }
        const std::string error = applyFlag(flag, value, hasValue, options);
        if (!error.empty()) return failure(error);
    }
    // True only if each chosen test measures latency. Without --sweep, "--test latency" passes,
    // while adding a bandwidth test to that list makes it false and the line is refused.
    bool latencyOnly = true;
    for (const TestRow* test : options.tests)
        latencyOnly = latencyOnly && test->measure == Measure::Latency;
    if (!options.sweep && !latencyOnly)
        return failure("a comma list of tests, --plot and latency with other tests need --sweep");
    if (!options.sweep && !options.plotPath.empty()) return failure("--plot needs --sweep");
    SweepParse result;
    result.ok = true;
    result.options = options;
    return result;
}
