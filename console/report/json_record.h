// Records as json objects, their fields in the order they are set, written
// one a line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

using Json = nlohmann::ordered_json;

// One line of json. Text that is not UTF-8 (a name in another code page)
// has its stray bytes replaced, so that every line is valid json in UTF-8;
// UTF-8 text is kept as it is.
inline std::string jsonLine(const Json& record) {
    return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}
