// The arguments after the program's name, as UTF-8 text. On Windows they are
// read from the wide command line: the ANSI one has already turned characters
// outside the code page into look-alikes ("－－size" into "--size") or '?'.
#pragma once

#include <string>
#include <vector>

// false when the command line cannot be read.
bool programArguments(int argc, char** argv, std::vector<std::string>& arguments);
