/*
 * Formats a number's text by the locale's rules, gathered one query at a time from a LocaleSource
 * into a NumberFormat. The separators are fetched first because counting the decimals depends on
 * them.
 */
#include "engine/grouped_number.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int FACT_BUFFER = 9;

// The fallback is copied in before the query, so it must fit the buffer with its terminator.
std::string separator(LocaleSource& source, LocaleItem item, const char* fallback) {
    char buffer[FACT_BUFFER] = {};
    std::strcpy(buffer, fallback);
    source.localeInfo(item, buffer, FACT_BUFFER);
    return buffer;
}

// With "," as separator, "12,34" gives 5 - 1 - 2 = 2 digits.
int fractionDigits(const std::string& text, const std::string& decimalSep) {
    const auto at = text.find(decimalSep);
    if (at == std::string::npos) return 0;
    return static_cast<int>(text.size() - decimalSep.size() - at);
}

}  // namespace

std::string formatGroupedNumber(const std::string& text, int decimals, bool useThousandSep,
                                LocaleSource& source) {
    NumberFormat format;
    // Pre-set separators follow the German convention and stay when a query fails.
    format.decimalSep = separator(source, LocaleItem::DecimalSep, ",");
    format.thousandSep = useThousandSep ? separator(source, LocaleItem::ThousandSep, ".") : "";

    // One shared buffer: a failed query keeps the previous answer in place.
    char shared[FACT_BUFFER] = {};
    source.localeInfo(LocaleItem::LeadingZero, shared, FACT_BUFFER);
    format.leadingZero = static_cast<unsigned>(std::atoi(shared));
    source.localeInfo(LocaleItem::Grouping, shared, FACT_BUFFER);
    // atoi stops at the first character that is not a digit, so a grouping of "3;0" is read as 3.
    format.grouping = static_cast<unsigned>(std::atoi(shared));
    source.localeInfo(LocaleItem::NegativeOrder, shared, FACT_BUFFER);
    format.negativeOrder = static_cast<unsigned>(std::atoi(shared));

    // A decimals value of -1 keeps as many fraction digits as the text already has.
    format.numDigits =
        static_cast<unsigned>(decimals == -1 ? fractionDigits(text, format.decimalSep) : decimals);

    // Leaves room for added separators and digits: 10 characters get 130 bytes. One byte fewer is
    // offered to formatNumber, so the last zero remains as terminator.
    const int capacity = 3 * static_cast<int>(text.size()) + 100;
    std::vector<char> buffer(static_cast<std::size_t>(capacity), '\0');
    // If formatting fails, the caller gets the text back ungrouped.
    if (!source.formatNumber(text.c_str(), format, buffer.data(), capacity - 1)) return text;
    return buffer.data();
}

std::string formatUInt64Grouped(std::uint64_t value, int decimals, bool useThousandSep,
                                LocaleSource& source) {
    return formatGroupedNumber(std::to_string(value), decimals, useThousandSep, source);
}
