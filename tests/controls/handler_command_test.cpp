// The fallback's command: cut at the handler's placeholder, character by
// character in a double-byte code page, and refused when it would not fit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "controls/handler_command.h"

#ifdef _WIN32
#include <windows.h>
#include <mbctype.h>
#include <mbstring.h>

#include <cstdio>
#include <random>
#endif

namespace {

const std::string URL = "http://www.example.com/";

bool noLeadBytes(unsigned char) { return false; }
// Shift JIS (code page 932).
bool shiftJisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

struct CommandCase {
    const char* name;
    const char* registered;
    LeadBytePredicate isLeadByte;
    const char* command;  // before " " + URL
};

class HandlerCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(HandlerCommand, IsCutAtThePlaceholderAndGetsTheAddress) {
    const CommandCase& c = GetParam();
    const std::optional<std::string> command = handlerCommand(c.registered, URL, c.isLeadByte);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(*command, std::string(c.command) + " " + URL);
}

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Handlers, HandlerCommand,
    testing::Values(CommandCase{"Quoted", "\"C:\\b.exe\" \"%1\"", noLeadBytes, "\"C:\\b.exe\" "},
                    CommandCase{"Bare", "b.exe -url %1 -new", noLeadBytes, "b.exe -url "},
                    CommandCase{"QuotedFormFirst", "b.exe %1 \"%1\"", noLeadBytes, "b.exe %1 "},
                    CommandCase{"None", "b.exe -nohome", noLeadBytes, "b.exe -nohome"},
                    CommandCase{"Empty", "", noLeadBytes, ""},
                    CommandCase{"PercentTwice", "b.exe %%1", noLeadBytes, "b.exe %"},
                    // A lead byte takes the byte after it, even one that is no trail byte.
                    CommandCase{"LeadBytesPercent", "b\x81%1", shiftJisLead, "b\x81%1"},
                    CommandCase{"SameBytesSingle", "b\x81%1", noLeadBytes, "b\x81"},
                    CommandCase{"LeadBytesQuote", "b\x81\"%1\"", shiftJisLead, "b\x81\""},
                    CommandCase{"DoubleByteFolder", "C:\\\x83\x65\x83\x58\x83\x67\\b.exe \"%1\"",
                                shiftJisLead, "C:\\\x83\x65\x83\x58\x83\x67\\b.exe "},
                    CommandCase{"LeadByteLast", "b.exe \x81", shiftJisLead, "b.exe \x81"}),
    [](const testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });

// The buffer holds 520 characters with the terminator; what is cut away
// does not count.
TEST(HandlerCommandLength, FitsTheBufferOrIsRefused) {
    const std::string url = URL + std::string(277, 'a');            // 300 characters
    const std::string fits = "C:\\b.exe " + std::string(209, 'x');  // 218 characters
    ASSERT_EQ(fits.size() + 1 + url.size() + 1, LINK_COMMAND_CAPACITY);
    EXPECT_EQ(handlerCommand(fits, url, noLeadBytes), fits + " " + url);
    EXPECT_FALSE(handlerCommand(fits + "x", url, noLeadBytes).has_value());
    EXPECT_EQ(handlerCommand(fits + "\"%1\"" + std::string(5000, 'y'), url, noLeadBytes),
              fits + " " + url);
    EXPECT_FALSE(handlerCommand("b.exe", std::string(20000, 'a'), noLeadBytes).has_value());
}

#ifdef _WIN32
UINT codePage = 0;
bool codePageLead(unsigned char b) { return IsDBCSLeadByteEx(codePage, b) != FALSE; }

// Where the C library's multibyte search puts the placeholder.
std::string::size_type libraryStart(const std::string& command) {
    const auto* text = reinterpret_cast<const unsigned char*>(command.c_str());
    for (const char* placeholder : {"\"%1\"", "%1"}) {
        const unsigned char* found =
            _mbsstr(text, reinterpret_cast<const unsigned char*>(placeholder));
        if (found != nullptr) return static_cast<std::string::size_type>(found - text);
    }
    return std::string::npos;
}

std::string hex(const std::string& text) {
    std::string out;
    char byte[4];
    for (unsigned char c : text) {
        std::snprintf(byte, sizeof byte, "%02X ", c);
        out += byte;
    }
    return out;
}

// On well-formed double-byte text the search finds what the C library's
// multibyte search finds. (Wine's C library also matches inside a lead byte
// followed by a byte that is no trail byte; the cases above follow the
// character-by-character rule there.)
TEST(PlaceholderStart, AgreesWithTheLibrarysMultibyteSearchOnWellFormedText) {
    const char singles[] = {'%', '1', '"', 'a', ' ', '\\'};
    const unsigned char trails[] = {0x41, 0x61, 0xA1, 0xE0};  // trail bytes in all four
    std::mt19937 random(7);
    for (const UINT page : {932u, 936u, 949u, 950u}) {
        SCOPED_TRACE(page);
        ASSERT_EQ(_setmbcp(static_cast<int>(page)), 0);
        codePage = page;
        std::string leads;
        for (int b = 0x80; b <= 0xFF; ++b)
            if (codePageLead(static_cast<unsigned char>(b))) leads += static_cast<char>(b);
        ASSERT_FALSE(leads.empty());
        for (int i = 0; i < 20000; ++i) {
            std::string command;
            for (unsigned n = random() % 10; n > 0; --n) {
                if (random() % 3 == 0) {
                    command += leads[random() % leads.size()];
                    command += static_cast<char>(trails[random() % sizeof trails]);
                } else {
                    command += singles[random() % sizeof singles];
                }
            }
            ASSERT_EQ(placeholderStart(command, codePageLead), libraryStart(command))
                << hex(command);
        }
    }
    _setmbcp(_MB_CP_ANSI);
}
#endif

}  // namespace
