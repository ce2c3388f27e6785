// Reads back one flat json object of strings and whole numbers, strictly
// enough that a missing quote, comma or brace fails.
#pragma once

#include <cctype>
#include <map>
#include <optional>
#include <string>

// Walks the text once with a single cursor, `at`, and gives up with nullopt at the first character
// out of place. Whitespace between tokens, an empty object and a repeated key are all refused. A
// string value keeps a leading quote in the map, so "5" is stored as "5 and the number 5 as 5.
inline std::optional<std::map<std::string, std::string>> parseFlatJson(const std::string& text) {
    std::map<std::string, std::string> fields;
    std::size_t at = 0;
    auto readString = [&](std::string& out) {
        if (at >= text.size() || text[at] != '"') return false;
        for (++at; at < text.size() && text[at] != '"'; ++at) {
            if (text[at] == '\\' && ++at >= text.size()) return false;
            out += text[at];
        }
        // Without a closing quote the cursor stands at the end and this is false; otherwise it
        // steps past the quote.
        return at++ < text.size();
    };
    if (text.empty() || text[at++] != '{') return std::nullopt;
    for (;;) {
        std::string key;
        std::string value;
        if (!readString(key) || at >= text.size() || text[at++] != ':') return std::nullopt;
        if (at < text.size() && text[at] == '"') {
            if (!readString(value)) return std::nullopt;
            value = "\"" + value;  // marks a string
        } else {
            // Digits only: 1.5 stops at the point, which then fails as a separator.
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
                value += text[at++];
            if (value.empty()) return std::nullopt;
        }
        if (!fields.emplace(key, value).second) return std::nullopt;
        if (at >= text.size()) return std::nullopt;
        const char next = text[at++];
        if (next == '}') return at == text.size() ? std::optional(fields) : std::nullopt;
        if (next != ',') return std::nullopt;
    }
}
