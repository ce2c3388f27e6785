// The chart's file: opened before anything is measured, so that a path
// that cannot be written is said at once, and written whole at the end.
#pragma once

#include <cstdio>
#include <string>

class ChartFile {
public:
    ChartFile() = default;
    ~ChartFile();
    ChartFile(const ChartFile&) = delete;
    ChartFile& operator=(const ChartFile&) = delete;

    // False, with the message in `error`, when the file cannot be made.
    bool open(const std::string& path, std::string& error);
    // Writes the text and closes the file; false, with the message, when a
    // byte of it did not reach the file.
    bool write(const std::string& path, const std::string& svg, std::string& error);

private:
    std::FILE* file = nullptr;
};
