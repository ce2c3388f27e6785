/*
 * Turns the command line's arguments into one RunPlan, or into a one-line error that names what
 * was wrong. parsePlan drives it: tokenize checks the arguments against OPTIONS, readValues parses
 * the values into the plan, refusedCombination turns away options that do not go together, and
 * only then are the action, its defaults and the teams of CPUs settled. The helpers share one
 * convention, an empty string for success and a message otherwise, and the first message ends the
 * parse. Thread counts travel beside the plan in a list where -1 stands for all, until the end of
 * parsePlan turns them into real counts.
 */
#include <algorithm>
#include <map>

#include "console/cli/cache_option.h"
#include "console/cli/console_text.h"
#include "console/cli/run_plan.h"
#include "engine/buffer_size.h"
#include "engine/team_placement.h"

namespace {

// How an option gets its value: None refuses one, One demands one, Optional takes the next
// argument only when that does not begin with "--".
enum class Arity { None, One, Optional };

struct OptionSpec {
    const char* name;
    Arity arity;
};

// An entry here only makes tokenize accept the name and know its arity. It has no effect until
// readValues, refusedCombination or parsePlan asks for it by the same spelling. The short forms -h
// and -V are absent because both are dealt with before the lookup.
const OptionSpec OPTIONS[] = {
    {"--test", Arity::One},     {"--size", Arity::One},   {"--cycles", Arity::One},
    {"--threads", Arity::One},  {"--pin", Arity::One},    {"--kernel", Arity::One},
    {"--format", Arity::One},   {"--plot", Arity::One},   {"--sweep", Arity::Optional},
    {"--pages", Arity::One},    {"--all", Arity::None},   {"--list", Arity::None},
    {"--version", Arity::None}, {"--help", Arity::None},  {"--caches", Arity::One},
    {"--stream", Arity::None},  {"--mixes", Arity::None}, {"--loaded-latency", Arity::None},
    {"--matrix", Arity::None},
};

const OptionSpec* optionNamed(const std::string& name) {
    for (const OptionSpec& option : OPTIONS)
        if (name == option.name) return &option;
    return nullptr;
}

// The options of a line with the last value each was given, in the order
// first seen; the action options (--list, --version) keep their first.
struct Tokens {
    // An option given without a value is stored with an empty string, so has(), not the value,
    // tells whether it was on the line.
    std::map<std::string, std::string> values;
    std::string firstAction;
    bool has(const std::string& name) const { return values.count(name) != 0; }
    // at() throws for an option that was not given, so ask has() first.
    const std::string& operator[](const std::string& name) const { return values.at(name); }
};

// Looks at the raw arguments before tokenize does, so help is given even when the rest of the line
// is wrong. It does not know which arguments are values: "--plot --help" asks for help too.
// Nothing after "--" counts.
bool asksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

std::string tokenize(const std::vector<std::string>& args, Tokens& tokens) {
    bool ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        // No option or mode takes free arguments, so "--" may only be the last thing on the line.
        if (ended) return "unexpected argument " + quotedArgument(name);
        if (name == "--") {
            ended = true;
            continue;
        }
        // Must come before the prefix test below, which would refuse a single dash as an unknown
        // option.
        if (name == "-V") name = "--version";
        // rfind with position 0 can match only at the start, so this asks whether the name begins
        // with "--". A lone "-" is reported as an argument, not as an option.
        if (name.rfind("--", 0) != 0)
            return name.rfind("-", 0) == 0 && name.size() > 1
                       ? "unknown option " + quotedArgument(name)
                       : "unexpected argument " + quotedArgument(name);
        std::string value;
        bool hasValue = false;
        // Only the first '=' splits, so a value may hold more of them: "--plot=a=b" gives --plot
        // the value "a=b". "--size=" counts as having a value, the empty one, and so does not take
        // the next argument.
        const auto eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasValue = true;
        }
        const OptionSpec* option = optionNamed(name);
        if (!option) return "unknown option " + quotedArgument(name);
        if (option->arity == Arity::None && hasValue) return name + " takes no value";
        // The next argument is taken whatever it looks like: in "--size --all" the text "--all"
        // becomes the size and is then refused as one. Moving i forward keeps the loop from
        // reading the value again as an option.
        if (option->arity == Arity::One && !hasValue) {
            if (i + 1 >= args.size()) return name + " needs a value";
            value = args[++i];
        }
        // A range after --sweep is optional; the next argument is it when it is no option.
        if (option->arity == Arity::Optional && !hasValue && i + 1 < args.size() &&
            args[i + 1].rfind("--", 0) != 0)
            value = args[++i];
        if ((name == "--list" || name == "--version") && tokens.firstAction.empty())
            tokens.firstAction = name;
        // Overwrites an earlier value, also with an empty one: "--sweep=4K:1M --sweep" ends with
        // no range, and the default range is swept.
        tokens.values[name] = value;
    }
    return "";
}

// Starts with one empty item, so the result is never empty: "" gives one empty item and "a,,b"
// gives "a", "" and "b". Readers that store an entry for each item therefore leave at least one
// behind on success, which the front() calls on their lists rely on.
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

// Whole numbers from 1 to `most`, digits only; 0 otherwise.
long long countFrom(const std::string& text, long long most) {
    // Ten digits at most keep the value under 10^10, far from overflowing long long, before it is
    // compared with the limit. Leading zeros use up that length. Zero can stand for failure
    // because it is outside the accepted range.
    if (text.empty() || text.size() > 10) return 0;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= most ? value : 0;
}

// Several kernels may share a name, so each name is listed once, in table order. The last one is
// joined with "or": words and sse2 would read "words, sse2 or auto".
std::string kernelNames() {
    std::vector<std::string> names;
    for (const PassKernel& kernel : allKernels())
        if (std::find(names.begin(), names.end(), kernel.name) == names.end())
            names.push_back(kernel.name);
    names.push_back("auto");
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

// Clears the default test first. A repeated test stays repeated, so "read,read" counts as two and
// needs --sweep. After an error the list is left half filled, which does no harm because parsePlan
// then drops the whole plan.
std::string readTests(const std::string& value, RunPlan& plan) {
    plan.tests.clear();
    for (const std::string& item : commaList(value)) {
        const TestRow* test = testFromText(item);
        if (!test)
            return "unknown test " + quotedArgument(item) + " (" + testNames(OFFER_RUN) +
                   "; a list text or an index " + testIndexRange() + "; a comma list with --sweep)";
        plan.tests.push_back(test);
    }
    return "";
}

std::string readSize(const std::string& value, std::uint64_t& bytes) {
    const std::string quoted = quotedArgument(value);
    // There is no default case, so a compiler that checks enum switches can point here when
    // SizeParse gains a value.
    switch (parseSizeText(value, bytes)) {
    case SizeParse::Ok: return "";
    case SizeParse::Malformed:
        return "unknown size " + quoted +
               " (megabytes such as 100, or with K, M or G: 64K, 32M, 1.5G)";
    case SizeParse::TooSmall: return "size " + quoted + " is below one 4 KiB page";
    case SizeParse::NotWholePages:
        return "size " + quoted + " is not a whole number of 4 KiB pages";
    case SizeParse::TooLarge: return "size " + quoted + " is too large";
    }
    return "";
}

std::string readRange(const std::string& value, RunPlan& plan) {
    // A bare --sweep arrives as an empty value and keeps the range the plan already holds.
    if (value.empty()) return "";
    const auto colon = value.find(':');
    if (colon == std::string::npos) return "--sweep takes FROM:TO, not " + quotedArgument(value);
    std::string error = readSize(value.substr(0, colon), plan.sweepFrom);
    if (error.empty()) error = readSize(value.substr(colon + 1), plan.sweepTo);
    if (!error.empty()) return "--sweep: " + error;
    // Equal ends are allowed, so "1M:1M" is a sweep of one size.
    if (plan.sweepFrom > plan.sweepTo)
        return "--sweep needs FROM at most TO, not " + quotedArgument(value);
    return "";
}

std::string readThreads(const std::string& value, std::vector<int>& counts) {
    counts.clear();
    for (const std::string& item : commaList(value)) {
        const std::string name = lowerCase(item);
        // -1 marks "all" and cannot be typed, since countFrom refuses the minus sign; 0 is left to
        // mean a bad item. "1,all" becomes {1, -1}. Repeats stay in until parsePlan knows how many
        // CPUs "all" is.
        const long long count = name == "all" ? -1 : countFrom(name, MAX_THREADS);
        if (count == 0)
            return "--threads needs a whole number from 1 to " + std::to_string(MAX_THREADS) +
                   " or all, not " + quotedArgument(item);
        counts.push_back(static_cast<int>(count));
    }
    return "";
}

std::string readKernel(const std::string& value, const MachineView& machine, RunPlan& plan) {
    plan.kernelName = lowerCase(value);
    // parsePlan has already put the default kernel here, so the pointer must be cleared: for
    // "auto" a null kernel is what tells the run to choose by trial.
    plan.kernel = nullptr;
    if (plan.kernelName == "auto") return "";
    switch (findKernel(plan.kernelName, machine.features, plan.kernel)) {
    case KernelLookup::Found: return "";
    case KernelLookup::Unknown:
        return "unknown kernel " + quotedArgument(value) + " (" + kernelNames() + ")";
    case KernelLookup::Unsupported:
        return "this machine cannot run the " + plan.kernelName +
               " kernel: the processor or the system lacks what it needs (--list shows the "
               "kernels it has)";
    }
    return "";
}

std::string readFormat(const std::string& value, OutputFormat& format) {
    const std::string name = lowerCase(value);
    if (name == "text")
        format = OutputFormat::Text;
    else if (name == "json")
        format = OutputFormat::Json;
    else if (name == "csv")
        format = OutputFormat::Csv;
    else
        return "unknown format " + quotedArgument(value) + " (text, json or csv)";
    return "";
}

std::string readPages(const std::string& value, std::vector<PageChoice>& pages) {
    pages.clear();
    for (const std::string& item : commaList(value)) {
        const std::string name = lowerCase(item);
        PageChoice choice = PageChoice::System;
        if (name == "small")
            choice = PageChoice::Small;
        else if (name == "huge")
            choice = PageChoice::Huge;
        else
            return "unknown page size " + quotedArgument(item) +
                   " (small or huge; a comma list with --sweep)";
        // Repeats are dropped here, so "huge,huge" is one size and passes the later checks for a
        // single size without --sweep.
        if (std::find(pages.begin(), pages.end(), choice) == pages.end()) pages.push_back(choice);
    }
    return "";
}

// Reads every value the line gives, in one order, whatever mode it asks for.
std::string readValues(const Tokens& tokens, const MachineView& machine, RunPlan& plan,
                       std::vector<int>& counts) {
    // Every step below is skipped once an error is set, so a line with several bad values reports
    // the first in this order, not the first as typed.
    std::string error;
    if (tokens.has("--test")) error = readTests(tokens["--test"], plan);
    if (error.empty() && tokens.has("--size")) {
        error = readSize(tokens["--size"], plan.bytes);
        plan.sizeIndex = -1;
        // The catalogue's sizes stay the dialog's selection, whichever way written.
        for (int i = 0; i < SIZE_COUNT; ++i)
            if (plan.bytes == bufferBytesFor(SIZE_CHOICES[i].megabytes)) plan.sizeIndex = i;
    }
    if (error.empty() && tokens.has("--sweep")) error = readRange(tokens["--sweep"], plan);
    if (error.empty() && tokens.has("--cycles")) {
        // The cast cannot lose anything, as MAX_CYCLES is INT_MAX. A typed 0 is refused, which
        // leaves 0 in plan.cycles to mean that no count was given.
        plan.cycles = static_cast<int>(countFrom(tokens["--cycles"], MAX_CYCLES));
        if (plan.cycles == 0)
            error = "--cycles needs a whole number from 1 to " + std::to_string(MAX_CYCLES) +
                    ", not " + quotedArgument(tokens["--cycles"]);
    }
    if (error.empty() && tokens.has("--threads")) error = readThreads(tokens["--threads"], counts);
    // Only checked here; parsePlan reads the word again when it places the threads.
    if (error.empty() && tokens.has("--pin")) {
        const std::string where = lowerCase(tokens["--pin"]);
        if (where != "cores" && where != "none")
            error = "unknown placement " + quotedArgument(tokens["--pin"]) + " (cores or none)";
    }
    if (error.empty() && tokens.has("--kernel"))
        error = readKernel(tokens["--kernel"], machine, plan);
    if (error.empty() && tokens.has("--format"))
        error = readFormat(tokens["--format"], plan.format);
    if (error.empty() && tokens.has("--caches"))
        error = readCaches(tokens["--caches"], plan.caches);
    if (error.empty() && tokens.has("--pages")) error = readPages(tokens["--pages"], plan.pages);
    if (error.empty() && tokens.has("--plot")) {
        plan.plotPath = tokens["--plot"];
        if (plan.plotPath.empty()) error = "--plot needs a file name";
    }
    return error;
}

// "--stream" or "--mixes" when the line asks for one of them.
std::string tableAction(const Tokens& tokens) {
    return tokens.has("--stream") ? "--stream" : tokens.has("--mixes") ? "--mixes" : "";
}

// Another run the line asks for beside the table's.
std::string otherRunThan(const Tokens& tokens, const std::string& table) {
    // Skips the table's own option. For "--stream --mixes" tableAction answers "--stream", and
    // this loop then finds "--mixes" as the one in conflict.
    for (const char* run : {"--stream", "--mixes", "--sweep", "--all"})
        if (table != run && tokens.has(run)) return run;
    return "";
}

// A loaded run takes a list of mixes, one thread count of at least two
// (the chase and a load thread) and a chart.
std::string refusedLoaded(const Tokens& tokens, const RunPlan& plan,
                          const std::vector<int>& counts) {
    for (const char* run : {"--sweep", "--all", "--stream", "--mixes"})
        if (tokens.has(run))
            return "--loaded-latency and " + std::string(run) +
                   " are two different runs; give one of them";
    // Without --test the list holds the "read" test that parsePlan put there, so this judges the
    // tests the user named.
    for (const TestRow* test : plan.tests)
        if (test->measure != Measure::Bandwidth || !(test->offered & OFFER_RUN))
            return "--loaded-latency loads memory with a bandwidth test such as read, copy or "
                   "triad, not " + std::string(test->name);
    if (counts.size() > 1) return "--threads takes one count with --loaded-latency";
    if (plan.pages.size() > 1) return "--pages takes one size with --loaded-latency";
    if (counts.front() == 1)
        return "--loaded-latency needs two threads at least: one chases, the others load";
    return "";
}

// The matrix runs its own two tests on every node's CPUs, with one thread
// count for each node.
std::string refusedMatrix(const Tokens& tokens, const std::vector<int>& counts) {
    for (const char* run : {"--sweep", "--all", "--stream", "--mixes", "--loaded-latency"})
        if (tokens.has(run))
            return "--matrix and " + std::string(run) + " are two different runs; give one of them";
    if (tokens.has("--test")) return "--matrix runs its own tests (latency and read); drop --test";
    if (counts.size() > 1)
        return "--threads takes one count with --matrix: the threads of each node";
    // Compared in lower case because the token still holds the text as typed; readValues accepted
    // it in any case.
    if (tokens.has("--pin") && lowerCase(tokens["--pin"]) == "none")
        return "--matrix runs every thread on a CPU of its node; --pin none is not offered";
    if (tokens.has("--pages")) return "--matrix takes the pages the system gives; drop --pages";
    if (tokens.has("--plot")) return "--plot draws the chart of a sweep or a loaded run";
    return "";
}

// The options a mode has no use for, each refused with why.
std::string refusedCombination(const Tokens& tokens, const RunPlan& plan,
                               const std::vector<int>& counts) {
    // These two modes have rules of their own and return at once, so nothing below has to allow
    // for them. --matrix comes first, which is why refusedMatrix also looks for --loaded-latency.
    if (tokens.has("--matrix")) return refusedMatrix(tokens, counts);
    if (tokens.has("--loaded-latency")) return refusedLoaded(tokens, plan, counts);
    const bool sweep = tokens.has("--sweep");
    const std::string table = tableAction(tokens);
    if (!table.empty()) {
        const std::string other = otherRunThan(tokens, table);
        if (!other.empty())
            return table + " and " + other + " are two different runs; give one of them";
        if (tokens.has("--test")) return table + " runs its own tests; drop --test";
    }
    // all_of is true for an empty list, but plan.tests has at least one entry: the default, or one
    // for each item of --test. A sweep that mixes latency and bandwidth tests is not latency only
    // and may take --threads, --pin and --kernel.
    const bool latencyOnly =
        std::all_of(plan.tests.begin(), plan.tests.end(),
                    [](const TestRow* t) { return t->measure == Measure::Latency; });
    if (tokens.has("--all")) {
        if (tokens.has("--test") || tokens.has("--size"))
            return "--all measures every test and size; drop --test and --size";
        if (sweep) return "--all and --sweep are two different runs; give one of them";
    }
    if (!sweep) {
        if (plan.tests.size() > 1) return "--test takes one test, or a comma list with --sweep";
        if (counts.size() > 1) return "--threads takes one count, or a comma list with --sweep";
        if (plan.pages.size() > 1) return "--pages takes one size, or a comma list with --sweep";
        if (tokens.has("--plot")) return "--plot draws the chart of a sweep; add --sweep";
    } else if (tokens.has("--size")) {
        return "--size is one size; a sweep measures from FROM to TO of --sweep FROM:TO";
    }
    if (latencyOnly) {
        if (tokens.has("--threads"))
            return "--threads applies to bandwidth tests; latency is measured on one thread";
        if (tokens.has("--pin"))
            return "--pin applies to bandwidth tests; latency is measured on one thread";
        if (tokens.has("--kernel"))
            return "--kernel applies to bandwidth tests; latency is measured by a pointer chase";
    }
    // One test with kernel forms is enough, so a sweep may combine it with tests that have a
    // single way to run.
    const bool anyForms = std::any_of(plan.tests.begin(), plan.tests.end(),
                                      [](const TestRow* t) { return t->kernelForms; });
    if (tokens.has("--kernel") && !anyForms)
        return "--kernel chooses the passes of tests that have kernel forms; " +
               std::string(plan.test().name) + " has one way to run";
    return "";
}

// Builds a fresh result, so the caller gets a default plan with ok false, never one that was half
// read.
PlanParse failure(const std::string& error) {
    PlanParse result;
    result.error = error;
    return result;
}

// What a compiler makes of STREAM's loops for this processor: the widest
// vector the machine has, with plain stores; 32-bit words without vectors.
const char* widestPlainKernel(CpuFeatures features) {
    // The last match wins, so the answer follows the order in which offeredKernels lists them: it
    // is the widest only while narrower kernels come first. The order of the three names below
    // does not rank them.
    const char* widest = "words";
    for (const PassKernel* kernel : offeredKernels(features))
        for (const char* plain : {"sse2", "avx2", "avx512"})
            if (std::string(kernel->name) == plain) widest = plain;
    return widest;
}

}  // namespace

bool RunPlan::isDialogs() const {
    // --all takes no --test or --size: its selections are all the catalogue's.
    const bool measuring = action == PlanAction::Measure || action == PlanAction::MeasureAll;
    // Cycles, format and chart are left out, as they do not change what is measured. One thread
    // pinned by --pin cores is enough to make this false.
    return measuring && test().catalogueIndex >= 0 && sizeIndex >= 0 && team().size() == 1 &&
           !pinned && kernelName == "words" && pages.front() == PageChoice::System;
}

const TestRow* testFromText(const std::string& text) {
    const std::string name = lowerCase(text);
    for (const TestRow& row : testTable()) {
        // The index is compared as text, so "01" does not select test 1. Rows with a negative
        // index cannot be chosen by number.
        const bool indexed = row.catalogueIndex >= 0 && name == std::to_string(row.catalogueIndex);
        if (name == row.name || name == lowerCase(row.label) || indexed) return &row;
    }
    return nullptr;
}

PlannedTeam planTeam(int count, bool pinned, const Topology& topology) {
    // With no CPUs known there is nothing to bind to, so even a pinned team gets -1 for each
    // thread.
    if (!pinned || topology.cpus.empty())
        return PlannedTeam{std::vector<int>(static_cast<std::size_t>(count), -1)};
    return PlannedTeam{placeTeam(topology, count)};
}

PlanParse parsePlan(const std::vector<std::string>& args, const MachineView& machine) {
    PlanParse result;
    RunPlan& plan = result.plan;
    findKernel(plan.kernelName, machine.features, plan.kernel);  // the dialog's, on every machine
    if (asksForHelp(args)) {
        plan.action = PlanAction::Help;
        result.ok = true;
        return result;
    }
    Tokens tokens;
    std::vector<int> counts{1};  // -1 for all
    std::string error = tokenize(args, tokens);
    // The defaults of these two modes go in before readValues, so that whatever the line gives
    // replaces them.
    if (error.empty() && tokens.has("--matrix")) {
        // Every CPU of each node, the fastest kernel, unless the line says otherwise.
        counts = {-1};
        plan.tests = {findTest("read")};
        plan.kernelName = "auto";
        plan.kernel = nullptr;
    }
    if (error.empty() && tokens.has("--loaded-latency")) {
        // All threads, loading with reads, unless the line says otherwise.
        counts = {-1};
        plan.tests = {findTest("read")};
    }
    // Runs for every action, so "--list --size nonsense" is an error and not a list.
    if (error.empty()) error = readValues(tokens, machine, plan, counts);
    if (error.empty()) error = refusedCombination(tokens, plan, counts);
    if (!error.empty()) return failure(error);

    // --list or --version wins over any run on the line. The run options cannot meet here, since
    // refusedCombination has already turned away two of them together. The test for latency comes
    // last, so a sweep of latency tests stays a sweep, and a line that matches nothing keeps
    // Measure.
    if (tokens.firstAction == "--list")
        plan.action = PlanAction::List;
    else if (tokens.firstAction == "--version")
        plan.action = PlanAction::Version;
    else if (tokens.has("--stream"))
        plan.action = PlanAction::Stream;
    else if (tokens.has("--mixes"))
        plan.action = PlanAction::Mixes;
    else if (tokens.has("--loaded-latency"))
        plan.action = PlanAction::LoadedLatency;
    else if (tokens.has("--matrix"))
        plan.action = PlanAction::Matrix;
    else if (tokens.has("--sweep"))
        plan.action = PlanAction::Sweep;
    else if (tokens.has("--all"))
        plan.action = PlanAction::MeasureAll;
    else if (plan.test().measure == Measure::Latency)
        plan.action = PlanAction::Latency;
    // From here a mode fills in only what the line left open; 0 cycles means none were given. A
    // plain measurement keeps the 0 and runs until stopped.
    if (plan.action == PlanAction::MeasureAll && plan.cycles == 0) plan.cycles = ALL_DEFAULT_CYCLES;
    const bool table = plan.action == PlanAction::Stream || plan.action == PlanAction::Mixes;
    if (table && plan.cycles == 0) plan.cycles = TABLE_DEFAULT_CYCLES;
    if (table && !tokens.has("--threads")) counts = {-1};
    // The peak of each mix is its fastest kernel's, unless --kernel names
    // one; so is the load of a loaded run, which should reach the memory's
    // peak as nearly as these threads can.
    const bool fastest = plan.action == PlanAction::Mixes || plan.action == PlanAction::LoadedLatency;
    if (fastest && !tokens.has("--kernel")) {
        plan.kernelName = "auto";
        plan.kernel = nullptr;
    }
    // Needs a lookup of its own: the pointer still holds the kernel found for the default name,
    // and name and pointer must agree.
    if (plan.action == PlanAction::Stream && !tokens.has("--kernel")) {
        plan.kernelName = widestPlainKernel(machine.features);
        findKernel(plan.kernelName, machine.features, plan.kernel);
    }
    // Their own size is the machine's, known when they run.
    if (table) plan.sizeIndex = -1;
    // 0 bytes tells the run to work out the size itself; a size from --size is kept.
    if (table && !tokens.has("--size")) plan.bytes = 0;
    const bool chases =
        plan.action == PlanAction::Latency || plan.action == PlanAction::LoadedLatency;
    if (chases && !tokens.has("--size")) plan.bytes = LATENCY_DEFAULT_BYTES;
    // The matrix's sizes are the machine's, known when it runs, unless --size gives one.
    if (plan.action == PlanAction::Matrix) {
        if (plan.cycles == 0) plan.cycles = TABLE_DEFAULT_CYCLES;
        plan.sizeIndex = -1;
        if (!tokens.has("--size")) plan.bytes = 0;
        // "--threads 4" gives 4, while "all" or no --threads gives 0. The count also stays in
        // counts, so the limit on CPUs below applies to it as well.
        plan.nodeThreads = counts.front() < 0 ? 0 : counts.front();
    }

    // Thread counts become CPUs once, here; the same count is one team.
    const int all = std::max(1, allThreadsCount(machine.topology));
    // Empty means that --pin was not given, which is treated differently from both "cores" and
    // "none" below.
    const std::string pin = tokens.has("--pin") ? lowerCase(tokens["--pin"]) : "";
    // With 8 CPUs "--threads 12" fails here and "--threads 12 --pin none" goes through. The -1 of
    // "all" never exceeds the limit, and without a known topology there is no limit to hold a
    // count to.
    for (int count : counts)
        if (count > all && !machine.topology.cpus.empty() && pin != "none")
            return failure("--threads " + std::to_string(count) + " is more than the " +
                           std::to_string(all) +
                           " CPUs this process may use; --pin none runs them anyway, sharing "
                           "CPUs");
    std::vector<int> resolved;
    // Repeats can be seen only after "all" has become a number: on 8 CPUs "8,all,4" gives teams of
    // 8 and 4, in the order typed.
    for (int count : counts) {
        const int n = count < 0 ? all : count;
        if (std::find(resolved.begin(), resolved.end(), n) == resolved.end()) resolved.push_back(n);
    }
    // Pinned unless --pin none says otherwise: a team always, one thread
    // when --pin cores asks or in a sweep, whose points are short.
    plan.teams.clear();
    plan.pinned = pin == "cores";
    for (int n : resolved) {
        // "--threads 4" alone is pinned and a single thread alone is not, which keeps a line
        // without options eligible for isDialogs().
        const bool pinned = pin == "cores" || (pin.empty() && (n > 1 || tokens.has("--sweep") ||
                                                               tokens.has("--loaded-latency")));
        plan.pinned = plan.pinned || pinned;
        plan.teams.push_back(planTeam(n, pinned, machine.topology));
    }
    result.ok = true;
    return result;
}
