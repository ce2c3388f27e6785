// The portable formatter stands in for GetNumberFormatA where there is none;
// here both format the same inputs and must agree.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/engine/number_cases.h"

namespace {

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

}  // namespace
