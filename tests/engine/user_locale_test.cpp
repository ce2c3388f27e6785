// Grouping through the system's own locale services. Each CTest entry runs
// this program with LC_ALL set to one locale; Wine takes its Windows locale
// from the same variable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/grouped_number.h"

namespace {

std::string locale() {
    const char* name = std::getenv("LC_ALL");
    return name ? name : "";
}

std::string thousandSep() {
    char buffer[9] = "";
    EXPECT_TRUE(userLocale().localeInfo(LocaleItem::ThousandSep, buffer, sizeof buffer));
    return buffer;
}

TEST(UserLocale, GroupsTheWayTheLocaleWritesNumbers) {
    const std::string name = locale();
    std::string sep;
    if (name == "en_US.UTF-8" || name == "hi_IN.UTF-8")
        sep = ",";  // hi_IN: 3;2 yet by threes
    else if (name == "de_DE.UTF-8")
        sep = ".";
    else if (name == "de_CH.UTF-8")
        sep = thousandSep();  // an apostrophe of some kind
    else
        GTEST_SKIP() << "no expectations for LC_ALL=" << name;

    ASSERT_FALSE(sep.empty());
    EXPECT_EQ(sep.find_first_of("0123456789"), std::string::npos);
    EXPECT_EQ(formatUInt64Grouped(0, 0, true), "0");
    EXPECT_EQ(formatUInt64Grouped(1234567, 0, true), "1" + sep + "234" + sep + "567");
    EXPECT_EQ(
        formatUInt64Grouped(18446744073709551615ull, 0, true),
        "18" + sep + "446" + sep + "744" + sep + "073" + sep + "709" + sep + "551" + sep + "615");
    EXPECT_EQ(formatUInt64Grouped(1234567, 0, false), "1234567");
}

TEST(UserLocale, AnswersEveryFactInNineCharacters) {
    for (LocaleItem item :
         {LocaleItem::DecimalSep, LocaleItem::ThousandSep, LocaleItem::LeadingZero,
          LocaleItem::Grouping, LocaleItem::NegativeOrder}) {
        char buffer[9] = "";
        EXPECT_TRUE(userLocale().localeInfo(item, buffer, sizeof buffer)) << static_cast<int>(item);
    }
}

}  // namespace
