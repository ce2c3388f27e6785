// Grouping through the system's own locale services. Each CTest entry runs
// this program with LC_ALL set to one locale; Wine takes its Windows locale
// from the same variable.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "engine/grouped_number.h"
#include "engine/result_line.h"

namespace {

std::string locale() {
    const char* name = std::getenv("LC_ALL");
    return name ? name : "";
}

// Swiss German groups with a right single quotation mark: in UTF-8 from
// glibc, in code page 1252 from Windows.
#ifdef _WIN32
const char* const SWISS_SEPARATOR = "\x92";
#else
const char* const SWISS_SEPARATOR = "\xE2\x80\x99";
#endif

TEST(UserLocale, GroupsTheWayTheLocaleWritesNumbers) {
    const std::string name = locale();
    std::string sep;
    if (name == "en_US.UTF-8" || name == "hi_IN.UTF-8")
        sep = ",";  // hi_IN: 3;2 yet by threes
    else if (name == "de_DE.UTF-8")
        sep = ".";
    else if (name == "de_CH.UTF-8")
        sep = SWISS_SEPARATOR;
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

// Even with the C library switched to the user's locale, whose decimal mark
// may be a comma.
TEST(UserLocale, GigabyteFigureKeepsItsPoint) {
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    const std::string line = composeResultLine(CycleTally{0, 0, 10485760000ull, 640}, 1);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(line.substr(0, line.find(' ')), "15.63") << line;
}

TEST(UserLocale, AnswersEveryFactInNineCharacters) {
    for (LocaleItem item :
         {LocaleItem::DecimalSep, LocaleItem::ThousandSep, LocaleItem::LeadingZero,
          LocaleItem::Grouping, LocaleItem::NegativeOrder}) {
        char buffer[9] = "";
        EXPECT_TRUE(userLocale().localeInfo(item, buffer, sizeof buffer)) << static_cast<int>(item);
    }
}

#ifdef _WIN32
// A separator the user set in the regional settings, which no locale of the
// system has: it lives in the user's registry, and the figure must carry it.
// Run in a process of its own, before anything there has asked the locale.
TEST(UserOverride, ThousandsSeparatorTheUserSetIsTheOneUsed) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    char old[16] = {};
    DWORD oldSize = sizeof old;
    const bool hadOld = RegQueryValueExA(key, "sThousand", nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(old), &oldSize) == ERROR_SUCCESS;
    ASSERT_EQ(RegSetValueExA(key, "sThousand", 0, REG_SZ, reinterpret_cast<const BYTE*>("_"), 2),
              ERROR_SUCCESS);

    const std::string figure = formatUInt64Grouped(1234567, 0, true);

    if (hadOld)
        RegSetValueExA(key, "sThousand", 0, REG_SZ, reinterpret_cast<const BYTE*>(old), oldSize);
    else
        RegDeleteValueA(key, "sThousand");
    RegCloseKey(key);
    EXPECT_EQ(figure, "1_234_567");
}
#endif

}  // namespace
