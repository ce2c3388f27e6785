// The fixed texts of the tool: usage, the list of tests and sizes, version,
// and arguments as messages repeat them.
#pragma once

#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/test_table.h"

std::vector<std::string> usageLines(const std::string& programName);
// The lines of --help about sweeps and latency.
std::vector<std::string> sweepUsageLines();
// The help lines of --stream and --mixes.
std::vector<std::string> tableUsageLines();
// What follows the line naming a bad argument.
std::string tryHelpLine(const std::string& programName);

// The catalogue's choices as a sentence lists them: "fill, zero, copy or
// memcopy"; "1, 10, 100 or 1000". `lastJoin` goes before the last name.
std::string testNameChoices(const std::string& lastJoin = " or ");
std::string sizeChoices();
// "0-3": the indexes --test takes.
std::string testIndexRange();
std::vector<std::string> listLines();
std::string versionLine(const std::string& programName);
const char* programVersion();

// The instructions one pass of a kernel runs: "rep stosl", "rep movsl".
const char* kernelInstruction(Kernel kernel);
// The first test before `testIndex` that runs the same kernel; -1 if none.
int earlierTestOfSameKernel(int testIndex);

// An argument in quotes, with every byte outside printable ASCII (and the
// backslash) written as an escape, so that no message sends a control
// sequence back to the terminal: '\x1B[2J'.
std::string quotedArgument(const std::string& argument);
// A file name so: the same escapes, but a backslash as it is, since no
// terminal acts on one and it separates Windows's directories.
std::string quotedPath(const std::string& path);

// ASCII letters in lower case, for names given in any case.
std::string lowerCase(std::string text);
