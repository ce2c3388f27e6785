// The fixed texts of the tool: usage, the list of tests and sizes, version.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> usageLines(const std::string& programName);
std::vector<std::string> listLines();
std::string versionLine(const std::string& programName);
