/*
 * Turns the argument list into one CliOptions record or a one-line error. parseArguments first
 * looks for a request for help, then walks the arguments once, splits each into flag and value,
 * and hands the value to its reader: testIndexFromText, positiveCount and formatFromText here,
 * readSizeValue and readMachineFlag for the others. The first bad argument ends the walk through
 * failure. Rules that span several flags wait until the walk is over, because flags may come in
 * any order.
 */
#include "console/cli/cli_options.h"

#include "console/cli/console_text.h"

namespace {

// Whole numbers from 1 to MAX_CYCLES, digits only; 0 otherwise.
int positiveCount(const std::string& text) {
    // Ten characters are enough for INT_MAX, 2147483647, and keep the sum at or below 9999999999,
    // which a long long holds, so nothing overflows before the range check. Leading zeros count
    // towards the ten.
    if (text.empty() || text.size() > 10) return 0;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= MAX_CYCLES ? static_cast<int>(value) : 0;
}

// Takes the name in any case and leaves format untouched when it returns false.
bool formatFromText(const std::string& text, OutputFormat& format) {
    const std::string name = lowerCase(text);
    if (name == "text")
        format = OutputFormat::Text;
    else if (name == "json")
        format = OutputFormat::Json;
    else if (name == "csv")
        format = OutputFormat::Csv;
    else
        return false;
    return true;
}

// ok stays false from its initialiser, and options holds the defaults, not what was read so far.
ParseResult failure(const std::string& error) {
    ParseResult result;
    result.error = error;
    return result;
}

// --help anywhere among the options wins over everything else on the line,
// errors included.
bool asksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

}  // namespace

int testIndexFromText(const std::string& text) {
    const std::string name = lowerCase(text);
    for (int i = 0; i < TEST_COUNT; ++i) {
        // The table's name is compared as it stands, so it has to be lower case there; the list
        // text is lowered first. An index must be written plainly: "1" matches, "01" does not.
        if (name == TEST_KINDS[i].name || name == lowerCase(TEST_KINDS[i].text) ||
            name == std::to_string(i))
            return i;
    }
    return -1;
}

int sizeIndexFromText(const std::string& text) {
    for (int i = 0; i < SIZE_COUNT; ++i) {
        // Compares text, not numbers: "100" finds a choice of 100 megabytes, "0100" and "100M" do
        // not.
        if (text == std::to_string(SIZE_CHOICES[i].megabytes)) return i;
    }
    return -1;
}

ParseResult parseArguments(const std::vector<std::string>& args) {
    CliOptions options;
    if (asksForHelp(args)) {
        options.action = CliAction::Help;
        ParseResult result;
        result.ok = true;
        result.options = options;
        return result;
    }
    bool actionSeen = false;
    // Records that --test or --size was written at all; a value equal to the default could not be
    // told from an absent flag later.
    bool selectionSeen = false;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool hasValue = false;
        if (optionsEnded) return failure("unexpected argument " + quotedArgument(flag));
        if (flag == "--") {
            optionsEnded = true;
            continue;
        }
        if (flag == "-V") flag = "--version";
        if (flag.rfind("--", 0) == 0) {
            // Only the first '=' splits, so a value may contain others. "--size=64K" gives
            // "--size" and "64K"; "--size=" gives an empty value and does not take the next
            // argument.
            const auto eq = flag.find('=');
            if (eq != std::string::npos) {
                value = flag.substr(eq + 1);
                flag.resize(eq);
                hasValue = true;
            }
        } else if (flag.rfind("-", 0) == 0) {
            return failure("unknown option " + quotedArgument(flag));
        } else {
            return failure("unexpected argument " + quotedArgument(flag));
        }

        const bool takesValue = flag == "--test" || flag == "--size" || flag == "--cycles" ||
                                flag == "--format" || isMachineFlag(flag);
        // The next argument is taken whatever it looks like; stepping i keeps the loop from
        // reading it again as a flag.
        if (takesValue && !hasValue) {
            if (i + 1 >= args.size()) return failure(flag + " needs a value");
            value = args[++i];
        }
        if (!takesValue && hasValue) {
            const bool known =
                flag == "--all" || flag == "--list" || flag == "--help" || flag == "--version";
            return failure(known ? flag + " takes no value"
                                 : "unknown option " + quotedArgument(flag));
        }

        if (flag == "--test") {
            // Reading is the terminal's own test, beside the catalogue's.
            options.machine.readTest = lowerCase(value) == "read";
            // readTest is set afresh by each --test, so a later catalogue name undoes an earlier
            // read. With read the index is the default, which keeps it clear of the negative check
            // below.
            options.testIndex =
                options.machine.readTest ? DEFAULT_TEST_INDEX : testIndexFromText(value);
            if (options.testIndex < 0)
                return failure("unknown test " + quotedArgument(value) + " (" +
                               testNameChoices(", ") + ", read, a list text or " +
                               testIndexRange() + ")");
            selectionSeen = true;
        } else if (flag == "--size") {
            std::string error;
            if (!readSizeValue(value, options.sizeIndex, options.machine, error))
                return failure(error);
            selectionSeen = true;
        } else if (flag == "--cycles") {
            options.cycles = positiveCount(value);
            // 0 is both positiveCount's refusal and the option's own value for no limit, so
            // "--cycles 0" must stop here or it would run until Ctrl+C.
            if (options.cycles == 0)
                return failure("--cycles needs a whole number from 1 to " +
                               std::to_string(MAX_CYCLES) + ", not " + quotedArgument(value));
        } else if (flag == "--format") {
            if (!formatFromText(value, options.format))
                return failure("unknown format " + quotedArgument(value) + " (text, json or csv)");
        } else if (isMachineFlag(flag)) {
            std::string error;
            if (!readMachineFlag(flag, value, options.machine, error)) return failure(error);
        } else if (flag == "--all") {
            // Replaces only the default action. Since --list and --version also overwrite
            // MeasureAll, they win over --all in either order.
            if (options.action == CliAction::Measure) options.action = CliAction::MeasureAll;
        } else if (flag == "--list" || flag == "--version") {
            // The first of these wins; the others on the line are not acted on.
            if (!actionSeen) {
                options.action = flag == "--list" ? CliAction::List : CliAction::Version;
                actionSeen = true;
            }
        } else {
            return failure("unknown option " + quotedArgument(flag));
        }
    }

    if (options.action == CliAction::MeasureAll) {
        if (selectionSeen)
            return failure("--all measures every test and size; drop --test and --size");
        // Still 0 means that --cycles was not given, as the loop refuses a zero.
        if (options.cycles == 0) options.cycles = ALL_DEFAULT_CYCLES;
    }
    ParseResult result;
    result.ok = true;
    result.options = options;
    return result;
}
