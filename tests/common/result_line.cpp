/*
 * Reads a result line in two stages: a regular expression checks the fixed wording and cuts out
 * three figures, then the byte figure has its grouping checked and stripped before it becomes a
 * number. Both public parsers end in the same parse; a null separator tells it to take the
 * separator from the figure itself. The labelled form and the loop number build on the any-locale
 * parser. A mismatch at either stage gives nothing, not a partly filled line.
 */
#include "tests/common/result_line.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "engine/catalogue.h"

namespace {

// The form, with the byte figure taken loosely and checked on its own.
const std::regex& resultForm() {
    // Static, so the pattern is compiled on the first call and reused.
    static const std::regex form(
        R"(^([0-9]+\.[0-9][0-9]) GB / sec\. \((.+) Byte / sec\. \)  / measuring loop:([0-9]+)$)");
    return form;
}

// The cast matters: isdigit is undefined for negative values, which a separator byte above 127 can
// be where char is signed.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Groups of exactly three after a lead of one to three digits: an ungrouped
// figure above 999 does not pass. Gives the digits alone.
std::optional<std::string> ungroup(const std::string& figure, const std::string& separator) {
    std::string digits;
    std::size_t at = 0;
    while (at < figure.size() && isDigit(figure[at])) {
        digits += figure[at++];
    }
    // Plain digits must be settled before the limit of three lead digits, which would turn away
    // 10485760000.
    if (separator.empty()) {
        return !digits.empty() && at == figure.size() ? std::optional(digits) : std::nullopt;
    }
    if (digits.empty() || digits.size() > 3) {
        return std::nullopt;
    }
    // "10,485,760,000" has the lead 10, then three rounds that each take a comma and three digits,
    // giving 10485760000. "1,2345" fails when 5 stands where a separator is due, "1,23" because
    // its last group is short.
    while (at < figure.size()) {
        if (figure.compare(at, separator.size(), separator) != 0) {
            return std::nullopt;
        }
        at += separator.size();
        std::size_t group = 0;
        for (; group < 3 && at < figure.size() && isDigit(figure[at]); ++group) {
            digits += figure[at++];
        }
        if (group != 3) {
            return std::nullopt;
        }
    }
    return digits;
}

// The separator a grouped figure uses: what follows its leading digits.
std::string separatorOf(const std::string& figure) {
    // "10,485" gives a comma, plain digits give an empty text and so the ungrouped route. Just the
    // first separator is taken, so "1,234.567" fails later in ungroup.
    std::size_t begin = 0;
    while (begin < figure.size() && isDigit(figure[begin])) {
        ++begin;
    }
    std::size_t end = begin;
    while (end < figure.size() && !isDigit(figure[end])) {
        ++end;
    }
    return figure.substr(begin, end - begin);
}

std::optional<ResultLine> parse(const std::string& text, const std::string* separator) {
    std::smatch match;
    if (!std::regex_match(text, match, resultForm())) {
        return std::nullopt;
    }
    const std::string figure = match[2].str();
    const auto digits = ungroup(figure, separator ? *separator : separatorOf(figure));
    if (!digits) {
        return std::nullopt;
    }
    ResultLine line;
    line.gbPerSec = std::strtod(match[1].str().c_str(), nullptr);
    line.bytesPerSec = std::strtoull(digits->c_str(), nullptr, 10);
    line.loop = std::atoi(match[3].str().c_str());
    return line;
}

}  // namespace

std::optional<ResultLine> parseResultLine(const std::string& text, const std::string& separator) {
    return parse(text, &separator);
}

std::optional<ResultLine> parseResultLineOfAnyLocale(const std::string& text) {
    return parse(text, nullptr);
}

std::optional<LabelledResultLine> parseLabelledResultLine(const std::string& text) {
    // A bare result line holds no such mark, as its "loop:1" has no spaces round the colon. A mark
    // at 0 would mean an empty label.
    const std::string mark = " : ";
    const std::size_t at = text.find(mark);
    if (at == std::string::npos || at == 0) {
        return std::nullopt;
    }
    const auto line = parseResultLineOfAnyLocale(text.substr(at + mark.size()));
    if (!line) {
        return std::nullopt;
    }
    return LabelledResultLine{text.substr(0, at), *line};
}

int loopOf(const std::string& text) {
    const auto line = parseResultLineOfAnyLocale(text);
    return line ? line->loop : 0;
}

bool figuresAgree(const ResultLine& line) {
    const double gb = static_cast<double>(line.bytesPerSec) / (1000.0 * 1048576.0);
    // Rounding to two decimals moves the figure by up to 0.005; the extra 0.0001 leaves room for
    // floating-point error.
    return std::fabs(gb - line.gbPerSec) <= 0.0051;
}

std::optional<std::string> parseNoMemoryLine(const std::string& text) {
    static const std::string LEAD = "Not enough memory for 2 x ";
    if (text.compare(0, LEAD.size(), LEAD) != 0) {
        return std::nullopt;
    }
    const std::string size = text.substr(LEAD.size());
    // The whole rest must equal a listed size, so a trailing space or a shortened size is refused.
    for (const SizeChoice& known : SIZE_CHOICES) {
        if (size == known.text) {
            return size;
        }
    }
    return std::nullopt;
}
