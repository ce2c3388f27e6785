// The command line the link's fallback runs: the command the registry
// associates with web pages, cut at its argument placeholder, a blank and
// the address. Plain C++ on every system: the caller says which bytes start
// a double-byte character in the code page the registry's text is in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The fallback's command buffer, twice MAX_PATH including its terminator.
constexpr std::size_t LINK_COMMAND_CAPACITY = 520;

// True for a byte that starts a two-byte character.
using LeadBytePredicate = bool (*)(unsigned char byte);

// Where the placeholder starts: the quoted "\"%1\"" if there is one, else
// "%1"; npos when neither is there. The search goes character by character:
// a lead byte and the byte after it are one character, and a match never
// starts at that second byte.
std::string::size_type placeholderStart(const std::string& command, LeadBytePredicate isLeadByte);

// `registered` cut where its placeholder starts (so the address is passed
// unquoted), then " " and `url`; nothing when that would not fit
// LINK_COMMAND_CAPACITY with its terminator.
std::optional<std::string> handlerCommand(const std::string& registered, const std::string& url,
                                          LeadBytePredicate isLeadByte);
