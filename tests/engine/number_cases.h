// Inputs for the number formatter, with what the Windows formatter makes of
// them; shared by the portable formatter's tests and the parity check
// against the real thing under Wine.
#pragma once

#include <string>
#include <vector>

#include "engine/grouped_number.h"

struct NumberCase {
    const char* text;
    unsigned numDigits;
    unsigned leadingZero;
    unsigned grouping;
    const char* decimalSep;
    const char* thousandSep;
    unsigned negativeOrder;
    const char* expected;  // nullptr: the formatter refuses
};

inline NumberFormat formatOf(const NumberCase& c) {
    NumberFormat f;
    f.numDigits = c.numDigits;
    f.leadingZero = c.leadingZero;
    f.grouping = c.grouping;
    f.decimalSep = c.decimalSep;
    f.thousandSep = c.thousandSep;
    f.negativeOrder = c.negativeOrder;
    return f;
}

inline const std::vector<NumberCase>& numberCases() {
    static const std::vector<NumberCase> cases = {
        {"0", 0, 1, 3, ".", ",", 1, "0"},
        {"1234567", 0, 1, 3, ".", ",", 1, "1,234,567"},
        {"1234567", 0, 1, 3, ",", ".", 1, "1.234.567"},
        {"18446744073709551615", 0, 1, 3, ".", ",", 1, "18,446,744,073,709,551,615"},
        {"123", 0, 1, 3, ".", ",", 1, "123"},
        {"1234", 0, 1, 0, ".", ",", 1, "1234"},
        {"1234567", 0, 1, 2, ".", ",", 1, "1,23,45,67"},
        {"1234567", 0, 1, 32, ".", ",", 1, "12,34,567"},
        {"1234567", 0, 1, 3, ".", "", 1, "1234567"},
        {"1234567", 0, 1, 3, ".", "::", 1, "1::234::567"},
        {"1234.5", 2, 1, 3, ".", ",", 1, "1,234.50"},
        {"0.125", 2, 1, 3, ".", ",", 1, "0.13"},
        {"0.124", 2, 1, 3, ".", ",", 1, "0.12"},
        {"9.995", 2, 1, 3, ".", ",", 1, "10.00"},
        {"0.5", 1, 0, 3, ".", ",", 1, ".5"},
        {".5", 1, 1, 3, ".", ",", 1, "0.5"},
        {"007", 0, 1, 3, ".", ",", 1, "7"},
        {"1234.5", 1, 1, 3, ",", ".", 1, "1.234,5"},
        {"-12", 0, 1, 3, ".", ",", 0, "(12)"},
        {"-12", 0, 1, 3, ".", ",", 1, "-12"},
        {"-12", 0, 1, 3, ".", ",", 2, "- 12"},
        {"-12", 0, 1, 3, ".", ",", 3, "12-"},
        {"-12", 0, 1, 3, ".", ",", 4, "12 -"},
        {"-1234", 0, 1, 3, ".", ",", 1, "-1,234"},
        {"abc", 0, 1, 3, ".", ",", 1, nullptr},
        {"1.2.3", 0, 1, 3, ".", ",", 1, nullptr},
        {"1e5", 0, 1, 3, ".", ",", 1, nullptr},
        {"12 ", 0, 1, 3, ".", ",", 1, nullptr},
        {"1,234", 0, 1, 3, ".", ",", 1, nullptr},
    };
    return cases;
}

// Where Wine's formatter is laxer than the documented one (it accepts empty
// text and out-of-range formats, and does not regroup a rounding carry), the
// portable formatter keeps to the documentation.
inline const std::vector<NumberCase>& documentedOnlyCases() {
    static const std::vector<NumberCase> cases = {
        {"999.5", 0, 1, 3, ".", ",", 1, "1,000"},
        {"", 0, 1, 3, ".", ",", 1, nullptr},
        {"12", 0, 1, 10, ".", ",", 1, nullptr},
        {"12", 0, 1, 3, ".", ",", 5, nullptr},
    };
    return cases;
}
