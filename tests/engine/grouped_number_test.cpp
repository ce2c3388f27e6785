/*
 * Checks how a tally of bytes and milliseconds becomes a line of text: a GB rate with two
 * decimals, a byte rate grouped by locale, and the loop number. A fake locale answers from a map
 * and records both the facts asked for and the format it is handed. The tests can therefore look
 * at the finished text and at the format assembled on the way to it. Failure is played out too: a
 * missing map entry fails its query and a flag fails the formatter, yet the text must still come
 * out whole.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "engine/grouped_number.h"
#include "engine/measurement_worker.h"

namespace {

// Answers the facts it holds and fails the others, GetLocaleInfoA-style;
// formats with the portable formatter and remembers what it was given.
class FakeLocale : public LocaleSource {
public:
    explicit FakeLocale(std::map<LocaleItem, std::string> facts) : known(std::move(facts)) {}

    // Records the item before looking it up, so failed queries count as asked too.
    bool localeInfo(LocaleItem item, char* buffer, int size) override {
        queried.push_back(item);
        const auto it = known.find(item);
        // The answer must fit together with its terminating zero: "3;0" needs a size of at least
        // 4. On failure the buffer stays untouched, so what the caller had in it before shows
        // through.
        if (it == known.end() || static_cast<int>(it->second.size()) >= size) return false;
        std::memcpy(buffer, it->second.c_str(), it->second.size() + 1);
        return true;
    }
    // The format is kept before failFormat is looked at, so it can be inspected even when
    // formatting is made to fail. With the flag set, nothing is written to the output.
    bool formatNumber(const char* text, const NumberFormat& format, char* out, int size) override {
        given = format;
        givenSize = size;
        return !failFormat && formatNumberText(text, format, out, size);
    }

    std::vector<LocaleItem> queried;
    // Empty until formatNumber is first called; each later call overwrites it.
    std::optional<NumberFormat> given;
    int givenSize = 0;
    bool failFormat = false;

private:
    std::map<LocaleItem, std::string> known;
};

const std::map<LocaleItem, std::string> ENGLISH = {{LocaleItem::DecimalSep, "."},
                                                   {LocaleItem::ThousandSep, ","},
                                                   {LocaleItem::LeadingZero, "1"},
                                                   {LocaleItem::Grouping, "3;0"},
                                                   {LocaleItem::NegativeOrder, "1"}};
const std::map<LocaleItem, std::string> GERMAN = {{LocaleItem::DecimalSep, ","},
                                                  {LocaleItem::ThousandSep, "."},
                                                  {LocaleItem::LeadingZero, "1"},
                                                  {LocaleItem::Grouping, "3;0"},
                                                  {LocaleItem::NegativeOrder, "1"}};

// The byte figure takes the locale's separators, while the GB figure keeps its point under the
// German one too. 10,485,760,000 bytes a second shown as 10.00 makes a GB 1,048,576,000 bytes
// here, that is 1000 * 1024 * 1024.
TEST(ResultLine, HundredPassesOfHundredMegabytesInOneSecond) {
    const CycleTally tally{0, 0, 10485760000ull, 1000};
    FakeLocale english(ENGLISH), german(GERMAN);
    EXPECT_EQ(composeResultLine(tally, 1, english),
              "10.00 GB / sec. (10,485,760,000 Byte / sec. )  / measuring loop:1");
    EXPECT_EQ(composeResultLine(tally, 1, german),
              "10.00 GB / sec. (10.485.760.000 Byte / sec. )  / measuring loop:1");
}

TEST(ResultLine, GigabytesAreBinaryAndBytesAreTruncated) {
    FakeLocale english(ENGLISH);
    // 3 bytes in 2 ms: 1500 bytes a second; 5,000,000,000 bytes in 3 ms.
    EXPECT_EQ(composeResultLine(CycleTally{0, 0, 3, 2}, 7, english),
              "0.00 GB / sec. (1,500 Byte / sec. )  / measuring loop:7");
    // The exact rate is 1,666,666,666,666.67 bytes a second, so rounding instead of truncating
    // would end in 667. Divided by 1,048,576,000 it is about 1589.457.
    EXPECT_EQ(composeResultLine(CycleTally{0, 0, 5000000000ull, 3}, 2, english),
              "1589.46 GB / sec. (1,666,666,666,666 Byte / sec. )  / measuring loop:2");
}

// The GB figure as the Windows C runtime's "%.2f" writes it: the exact binary
// value, an exact tie rounded up. Only values exactly representable in binary
// can be ties (eighths here); 2.675 or 1.005 lie below theirs in binary.
TEST(ResultLine, GigabyteFigureRoundsAsTheWindowsRuntime) {
    // Rounding ties to even would give 0.12 and 15.62 for 0.125 and 15.625. The rows also cover a
    // carry into a new digit (999.999), a negative tie going away from zero, and a minus sign that
    // survives rounding to zero.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {15.625, "15.63"},  {0.125, "0.13"},      {0.375, "0.38"},
        {1.875, "1.88"},    {2.675, "2.67"},      {1.005, "1.00"},
        {0.005, "0.01"},    {15.624, "15.62"},    {9.995, "9.99"},
        {99.995, "100.00"}, {999.999, "1000.00"}, {0.0, "0.00"},
        {1e-300, "0.00"},   {10.0, "10.00"},      {1e20, "100000000000000000000.00"},
        {-0.125, "-0.13"},  {-0.001, "-0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixedTwoDecimals(c.value), c.text) << c.value;

    FakeLocale english(ENGLISH);
    // 100 passes of 100 MB in 640 ms: exactly 15.625 GB a second.
    EXPECT_EQ(composeResultLine(CycleTally{0, 0, 10485760000ull, 640}, 1, english),
              "15.63 GB / sec. (16,384,000,000 Byte / sec. )  / measuring loop:1");
}

// Two routes must end in the same bare digits: a formatter that works but is told grouping 0, and
// one that fails so that the plain text is used.
TEST(ResultLine, ALocaleThatFailsEveryQueryStillGivesAWholeLine) {
    const CycleTally tally{0, 0, 10485760000ull, 1000};
    for (const bool failFormat : {false, true}) {
        FakeLocale none({});
        none.failFormat = failFormat;
        EXPECT_EQ(composeResultLine(tally, 3, none),
                  "10.00 GB / sec. (10485760000 Byte / sec. )  / measuring loop:3");
    }
}

TEST(GroupedNumber, AssemblesTheFormatFromTheLocaleFacts) {
    FakeLocale german(GERMAN);
    EXPECT_EQ(formatUInt64Grouped(1234567, 0, true, german), "1.234.567");
    ASSERT_TRUE(german.given);
    EXPECT_EQ(german.given->decimalSep, ",");
    EXPECT_EQ(german.given->thousandSep, ".");
    EXPECT_EQ(german.given->leadingZero, 1u);
    EXPECT_EQ(german.given->grouping, 3u);
    EXPECT_EQ(german.given->negativeOrder, 1u);
    EXPECT_EQ(german.given->numDigits, 0u);
    // The output size grows with the text: seven digits give 3 * 7 + 99 = 120.
    EXPECT_EQ(german.givenSize, 3 * 7 + 99);
}

// With no answer at all the separators keep their presets and the numeric facts read 0. The preset
// point never shows in the text, because grouping 0 inserts no separators.
TEST(GroupedNumber, FailedQueriesKeepThePresetsAndThePreviousAnswer) {
    FakeLocale none({});
    EXPECT_EQ(formatGroupedNumber("1234567", 0, true, none), "1234567");  // grouping 0
    ASSERT_TRUE(none.given);
    EXPECT_EQ(none.given->decimalSep, ",");
    EXPECT_EQ(none.given->thousandSep, ".");
    EXPECT_EQ(none.given->leadingZero, 0u);
    EXPECT_EQ(none.given->grouping, 0u);
    EXPECT_EQ(none.given->negativeOrder, 0u);

    // Grouping and negative order fail: both read the leading-zero answer.
    FakeLocale partial({{LocaleItem::LeadingZero, "1"}});
    // This pins the order of the queries: leading zero has to be asked before grouping and
    // negative order, or its "1" could not turn up in them.
    formatGroupedNumber("1", 0, true, partial);
    EXPECT_EQ(partial.given->grouping, 1u);
    EXPECT_EQ(partial.given->negativeOrder, 1u);
}

// Applying the whole "3;2;0" would give 12,34,56,789; taking just the 3 repeats it across the
// number.
TEST(GroupedNumber, OnlyTheLeadingGroupSizeCounts) {
    auto indian = ENGLISH;
    indian[LocaleItem::Grouping] = "3;2;0";
    FakeLocale source(indian);
    EXPECT_EQ(formatUInt64Grouped(123456789, 0, true, source), "123,456,789");
}

// The separator must not even be asked for, which the record of queries shows; bare digits alone
// would not prove it.
TEST(GroupedNumber, WithoutThousandSeparatorTheDigitsStayBare) {
    FakeLocale english(ENGLISH);
    EXPECT_EQ(formatUInt64Grouped(1234567, 0, false, english), "1234567");
    EXPECT_EQ(std::count(english.queried.begin(), english.queried.end(), LocaleItem::ThousandSep),
              0);
}

// In "12,345" the comma is the German decimal separator, so three digits follow it; a text without
// one carries none.
TEST(GroupedNumber, MinusOneDecimalsKeepsTheDigitsTheTextCarries) {
    FakeLocale german(GERMAN);
    formatGroupedNumber("12,345", -1, true, german);
    EXPECT_EQ(german.given->numDigits, 3u);
    formatGroupedNumber("12345", -1, true, german);
    EXPECT_EQ(german.given->numDigits, 0u);
}

TEST(GroupedNumber, AFailedFormatterLeavesThePlainText) {
    FakeLocale english(ENGLISH);
    english.failFormat = true;
    EXPECT_EQ(formatUInt64Grouped(18446744073709551615ull, 0, true, english),
              "18446744073709551615");
}

// The largest 64-bit value has 20 digits and takes six separators, the longest output this
// function can be asked for with groups of three.
TEST(GroupedNumber, ExtremesFormatInFull) {
    FakeLocale english(ENGLISH);
    EXPECT_EQ(formatUInt64Grouped(0, 0, true, english), "0");
    EXPECT_EQ(formatUInt64Grouped(18446744073709551615ull, 0, true, english),
              "18,446,744,073,709,551,615");
}

}  // namespace
