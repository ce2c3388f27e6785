// Records as json objects, their fields in the order they are set, written
// one a line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

using Json = nlohmann::ordered_json;

// One line of json, in ASCII: every character beyond it, and every control
// character, written as its \u escape, so a terminal shown the records acts
// on none of them and a reader gets the characters back. Bytes that are not
// UTF-8 (a name in another code page) become U+FFFD.
inline std::string jsonLine(const Json& record) {
    return record.dump(-1, ' ', true, Json::error_handler_t::replace);
}
