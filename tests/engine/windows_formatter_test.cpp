// The portable formatter stands in for GetNumberFormatA where there is none,
// and the GB figure's text for the C runtime's "%.2f"; here each is held
// against the system's own.
#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "engine/platform/locale_win32.h"
#include "engine/result_line.h"
#include "tests/engine/number_cases.h"

namespace {

// The runtime's own sprintf: the program's calls may be routed to the
// toolchain's replacement, so it is taken from the library itself.
using Sprintf = int(__cdecl*)(char*, const char*, ...);

Sprintf runtimeSprintf() {
    HMODULE runtime = LoadLibraryA("msvcrt.dll");
    if (runtime == nullptr) return nullptr;
    return reinterpret_cast<Sprintf>(reinterpret_cast<void*>(GetProcAddress(runtime, "sprintf")));
}

TEST(WindowsFormatter, AgreesWithThePortableFormatter) {
    for (const NumberCase& c : numberCases()) {
        const NumberFormat f = formatOf(c);
        NUMBERFMTA fmt = {f.numDigits,
                          f.leadingZero,
                          f.grouping,
                          const_cast<char*>(f.decimalSep.c_str()),
                          const_cast<char*>(f.thousandSep.c_str()),
                          f.negativeOrder};
        char theirs[128] = "", ours[128] = "";
        const bool theirOk =
            GetNumberFormatA(LOCALE_USER_DEFAULT, 0, c.text, &fmt, theirs, sizeof theirs) > 0;
        const bool ourOk = formatNumberText(c.text, f, ours, sizeof ours);
        EXPECT_EQ(ourOk, theirOk) << '"' << c.text << "\" system gave \"" << theirs << '"';
        if (ourOk && theirOk) {
            EXPECT_STREQ(ours, theirs) << '"' << c.text << '"';
        }
    }
}

struct LocaleQuery {
    LCID locale;
    LCTYPE type;
    bool operator==(const LocaleQuery& other) const {
        return locale == other.locale && type == other.type;
    }
};

std::ostream& operator<<(std::ostream& out, const LocaleQuery& query) {
    return out << std::hex << "locale 0x" << query.locale << " item 0x" << query.type;
}

std::vector<LocaleQuery> queries;

// Answers every query with "3", which each fact accepts.
int WINAPI recordQuery(LCID locale, LCTYPE type, LPSTR data, int size) {
    queries.push_back({locale, type});
    if (size < 2) return 0;
    lstrcpyA(data, "3");
    return 2;
}

// Each fact from its own item of the user's locale, which holds the
// settings the user changed; the system's locale does not.
TEST(WindowsLocale, ReadsEachFactFromItsItemOfTheUsersLocale) {
    const struct {
        LocaleItem item;
        LCTYPE type;
        const char* name;
    } cases[] = {
        {LocaleItem::DecimalSep, LOCALE_SDECIMAL, "LOCALE_SDECIMAL"},
        {LocaleItem::ThousandSep, LOCALE_STHOUSAND, "LOCALE_STHOUSAND"},
        {LocaleItem::LeadingZero, LOCALE_ILZERO, "LOCALE_ILZERO"},
        {LocaleItem::Grouping, LOCALE_SGROUPING, "LOCALE_SGROUPING"},
        {LocaleItem::NegativeOrder, LOCALE_INEGNUMBER, "LOCALE_INEGNUMBER"},
    };
    Win32Locale locale(recordQuery);
    std::vector<LocaleQuery> expected;
    for (const auto& c : cases) {
        queries.clear();
        char buffer[9] = "";
        EXPECT_TRUE(locale.localeInfo(c.item, buffer, sizeof buffer)) << c.name;
        EXPECT_STREQ(buffer, "3") << c.name;
        EXPECT_EQ(queries, (std::vector<LocaleQuery>{{LOCALE_USER_DEFAULT, c.type}})) << c.name;
        expected.push_back({LOCALE_USER_DEFAULT, c.type});
    }
    // The formatter asks for all five, in this order.
    queries.clear();
    formatUInt64Grouped(1234567, 0, true, locale);
    EXPECT_EQ(queries, expected);
}

}  // namespace

// In the runtime's default "C" locale, where its decimal mark is a point.
TEST(WindowsRuntime, GigabyteFigureHasItsTwoDecimals) {
    const Sprintf print = runtimeSprintf();
    ASSERT_NE(print, nullptr);
    std::vector<double> values = {15.625, 0.125, 2.675, 1.005, 0.005, 99.995, 1e-300, 1e20, 0.0};
    for (int eighths = 0; eighths <= 16000; ++eighths) values.push_back(eighths / 8.0);
    // The figures of 1 to 100 passes of 100 MB in 300 to 1500 ms.
    for (unsigned long long passes = 1; passes <= 100; passes += 3)
        for (unsigned ms = 300; ms <= 1500; ms += 7)
            values.push_back(gigabytesPerSecond(CycleTally{0, 0, passes * 104857600ull, ms}));
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> anywhere(0.0, 2000.0);
    for (int i = 0; i < 20000; ++i) values.push_back(anywhere(random));

    int differing = 0;
    for (const double value : values) {
        char theirs[400] = "";
        print(theirs, "%.2f", value);
        const std::string ours = fixedTwoDecimals(value);
        if (ours != theirs && ++differing <= 10)
            ADD_FAILURE() << value << ": runtime \"" << theirs << "\", ours \"" << ours << '"';
    }
    EXPECT_EQ(differing, 0) << "of " << values.size();
}
