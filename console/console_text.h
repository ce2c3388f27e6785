// The fixed texts of the tool: usage, the list of tests and sizes, version.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> usageLines(const std::string& programName);

// The catalogue's choices as a sentence lists them: "fill, zero, copy or
// memcopy"; "1, 10, 100 or 1000". `lastJoin` goes before the last name.
std::string testNameChoices(const std::string& lastJoin = " or ");
std::string sizeChoices();
// "0-3": the indexes --test takes.
std::string testIndexRange();
std::vector<std::string> listLines();
std::string versionLine(const std::string& programName);
