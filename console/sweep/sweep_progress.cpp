/*
 * Rewrites one line on standard error by going back to its start, with `width` remembering how
 * much text a shorter one or a clear has to cover.
 */
#include "console/sweep/sweep_progress.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

std::string progressText(int done, int total, double secondsLeft) {
    // Rounded before the branch is chosen, so 59.6 s reads as 1 min 00 s, not 60 s.
    const long seconds = std::lround(std::max(secondsLeft, 0.0));
    char text[96];
    if (seconds >= 60)
        std::snprintf(text, sizeof text, "point %d of %d, about %ld min %02ld s left", done, total,
                      seconds / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "point %d of %d, about %ld s left", done, total, seconds);
    return text;
}

void SweepProgress::write(const std::string& text) {
    // Spaces over what was there: no escape sequences, so every console shows it.
    std::string line = "\r" + text;
    // Going from 10 characters to 7 adds 3 spaces, then the text again so the cursor ends behind
    // it.
    if (text.size() < width) line += std::string(width - text.size(), ' ') + "\r" + text;
    width = text.size();
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void SweepProgress::show(const std::string& text) {
    if (shown) write(text);
}

void SweepProgress::clear() {
    if (!shown || width == 0) return;
    write("");
    std::fputs("\r", stderr);
    std::fflush(stderr);
}
