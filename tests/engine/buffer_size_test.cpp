/*
 * Checks how a typed size such as "1.5G" becomes a byte count, how a byte count is written back as
 * text, and how many passes a size gets. A table drives the parser through accepted texts and each
 * kind of refusal. The round trip then feeds sizeText's output to the same parser, so the two have
 * to agree on units.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/common/case_name.h"
#include "engine/buffer_size.h"
#include "engine/catalogue.h"

namespace {

struct SizeCase {
    const char* text;
    SizeParse parse;
    // Compared only when `parse` is Ok; the refused rows carry 0 as a filler.
    std::uint64_t bytes;
};

// "Text1Point5G", "Text0", "EmptyText": the text itself, readable.
std::string sizeCaseName(const SizeCase& c) {
    // Punctuation is spelled out because test names must be unique and cannot hold these
    // characters: "64 K" would otherwise collapse into the name of "64K".
    std::string words = "text ";
    for (const char ch : std::string(c.text)) {
        switch (ch) {
        case '.': words += " point "; break;
        case '-': words += " minus "; break;
        case ' ': words += " space "; break;
        default: words += ch;
        }
    }
    return caseName(*c.text ? words : "empty text");
}

void PrintTo(const SizeCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class SizeTexts : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeTexts, ReadAsPagesOrRefused) {
    const SizeCase c = GetParam();
    // An arbitrary start value that shows a refused text leaves the output untouched.
    std::uint64_t bytes = 12345;
    EXPECT_EQ(parseSizeText(c.text, bytes), c.parse) << '"' << c.text << '"';
    EXPECT_EQ(bytes, c.parse == SizeParse::Ok ? c.bytes : 12345u) << '"' << c.text << '"';
}

// The refusals differ by cause: "2K" is under one page, "6K" is a page and a half, and "1.1M"
// comes to 1153433.6 bytes. 1048576G is 2^50 bytes and still accepted, one G more is not. The
// 23-digit number exceeds 64 bits and must give TooLarge instead of wrapping round to a plausible
// size.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeTexts,
    testing::Values(
        SizeCase{"4K", SizeParse::Ok, 4096}, SizeCase{"64K", SizeParse::Ok, 65536},
        SizeCase{"64k", SizeParse::Ok, 65536}, SizeCase{"32M", SizeParse::Ok, 32 * MIB},
        SizeCase{"1.5G", SizeParse::Ok, 3 * GIB / 2}, SizeCase{"0.25M", SizeParse::Ok, MIB / 4},
        SizeCase{"10", SizeParse::Ok, 10 * MIB},  // a bare number is megabytes
        SizeCase{"1000", SizeParse::Ok, 1000 * MIB}, SizeCase{"1.5", SizeParse::Ok, 3 * MIB / 2},
        SizeCase{"2G", SizeParse::Ok, 2 * GIB}, SizeCase{"008K", SizeParse::Ok, 8192},
        SizeCase{"8K", SizeParse::Ok, 8192}, SizeCase{"0", SizeParse::TooSmall, 0},
        SizeCase{"2K", SizeParse::TooSmall, 0}, SizeCase{"6K", SizeParse::NotWholePages, 0},
        SizeCase{"1.1M", SizeParse::NotWholePages, 0},
        SizeCase{"4.0001K", SizeParse::NotWholePages, 0},
        SizeCase{"1048576G", SizeParse::Ok, std::uint64_t{1} << 50},
        SizeCase{"1048577G", SizeParse::TooLarge, 0},
        SizeCase{"99999999999999999999999", SizeParse::TooLarge, 0},
        SizeCase{"", SizeParse::Malformed, 0}, SizeCase{"K", SizeParse::Malformed, 0},
        SizeCase{"-4K", SizeParse::Malformed, 0}, SizeCase{".5G", SizeParse::Malformed, 0},
        SizeCase{"5.G", SizeParse::Malformed, 0}, SizeCase{"64KB", SizeParse::Malformed, 0},
        SizeCase{"64 K", SizeParse::Malformed, 0}, SizeCase{"1T", SizeParse::Malformed, 0},
        SizeCase{"1e3", SizeParse::Malformed, 0},
        SizeCase{"1.0000000001G", SizeParse::Malformed, 0}),
    [](const testing::TestParamInfo<SizeCase>& p) { return sizeCaseName(p.param); });

TEST(SizeText, IsReadBackAsTheSameSize) {
    for (std::uint64_t bytes : {4096ull, 65536ull, 12288ull, 1048576ull, 1572864ull, 1073741824ull,
                                3221225472ull, 1610612736ull}) {
        std::uint64_t back = 0;
        ASSERT_EQ(parseSizeText(sizeText(bytes), back), SizeParse::Ok) << sizeText(bytes);
        EXPECT_EQ(back, bytes) << sizeText(bytes);
    }
    // Written in the largest unit that needs no fraction, hence 1536M and not 1.5G, although the
    // parser accepts both.
    EXPECT_EQ(sizeText(3 * GIB / 2), "1536M");
    EXPECT_EQ(sizeText(64 * KIB), "64K");
    EXPECT_EQ(sizeText(2 * GIB), "2G");
}

TEST(PassBudget, KeepsTheDialogsRuleAtEverySize) {
    for (const SizeChoice& size : SIZE_CHOICES)
        EXPECT_EQ(passBudgetForBytes(bufferBytesFor(size.megabytes)), passBudgetFor(size.megabytes))
            << size.text;
    // The budget keeps the bytes of all passes together at 10000 MIB: divided by 4096 that is
    // 2560000 passes. At 20000 MIB the quotient would be zero, so it is raised to one.
    EXPECT_EQ(passBudgetForBytes(4096), 2560000);
    EXPECT_EQ(passBudgetForBytes(10000 * MIB), 1);
    EXPECT_EQ(passBudgetForBytes(20000 * MIB), 1);  // at least one pass
}

}  // namespace
