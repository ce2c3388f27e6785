// The chart's file. Opened before anything is measured, so that a path that
// cannot take the chart is said at once; written whole at the end.
//
// A file (or a name not yet taken) is never written in place: the chart goes
// to a new temporary file beside it, `.NAME.XXXXXX.tmp`, which is renamed
// over it once whole, so a killed run leaves the earlier chart as it was. A
// FIFO or a character device (/dev/stdout) is written directly. A link is
// followed only when a shared (sticky) directory's other users cannot have
// put it there; a link and a directory are never replaced by the chart.
#pragma once

#include <cstdint>
#include <string>

class ConsoleOutput;

enum class ChartStatus { Done, Failed, Stopped };

class ChartFile {
public:
    ChartFile() = default;
    // Removes a temporary file that was not put in place.
    ~ChartFile();
    ChartFile(const ChartFile&) = delete;
    ChartFile& operator=(const ChartFile&) = delete;

    // Failed, with the message in `error`, when the chart cannot go to `path`:
    // the temporary file cannot be made, or a device takes no byte. Stopped
    // when a stop came while a FIFO waited for its reader.
    ChartStatus open(const std::string& path, std::string& error);
    // Writes the chart and puts it in place. Failed, with the message, when
    // a byte of it did not reach the file; Stopped when a stop ended a write
    // that a FIFO's reader held back.
    ChartStatus write(const std::string& svg, std::string& error);

private:
    // One file of the system's own per OS.
    ChartStatus openTarget(std::string& reason);
    ChartStatus writeBytes(const char* data, std::size_t size, std::string& reason);
    bool place(std::string& reason);
    void discard();

    std::string path;       // as given, for messages
    std::string target;     // what is written or replaced, links resolved
    std::string temporary;  // empty when the target is written directly
    std::intptr_t handle = -1;
    // False for a file that standard output shares, whose lines come first.
    bool headAtOnce = true;
    std::size_t headWritten = 0;
};

// For a run that asks for a chart (`path` not empty, else nothing is done):
// opens its file before anything is measured. 0 when it opened; else the
// exit code the run ends with at once, a failure said on standard error
// after `prefix`, and a stop while a FIFO waited for its reader in silence.
int openChartOrExit(ChartFile& file, const std::string& path, ConsoleOutput& output,
                    const std::string& prefix);

// `.NAME.XXXXXX.tmp` beside `target`, with a fresh XXXXXX on each call;
// `separators` are the characters that end a directory's name.
std::string temporaryChartPath(const std::string& target, const char* separators);
