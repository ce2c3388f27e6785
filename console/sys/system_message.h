// The system's own words for one of its error codes (Windows only):
// "Access is denied (error 5)".
#pragma once

#include <string>

std::string systemMessage(unsigned long code);
