// Whole numbers as text with the user's digit grouping.
#pragma once

#include <cstdint>
#include <string>

// The locale facts the formatter is given, in the order they are queried.
enum class LocaleItem { DecimalSep, ThousandSep, LeadingZero, Grouping, NegativeOrder };

// A number format assembled from those facts.
struct NumberFormat {
    unsigned numDigits = 0;
    unsigned leadingZero = 0;
    unsigned grouping = 0;
    std::string decimalSep;
    std::string thousandSep;
    unsigned negativeOrder = 0;
};

// Where the facts and the number formatter come from: the operating system
// for the user's locale, or a fake in tests.
class LocaleSource {
public:
    virtual ~LocaleSource() = default;

    // Writes the item's text with its terminating NUL into buffer (size bytes
    // including the NUL) and returns true; on failure returns false and leaves
    // buffer as it was.
    virtual bool localeInfo(LocaleItem item, char* buffer, int size) = 0;

    // Formats the decimal number text into out (size bytes including the NUL);
    // false when the text is not a number or the result does not fit.
    virtual bool formatNumber(const char* text, const NumberFormat& format, char* out,
                              int size) = 0;
};

// The user's default locale, as the platform reports it.
LocaleSource& userLocale();

std::string formatGroupedNumber(const std::string& text, int decimals, bool useThousandSep,
                                LocaleSource& source = userLocale());
std::string formatUInt64Grouped(std::uint64_t value, int decimals, bool useThousandSep,
                                LocaleSource& source = userLocale());

// A formatter with the rules of the Windows number formatter, for platforms
// that have none: input "[-]digits[.digits]", rounding half up to numDigits.
bool formatNumberText(const char* text, const NumberFormat& format, char* out, int size);
