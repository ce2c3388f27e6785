/*
 * Writes a chart file in two steps, so that an unusable target shows before the measuring: open()
 * prepares the target and, with headAtOnce, writes the XML declaration; write() adds the rest and
 * then calls place(). When either step's work fails or is stopped, discard() runs and `error` gets
 * a full sentence. The destructor calls discard() as well, which covers a chart that was opened
 * but never written.
 */
#include "console/report/sweep_chart_file.h"

#include <chrono>
#include <cstring>
#include <random>

#include "console/cli/console_text.h"
#include "console/cli/run_plan.h"
#include "console/sys/console_output.h"
#include "console/sys/interrupt.h"

namespace {

// Every chart begins so. It is written when the file is opened: a device
// or a full disk that takes no byte is then found before anything is measured.
constexpr char HEAD[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// Leaves out the terminating zero, which must not reach the file.
constexpr std::size_t HEAD_SIZE = sizeof HEAD - 1;

// Room for the dots, the random part and ".tmp" within a name of 255 bytes.
constexpr std::size_t MAX_NAME_KEPT = 240;

std::string failure(const std::string& path, const std::string& reason) {
    return "cannot write the chart to " + quotedPath(path) + ": " + reason;
}

}  // namespace

// With "/" as separator, "out/sweep.svg" becomes something like "out/.sweep.svg.k3f9qz.tmp", in
// the target's own directory. `separators` is a set of characters, and the last of them in the
// target ends the directory part. The longest name is 1 + 240 + 1 + 6 + 4 = 252 bytes.
std::string temporaryChartPath(const std::string& target, const char* separators) {
    // Seeded on the first call and shared by later ones. Names differ by chance only; nothing here
    // checks whether one is taken.
    static std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t cut = target.find_last_of(separators);
    const std::size_t nameAt = cut == std::string::npos ? 0 : cut + 1;
    std::string name = target.substr(nameAt);
    if (name.size() > MAX_NAME_KEPT) {
        name.resize(MAX_NAME_KEPT);
        // Not in the middle of a UTF-8 character.
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
            name.pop_back();
        // The lead byte goes with its continuation bytes, so a multi-byte character that ended
        // exactly at the cut is dropped too.
        if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
    }
    std::string part(6, 'x');
    for (char& c : part) c = LETTERS[random() % (sizeof LETTERS - 1)];
    return target.substr(0, nameAt) + "." + name + "." + part + ".tmp";
}

ChartFile::~ChartFile() { discard(); }

// Returns 0 to carry on, otherwise the exit code. An empty path counts as success with nothing
// opened. A stop by signal prints no message; a failure does.
int openChartOrExit(ChartFile& file, const std::string& path, ConsoleOutput& output,
                    const std::string& prefix) {
    if (path.empty()) return 0;
    std::string error;
    switch (file.open(path, error)) {
    case ChartStatus::Done: return 0;
    case ChartStatus::Stopped: return EXIT_SIGNAL_BASE + interruptSignal();
    case ChartStatus::Failed: break;
    }
    output.err(prefix + error);
    return EXIT_WRITE_FAILED;
}

ChartStatus ChartFile::open(const std::string& name, std::string& error) {
    path = name;
    std::string reason;
    ChartStatus status = openTarget(reason);
    if (status == ChartStatus::Done && headAtOnce) {
        status = writeBytes(HEAD, HEAD_SIZE, reason);
        headWritten = HEAD_SIZE;
    }
    if (status != ChartStatus::Done) {
        discard();
        error = failure(path, reason);
    }
    return status;
}

ChartStatus ChartFile::write(const std::string& svg, std::string& error) {
    if (handle == -1) return ChartStatus::Failed;
    std::size_t from = 0;
    // Skips the declaration that open() has already written, so it does not appear twice.
    if (svg.compare(0, headWritten, HEAD, headWritten) == 0) from = headWritten;
    std::string reason;
    ChartStatus status = writeBytes(svg.data() + from, svg.size() - from, reason);
    // Reached only once all bytes were taken, so an incomplete chart is never placed.
    if (status == ChartStatus::Done && !place(reason)) status = ChartStatus::Failed;
    if (status != ChartStatus::Done) {
        discard();
        error = failure(path, reason);
    }
    return status;
}
