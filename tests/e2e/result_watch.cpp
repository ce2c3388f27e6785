#include "result_watch.h"

#include <utility>

namespace {

constexpr int IDC_RESULT = 1000;

}  // namespace

ResultWatch::ResultWatch(const AppDriver& app, std::string separator)
    : app_(app), separator_(std::move(separator))
{
}

bool ResultWatch::poll()
{
    // What a window says while it is being destroyed is not what anyone saw.
    const HWND result = app_.item(IDC_RESULT);
    if (result == nullptr || !app_.running()) {
        return false;
    }
    std::string text = app_.text(result);
    if (!IsWindow(result) || !app_.running() || (read_ && text == current_)) {
        return false;
    }
    read_ = true;
    current_ = std::move(text);
    seen_.push_back(current_);
    currentLine_ = parseResultLine(current_, separator_);
    cleared_ = cleared_ || (shownAResult_ && current_.empty());
    shownAResult_ = shownAResult_ || currentLine_.has_value();
    if (currentLine_) {
        if (!figuresAgree(*currentLine_)) {
            inconsistent_.push_back(current_);
        }
    } else if (!current_.empty() && current_ != "Pause") {
        malformed_.push_back(current_);
    }
    return true;
}

std::optional<ResultLine> ResultWatch::waitForNextLine(DWORD timeoutMs)
{
    poll();
    std::optional<ResultLine> line;
    waitUntil(timeoutMs, [&] {
        if (poll() && currentLine_) {
            line = currentLine_;
        }
        return line.has_value();
    });
    return line;
}

std::optional<ResultLine> ResultWatch::waitForLoop(int loop, DWORD timeoutMs)
{
    std::optional<ResultLine> line;
    waitUntil(timeoutMs, [&] {
        poll();
        if (currentLine_ && currentLine_->loop == loop) {
            line = currentLine_;
        }
        return line.has_value();
    });
    return line;
}

bool ResultWatch::waitForText(const std::string& text, DWORD timeoutMs)
{
    return waitUntil(timeoutMs, [&] {
        poll();
        return current_ == text;
    });
}

bool ResultWatch::staysFor(DWORD ms)
{
    poll();
    return !waitUntil(ms, [&] { return poll(); });
}

std::vector<ResultLine> ResultWatch::linesSince(std::size_t mark) const
{
    std::vector<ResultLine> lines;
    for (std::size_t at = mark; at < seen_.size(); ++at) {
        if (auto line = parseResultLine(seen_[at], separator_)) {
            lines.push_back(*line);
        }
    }
    return lines;
}

std::string ResultWatch::history() const
{
    std::string out = "result line showed, in order:";
    for (const std::string& text : seen_) {
        out += "\n  \"" + text + "\"";
    }
    return out;
}
