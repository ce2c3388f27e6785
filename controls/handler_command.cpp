#include "controls/handler_command.h"

namespace {

// The first character boundary at which `needle` starts, as the C library's
// multibyte search finds it: candidates only up to the last place the
// needle could still fit, each one character after the one before.
std::string::size_type findByCharacter(const std::string& text, const char* needle,
                                       LeadBytePredicate isLeadByte) {
    const std::string wanted(needle);
    if (wanted.size() > text.size()) return std::string::npos;
    const std::string::size_type last = text.size() - wanted.size();
    for (std::string::size_type at = 0; at <= last;) {
        if (text.compare(at, wanted.size(), wanted) == 0) return at;
        at += isLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    }
    return std::string::npos;
}

}  // namespace

std::string::size_type placeholderStart(const std::string& command, LeadBytePredicate isLeadByte) {
    const std::string::size_type quoted = findByCharacter(command, "\"%1\"", isLeadByte);
    if (quoted != std::string::npos) return quoted;
    return findByCharacter(command, "%1", isLeadByte);
}

std::optional<std::string> handlerCommand(const std::string& registered, const std::string& url,
                                          LeadBytePredicate isLeadByte) {
    std::string command = registered.substr(0, placeholderStart(registered, isLeadByte));
    if (command.size() + 1 + url.size() + 1 > LINK_COMMAND_CAPACITY) return std::nullopt;
    command += ' ';
    command += url;
    return command;
}
