// What a child process printed, gathered from its pipe as it comes and cut
// into whole lines without their CR LF, and told back in a failure message.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class OutputLines {
public:
    void append(const char* data, std::size_t size) {
        pending.append(data, size);
        for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
            std::string line = pending.substr(0, nl);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            whole.push_back(line);
            pending.erase(0, nl + 1);
        }
    }

    const std::vector<std::string>& lines() const { return whole; }

    // The last lines and any unfinished one, for a failure message.
    std::string seen() const {
        if (whole.empty() && pending.empty()) {
            return "nothing";
        }
        std::string out;
        const std::size_t from = whole.size() > 5 ? whole.size() - 5 : 0;
        for (std::size_t at = from; at < whole.size(); ++at) {
            out += "\n  \"" + whole[at] + "\"";
        }
        if (!pending.empty()) {
            out += "\n  unfinished: \"" + pending + "\"";
        }
        return out;
    }

private:
    std::string pending;
    std::vector<std::string> whole;
};
