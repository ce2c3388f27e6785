// The link fallback's command building on arbitrary registry values,
// addresses and double-byte code pages.
//
// The input is lines, so that seeds are written by hand:
//   1 the bytes that are lead bytes in this run's code page
//   2 the value registered for the handler's command
//   3 and everything after it: the address
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/handler_command.h"
#include "fuzz/fuzz_check.h"

namespace {

std::bitset<256> leadBytes;

bool isLead(unsigned char byte) { return leadBytes[byte]; }

// Which positions start a character: a lead byte's next byte does not.
std::vector<bool> characterStarts(const std::string& text) {
    std::vector<bool> starts(text.size(), false);
    bool trail = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        starts[i] = !trail;
        trail = !trail && isLead(static_cast<unsigned char>(text[i]));
    }
    return starts;
}

// The first character start where `needle` lies, by looking at every position.
std::string::size_type firstAtCharacter(const std::string& text, const std::string& needle) {
    const std::vector<bool> starts = characterStarts(text);
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (starts[i] && text.compare(i, needle.size(), needle) == 0) return i;
    return std::string::npos;
}

bool hasLeadByte(const std::string& text) {
    for (unsigned char c : text)
        if (isLead(c)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string::size_type first = input.find('\n');
    const std::string::size_type second =
        first == std::string::npos ? std::string::npos : input.find('\n', first + 1);
    const std::string leads = input.substr(0, first);
    const std::string registered =
        first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
    const std::string url = second == std::string::npos ? "" : input.substr(second + 1);
    leadBytes.reset();
    for (unsigned char c : leads) leadBytes.set(c);

    const std::string::size_type cut = placeholderStart(registered, isLead);
    const std::string::size_type quoted = firstAtCharacter(registered, "\"%1\"");
    FUZZ_CHECK(cut == (quoted != std::string::npos ? quoted : firstAtCharacter(registered, "%1")));
    if (!hasLeadByte(registered)) {
        const std::string::size_type plain = registered.find("\"%1\"");
        FUZZ_CHECK(cut == (plain != std::string::npos ? plain : registered.find("%1")));
    }

    const std::string kept = registered.substr(0, cut);
    const std::optional<std::string> command = handlerCommand(registered, url, isLead);
    const bool fits = kept.size() + 1 + url.size() + 1 <= LINK_COMMAND_CAPACITY;
    FUZZ_CHECK(command.has_value() == fits);
    if (command) {
        FUZZ_CHECK(*command == kept + " " + url);
        FUZZ_CHECK(command->size() < LINK_COMMAND_CAPACITY);
    }
    return 0;
}
