/*
 * Parses the result texts by matching the whole string, so a stray space or a missing digit yields
 * nothing instead of a partial value. The figures are converted only after the match, which is why
 * the conversions need no error checks for non-digits.
 */
#include "tests/e2e/result_line.h"

#include <cmath>
#include <cstdlib>
#include <regex>

namespace {

std::string regexEscape(const std::string& text) {
    static const std::string SPECIAL = R"(\^$.|?*+()[]{}-/)";
    std::string out;
    for (char c : text) {
        // Without the backslash a "." separator would match any character in the pattern.
        if (SPECIAL.find(c) != std::string::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

}  // namespace

std::optional<ResultLine> parseResultLine(const std::string& text, const std::string& separator) {
    // Groups of exactly three after a lead of one to three digits: an
    // ungrouped figure above 999 does not match.
    const std::string sep = regexEscape(separator);
    const std::regex form("^([0-9]+\\.[0-9][0-9]) GB / sec\\. \\(([0-9]{1,3}(?:" + sep +
                          "[0-9]{3})*) Byte / sec\\. \\)  / measuring loop:([0-9]+)$");
    std::smatch match;
    if (!std::regex_match(text, match, form)) {
        return std::nullopt;
    }
    std::string digits = match[2].str();
    // Erases the separators so that strtoull reads the whole figure: "10,485,760,000" becomes
    // "10485760000", where it would otherwise stop at 10.
    for (std::size_t at = digits.find(separator); at != std::string::npos;
         at = digits.find(separator, at)) {
        digits.erase(at, separator.size());
    }
    ResultLine line;
    line.gbPerSec = std::strtod(match[1].str().c_str(), nullptr);
    line.bytesPerSec = std::strtoull(digits.c_str(), nullptr, 10);
    line.loop = std::atoi(match[3].str().c_str());
    return line;
}

std::optional<std::string> parseNoMemoryLine(const std::string& text) {
    static const std::string LEAD = "Not enough memory for 2 x ";
    static const char* const SIZES[] = {"1 Mega Byte", "10 Mega Byte", "100 Mega Byte",
                                        "1000 Mega Byte"};
    if (text.compare(0, LEAD.size(), LEAD) != 0) {
        return std::nullopt;
    }
    const std::string size = text.substr(LEAD.size());
    for (const char* known : SIZES) {
        // Whole-string comparison, so "1000 Mega Byte " with a trailing space is refused.
        if (size == known) {
            return size;
        }
    }
    return std::nullopt;
}

bool figuresAgree(const ResultLine& line) {
    const double gb = static_cast<double>(line.bytesPerSec) / (1000.0 * 1048576.0);
    // Rounding to two decimals shifts the figure by up to 0.005; the extra 0.0001 absorbs
    // floating-point error at that edge.
    return std::fabs(gb - line.gbPerSec) <= 0.0051;
}
