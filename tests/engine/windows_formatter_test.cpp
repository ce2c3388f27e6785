// The portable formatter stands in for GetNumberFormatA where there is none,
// and the GB figure's text for the C runtime's "%.2f"; here each is held
// against the system's own.
#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>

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
