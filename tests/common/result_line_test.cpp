// The reader of result lines against what the engine writes: it must read
// back every line the engine makes, in any grouping, and reject every line
// that differs from one in the smallest way, or checks built on it would
// pass on a wrong line. The lines are made here, not copied, so a reworded
// line needs only the reader changed.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/result_line.h"
#include "tests/common/tally.h"
#include "tests/common/result_line.h"

namespace {

// Groups by threes with `separator` (none when empty), or by `groupSize`.
class FixedLocale : public LocaleSource {
public:
    // "3;0" repeats groups of three up to the front of the number; "2;0" does the same with pairs.
    explicit FixedLocale(std::string thousands, std::string groupSize = "3;0")
        : separator(std::move(thousands)), grouping(std::move(groupSize)) {}

    bool localeInfo(LocaleItem item, char* buffer, int size) override {
        // Any item not named below is answered with "1".
        std::string value = "1";
        if (item == LocaleItem::DecimalSep) {
            value = ".";
        } else if (item == LocaleItem::ThousandSep) {
            value = separator;
        } else if (item == LocaleItem::Grouping) {
            // Without a separator the grouping has to be "0", so that the digits come out in one
            // run.
            value = separator.empty() ? "0" : grouping;
        }
        // The size includes the closing zero: "3;0" needs a buffer of 4, so a length equal to the
        // size is already too long.
        if (static_cast<int>(value.size()) >= size) {
            return false;
        }
        std::memcpy(buffer, value.c_str(), value.size() + 1);
        return true;
    }
    bool formatNumber(const char* text, const NumberFormat& format, char* out, int size) override {
        return formatNumberText(text, format, out, size);
    }

private:
    std::string separator;
    std::string grouping;
};

// The rates range from 3 bytes in 2 ms, 1500 a second and 0.00 GB, to 5000000000 bytes in 3 ms,
// over 1.6 million million a second and five groups of digits. The last entry has an elapsed time
// that is not a round second, yet comes to the same 10485760000 a second as the first.
const CycleTally TALLIES[] = {
    tallyOf(10485760000ull, 1000), tallyOf(3, 2),       tallyOf(5000000000ull, 3),
    tallyOf(524288000ull, 1000),   tallyOf(1048576, 1), tallyOf(10ull * 1048576 * 1001, 1001),
};

// 10,485,760,000 bytes a second: every group of the figure is there.
std::string englishLine(int loop = 1) {
    FixedLocale english(",");
    return composeResultLine(TALLIES[0], loop, english);
}

}  // namespace

// Writes with the engine and reads back with both parsers. The empty separator takes the ungrouped
// route and "::" shows that a separator may be longer than one character; 2147483647 is the
// largest loop number a 32-bit int holds.
TEST(ResultLineReader, ReadsBackEveryLineTheEngineWrites) {
    for (const char* separator : {",", ".", "'", "", "::"}) {
        FixedLocale locale(separator);
        for (const CycleTally& tally : TALLIES) {
            for (const int loop : {1, 12, 2147483647}) {
                const std::string text = composeResultLine(tally, loop, locale);
                SCOPED_TRACE(text);
                const auto line = parseResultLine(text, separator);
                ASSERT_TRUE(line);
                EXPECT_EQ(line->loop, loop);
                EXPECT_EQ(line->bytesPerSec, bytesPerSecond(tally));
                // Two printed decimals can be off by half of the last one, hence 0.005.
                EXPECT_NEAR(line->gbPerSec, gigabytesPerSecond(tally), 0.005);
                EXPECT_TRUE(figuresAgree(*line));
                const auto anyLocale = parseResultLineOfAnyLocale(text);
                ASSERT_TRUE(anyLocale);
                EXPECT_EQ(anyLocale->bytesPerSec, line->bytesPerSec);
                EXPECT_EQ(loopOf(text), loop);
            }
        }
    }
}

TEST(ResultLineReader, RefusesAnotherSeparatorOrGrouping) {
    const std::string english = englishLine();
    // The empty separator fails because the digits end after "10", and ",," because a digit
    // follows the first comma.
    for (const char* other : {".", "", "'", ",,"}) {
        EXPECT_FALSE(parseResultLine(english, other)) << "separator \"" << other << '"';
    }
    FixedLocale plain("");
    const std::string ungrouped = composeResultLine(TALLIES[0], 1, plain);
    EXPECT_FALSE(parseResultLine(ungrouped, ",")) << ungrouped;
    // Pairs give 1,04,85,76,00,00. The separator is the right one, so it is the two-digit group
    // after the lead that must be refused, by both parsers.
    FixedLocale pairs(",", "2;0");
    const std::string byTwos = composeResultLine(TALLIES[0], 1, pairs);
    EXPECT_FALSE(parseResultLine(byTwos, ",")) << byTwos;
    EXPECT_FALSE(parseResultLineOfAnyLocale(byTwos)) << byTwos;
}

// Starts from a good line, damages it in one place at a time and expects both parsers to refuse
// the result. The first assertion shows that the undamaged line passes, without which the refusals
// would prove nothing.
TEST(ResultLineReader, EveryCharacterOfTheFixedTextCounts) {
    const std::string line = englishLine(3);
    ASSERT_TRUE(parseResultLine(line, ","));
    std::vector<std::string> changed;
    for (std::size_t at = 0; at < line.size(); ++at) {
        // Digits are left alone, since a line with a digit removed or doubled can still have a
        // valid form.
        if (std::isdigit(static_cast<unsigned char>(line[at]))) {
            continue;
        }
        changed.push_back(std::string(line).erase(at, 1));
        // Doubling a comma is caught by the any-locale parser just because the figure has several:
        // "10,,485,760,000" gives ",," as separator, which the next single comma does not match.
        // With one comma in the figure, the doubled one would pass as a separator of its own.
        changed.push_back(std::string(line).insert(at, 1, line[at]));
    }
    std::string commaDecimal = line;
    // The first dot is the decimal point, as the GB figure opens the line.
    commaDecimal[commaDecimal.find('.')] = ',';
    changed.push_back(commaDecimal);
    // The character before the first space is the second decimal, so 10.00 becomes 10.0.
    changed.push_back(std::string(line).erase(line.find(' ') - 1, 1));           // one decimal
    changed.push_back(line.substr(0, line.find_last_not_of("0123456789") + 1));  // no count
    changed.push_back(line + " ");
    changed.push_back(" " + line);
    changed.push_back(line + "\n" + line);
    for (const std::string& text : changed) {
        EXPECT_FALSE(parseResultLine(text, ",")) << '"' << text << '"';
        EXPECT_FALSE(parseResultLineOfAnyLocale(text)) << '"' << text << '"';
    }
    for (const std::string& text : {std::string("Pause"), std::string(), noMemoryLine(0)}) {
        EXPECT_FALSE(parseResultLineOfAnyLocale(text)) << '"' << text << '"';
        EXPECT_EQ(loopOf(text), 0) << '"' << text << '"';
    }
}

// 10485760000 over 2^30 is 9.765625, printed as 9.77. The form is still right, so the line has to
// parse; the comparison is what must catch it, as 9.77 is 0.23 away from 10.00.
TEST(ResultLineReader, ChecksThatTheTwoFiguresAgree) {
    // The same bytes over 2^30 instead of 1000 * 2^20.
    const std::string line = englishLine();
    // The first space ends the GB figure, so everything after that figure is kept as it was.
    const std::string binary = "9.77" + line.substr(line.find(' '));
    const auto read = parseResultLine(binary, ",");
    ASSERT_TRUE(read) << binary;
    EXPECT_EQ(read->bytesPerSec, 10485760000u);
    EXPECT_FALSE(figuresAgree(*read));
}

// Reads each test's label back from in front of a good line, and refuses a label followed by other
// text. The last two checks cover a line with no label at all and one whose label is empty, where
// the mark stands at position 0.
TEST(ResultLineReader, LabelledLinesNameTheirTest) {
    const std::string line = englishLine(2);
    for (const TestKind& kind : TEST_KINDS) {
        const auto read = parseLabelledResultLine(testLabelFor(kind.text) + line);
        ASSERT_TRUE(read) << kind.text;
        EXPECT_EQ(read->test, kind.text);
        EXPECT_EQ(read->line.loop, 2);
        EXPECT_FALSE(parseLabelledResultLine(testLabelFor(kind.text) + "Pause"));
    }
    EXPECT_FALSE(parseLabelledResultLine(line));
    EXPECT_FALSE(parseLabelledResultLine(testLabelFor("") + line));
}

TEST(ResultLineReader, KnowsTheNoMemoryLineOfEachSize) {
    for (int row = 0; row < SIZE_COUNT; ++row) {
        const std::string text = noMemoryLine(row);
        EXPECT_EQ(parseNoMemoryLine(text), SIZE_CHOICES[row].text);
        // The three wrong texts are a trailing space, the size without its last word, and the bare
        // lead with no size after it.
        for (const std::string& other :
             {text + " ", text.substr(0, text.rfind(' ')),
              text.substr(0, text.size() - std::strlen(SIZE_CHOICES[row].text))}) {
            EXPECT_FALSE(parseNoMemoryLine(other)) << '"' << other << '"';
        }
    }
    EXPECT_FALSE(parseNoMemoryLine("Pause"));
    EXPECT_FALSE(parseNoMemoryLine(""));
    EXPECT_FALSE(parseNoMemoryLine(englishLine()));
}
