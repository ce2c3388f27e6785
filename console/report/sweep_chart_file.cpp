#include "console/report/sweep_chart_file.h"

#include <cerrno>
#include <cstring>

#include "console/cli/console_text.h"

namespace {

std::string failure(const std::string& path) {
    return "cannot write the chart to " + quotedArgument(path) + ": " + std::strerror(errno);
}

}  // namespace

ChartFile::~ChartFile() {
    if (file) std::fclose(file);
}

bool ChartFile::open(const std::string& path, std::string& error) {
    file = std::fopen(path.c_str(), "wb");
    if (!file) error = failure(path);
    return file != nullptr;
}

bool ChartFile::write(const std::string& path, const std::string& svg, std::string& error) {
    if (!file) return false;
    const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!written || !closed) error = failure(path);
    return written && closed;
}
