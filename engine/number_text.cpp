// A number formatter with the rules of the Windows one. The POSIX build
// formats with it; it is built everywhere, so that the Windows build can test
// it against the system's own formatter.
#include <cstring>
#include <string>

#include "engine/grouped_number.h"

namespace {

// Compares characters directly, so the C locale has no say in what counts as a digit.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Splits "[-]digits[.digits]" into its parts; false for anything else.
bool parse(const char* text, bool& negative, std::string& whole, std::string& fraction) {
    const char* p = text;
    negative = *p == '-';
    if (negative) ++p;
    while (isDigit(*p)) whole += *p++;
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) fraction += *p++;
    }
    // One side of the point may be empty, not both: "5." and ".5" pass, "." and "-" fail.
    return *p == '\0' && !(whole.empty() && fraction.empty());
}

// Rounds half up to `digits` fractional digits, carrying into the whole part.
void roundTo(std::string& whole, std::string& fraction, unsigned digits) {
    if (fraction.size() <= digits) {
        fraction.append(digits - fraction.size(), '0');
        return;
    }
    // The first dropped digit alone decides: 0.449 at one digit stays 0.4.
    const bool up = fraction[digits] >= '5';
    fraction.resize(digits);
    if (!up) return;
    // Both parts are rounded as one digit string, so a carry can cross the point. 9.996 at two
    // digits: 999 turns to 000, gets a 1 in front and splits into 10 and 00. An empty whole part
    // works too: .5 at no digits becomes 1.
    std::string number = whole + fraction;
    int i = static_cast<int>(number.size()) - 1;
    for (; i >= 0 && number[static_cast<std::size_t>(i)] == '9'; --i)
        number[static_cast<std::size_t>(i)] = '0';
    if (i < 0)
        number.insert(number.begin(), '1');
    else
        ++number[static_cast<std::size_t>(i)];
    whole = number.substr(0, number.size() - digits);
    fraction = number.substr(number.size() - digits);
}

std::string group(const std::string& digits, unsigned grouping, const std::string& sep) {
    if (grouping == 0) return digits;
    std::string out;
    std::size_t size = grouping == 32 ? 3 : grouping;  // 32 is "3;2": India's lakh form
    std::size_t end = digits.size();
    // Works from the right, and a group is cut off only while more digits remain before it, so 567
    // gets no leading separator. In the lakh form 1234567 loses 567, then 34, and ends as
    // 12,34,567.
    while (end > size) {
        out.insert(0, sep + digits.substr(end - size, size));
        end -= size;
        if (grouping == 32) size = 2;
    }
    return digits.substr(0, end) + out;
}

}  // namespace

// Writes to `out` only on success; every refusal leaves it as it was.
bool formatNumberText(const char* text, const NumberFormat& format, char* out, int size) {
    if (!text || !out || size <= 0) return false;
    // The bound on negativeOrder also keeps the index into `forms` below within its five entries.
    if (format.numDigits > 9 || format.leadingZero > 1 || format.negativeOrder > 4 ||
        (format.grouping > 9 && format.grouping != 32))
        return false;

    bool negative = false;
    std::string whole, fraction;
    if (!parse(text, negative, whole, fraction)) return false;
    roundTo(whole, fraction, format.numDigits);

    // For all zeros the search gives npos, and the erase then empties the string.
    whole.erase(0, whole.find_first_not_of('0'));
    // With no fractional digits the 0 is put back whatever leadingZero says, or the result would
    // be empty.
    if (whole.empty() && (format.leadingZero || format.numDigits == 0)) whole = "0";
    // Judged after rounding, so -0.001 at two digits comes out as 0.00 without a sign.
    const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;

    std::string number = group(whole, format.grouping, format.thousandSep);
    if (format.numDigits > 0) number += format.decimalSep + fraction;

    if (negative && !zero) {
        static const char* const forms[] = {"(#)", "-#", "- #", "#-", "# -"};
        const std::string form = forms[format.negativeOrder];
        const auto at = form.find('#');
        number = form.substr(0, at) + number + form.substr(at + 1);
    }
    if (number.size() + 1 > static_cast<std::size_t>(size)) return false;
    std::memcpy(out, number.c_str(), number.size() + 1);
    return true;
}
