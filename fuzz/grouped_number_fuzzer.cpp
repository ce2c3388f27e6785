// Grouped number text on arbitrary input texts and arbitrary locale facts.
//
// The input is lines of text, so that seeds are written by hand:
//   1 number text          6 leading-zero fact
//   2 decimals             7 grouping fact
//   3 thousands separator  8 negative-order fact
//     wanted ("1")         9 formatter fails ("1")
//   4 decimal separator   10 output size for the direct formatter call
//   5 thousands separator
// A fact line that is missing or starts with \x01 is a failed query.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "engine/grouped_number.h"

namespace {

constexpr int MAX_OUT = 4096;

struct Input {
    std::vector<std::string> lines;

    std::string line(std::size_t i) const { return i < lines.size() ? lines[i] : std::string(); }
    std::optional<std::string> fact(std::size_t i) const {
        if (i >= lines.size() || (!lines[i].empty() && lines[i][0] == '\x01')) return std::nullopt;
        return lines[i];
    }
    long number(std::size_t i, long fallback) const {
        const std::string text = line(i);
        if (text.empty()) return fallback;
        return std::strtol(text.c_str(), nullptr, 10);
    }
};

Input split(const std::uint8_t* data, std::size_t size) {
    Input in;
    in.lines.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            in.lines.emplace_back();
        else
            in.lines.back() += static_cast<char>(data[i]);
    }
    return in;
}

// Answers the facts GetLocaleInfoA-style (too long for the buffer is a
// failure that leaves it alone) and records what the engine asks for.
class FuzzLocale : public LocaleSource {
public:
    explicit FuzzLocale(const Input& in, bool failFormat) : input(in), formatFails(failFormat) {}

    bool localeInfo(LocaleItem item, char* buffer, int size) override {
        const auto index = static_cast<std::size_t>(item);
        ++queries[index];
        const std::optional<std::string> answer = input.fact(3 + index);
        if (!answer || answer->size() + 1 > static_cast<std::size_t>(size)) return false;
        std::memcpy(buffer, answer->c_str(), answer->size() + 1);
        return true;
    }

    bool formatNumber(const char* text, const NumberFormat& format, char* out, int size) override {
        given = format;
        givenSize = size;
        // The whole window the engine promised must be writable.
        std::memset(out, '#', static_cast<std::size_t>(size));
        const bool ok = !formatFails && formatNumberText(text, format, out, size);
        if (ok) written = out;
        return ok;
    }

    int queries[5] = {};
    std::optional<NumberFormat> given;
    int givenSize = 0;
    std::optional<std::string> written;

private:
    const Input& input;
    bool formatFails;
};

// "[-]digits[.digits]" with at least one digit: what the formatter accepts.
struct Parsed {
    bool negative = false;
    std::string whole, fraction;
};

std::optional<Parsed> parseNumber(const std::string& text) {
    Parsed p;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') p.negative = (++i, true);
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') p.whole += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') p.fraction += text[i++];
    }
    if (i != text.size() || (p.whole.empty() && p.fraction.empty())) return std::nullopt;
    return p;
}

std::string digitsOf(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

std::string withoutLeadingZeros(const std::string& digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

// What a C string holding the text reads as.
std::string cText(const std::string& text) { return text.substr(0, text.find('\0')); }

bool hasAny(const std::string& text, const char* chars) {
    return text.find_first_of(chars) != std::string::npos;
}

void checkEngine(const Input& in) {
    const std::string text = in.line(0);
    const long decimals = in.number(1, 0);
    const int decimalsArg = static_cast<int>(decimals < INT_MIN   ? INT_MIN
                                             : decimals > INT_MAX ? INT_MAX
                                                                  : decimals);
    const bool useThousandSep = in.line(2) == "1";
    FuzzLocale source(in, in.line(8) == "1");

    const std::string result = formatGroupedNumber(text, decimalsArg, useThousandSep, source);

    FUZZ_CHECK(source.given.has_value());
    FUZZ_CHECK(source.givenSize == 3 * static_cast<int>(text.size()) + 99);
    FUZZ_CHECK(result == (source.written ? *source.written : text));
    if (parseNumber(text)) FUZZ_CHECK(!result.empty());

    // Separators: the locale's answer, else the German presets; none unwanted.
    const auto decimalFact = in.fact(3);
    const auto thousandFact = in.fact(4);
    const bool decimalFits = decimalFact && decimalFact->size() < 9;
    const bool thousandFits = thousandFact && thousandFact->size() < 9;
    FUZZ_CHECK(source.given->decimalSep == (decimalFits ? cText(*decimalFact) : ","));
    FUZZ_CHECK(source.queries[static_cast<int>(LocaleItem::ThousandSep)] ==
               (useThousandSep ? 1 : 0));
    FUZZ_CHECK(source.given->thousandSep == (!useThousandSep ? ""
                                             : thousandFits  ? cText(*thousandFact)
                                                             : "."));

    const std::uint64_t value = std::strtoull(text.c_str(), nullptr, 10);
    FuzzLocale again(in, in.line(8) == "1");
    const std::string grouped = formatUInt64Grouped(value, decimalsArg, useThousandSep, again);
    FUZZ_CHECK(!grouped.empty());
    if (!again.written) FUZZ_CHECK(grouped == std::to_string(value));
}

void checkFormatter(const Input& in) {
    const std::string text = in.line(0);
    NumberFormat format;
    format.numDigits = static_cast<unsigned>(in.number(1, 0));
    // Separators come from C strings wherever the facts come from.
    format.decimalSep = cText(in.line(3));
    format.thousandSep = cText(in.line(4));
    format.leadingZero = static_cast<unsigned>(in.number(5, 0));
    format.grouping = static_cast<unsigned>(in.number(6, 0));
    format.negativeOrder = static_cast<unsigned>(in.number(7, 0));
    const long wanted = in.number(9, 256);
    const int size = static_cast<int>(wanted < 0 ? 0 : wanted % (MAX_OUT + 1));

    // Exactly `size` bytes on the heap, so one byte too many is caught.
    std::unique_ptr<char[]> out(new char[static_cast<std::size_t>(size)]);
    const bool ok = formatNumberText(text.c_str(), format, out.get(), size);
    if (ok) {
        const void* end = std::memchr(out.get(), '\0', static_cast<std::size_t>(size));
        FUZZ_CHECK(end != nullptr && end != out.get());
    }

    const std::optional<Parsed> number = parseNumber(text);
    const bool inRange = format.numDigits <= 9 && format.leadingZero <= 1 &&
                         format.negativeOrder <= 4 &&
                         (format.grouping <= 9 || format.grouping == 32);
    if (!number || !inRange || text.find('\0') != std::string::npos) return;

    // Room for every digit, a carry, a separator after each digit, the
    // decimal part and the widest negative form.
    const std::size_t bound = (number->whole.size() + 2) * (1 + format.thousandSep.size()) +
                              format.decimalSep.size() + format.numDigits + 3;
    if (static_cast<std::size_t>(size) > bound) FUZZ_CHECK(ok);
    if (!ok) return;

    // Without rounding, and with separators that cannot be taken for
    // digits or signs, the digits and the sign come through unchanged.
    const std::string seps = format.decimalSep + format.thousandSep;
    if (number->fraction.size() > format.numDigits || hasAny(seps, "0123456789-()")) return;
    const std::string input = number->whole + number->fraction +
                              std::string(format.numDigits - number->fraction.size(), '0');
    const std::string shown = out.get();
    FUZZ_CHECK(withoutLeadingZeros(digitsOf(shown)) == withoutLeadingZeros(input));
    const bool nonZero = !withoutLeadingZeros(input).empty();
    FUZZ_CHECK(hasAny(shown, "-(") == (number->negative && nonZero));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input in = split(data, size);
    checkEngine(in);
    checkFormatter(in);
    return 0;
}
