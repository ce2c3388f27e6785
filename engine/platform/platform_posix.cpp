/*
 * Provides the clock, sleep, detached threads and locale facts on POSIX systems. A new thread gets
 * its procedure and argument through a small heap block that passes from starter to thread. Locale
 * queries are answered from the C library, while numbers are formatted by the engine's own
 * formatter.
 */
#include <langinfo.h>
#include <limits.h>
#include <locale.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <cstring>
#include <new>
#include <string>

#include "engine/grouped_number.h"
#include "engine/platform/platform.h"

std::uint32_t tickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // Computed in 64 bits and then cut, so the count wraps cleanly at 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(ms);
}

void sleepMs(std::uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal can end nanosleep early; it then writes the remaining time back into `wait`, and
    // the loop sleeps only that.
    while (nanosleep(&wait, &wait) != 0) {}
}

namespace {

struct ThreadStart {
    unsigned (*proc)(void*);
    void* arg;
};

void* threadEntry(void* param) {
    // Copied and freed before the procedure runs, so the block does not live as long as the
    // thread.
    const ThreadStart start = *static_cast<ThreadStart*>(param);
    delete static_cast<ThreadStart*>(param);
    start.proc(start.arg);
    return nullptr;
}

// glibc's grouping is a byte string ("\3\3"); render it as the "3;3" text the
// Windows locale data uses, so the leading group size reads the same way.
std::string groupingText(const char* grouping) {
    // An empty string or a leading CHAR_MAX means no grouping, written as "0". The bytes 3 and 2
    // become "3;2".
    if (!grouping || !*grouping || *grouping == CHAR_MAX) return "0";
    std::string text;
    for (const char* g = grouping; *g && *g != CHAR_MAX; ++g) {
        if (!text.empty()) text += ';';
        text += std::to_string(static_cast<int>(*g));
    }
    return text;
}

// The facts of the locale named by LC_ALL / LC_NUMERIC / LANG, read afresh on
// every query so that a changed environment is honoured.
class PosixLocale : public LocaleSource {
public:
    bool localeInfo(LocaleItem item, char* buffer, int size) override {
        locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
        if (loc == static_cast<locale_t>(0)) return false;
        std::string answer;
        switch (item) {
        case LocaleItem::DecimalSep: answer = nl_langinfo_l(RADIXCHAR, loc); break;
        case LocaleItem::ThousandSep: answer = nl_langinfo_l(THOUSEP, loc); break;
        case LocaleItem::Grouping: answer = groupingText(nl_langinfo_l(GROUPING, loc)); break;
        case LocaleItem::LeadingZero: answer = "1"; break;    // POSIX has no such fact
        case LocaleItem::NegativeOrder: answer = "1"; break;  // "-1.1"
        }
        // `answer` already holds its own copy; the strings from nl_langinfo_l may not outlive
        // `loc`.
        freelocale(loc);
        // The terminator must fit too, and the buffer stays untouched when it does not.
        if (answer.size() + 1 > static_cast<std::size_t>(size)) return false;
        std::memcpy(buffer, answer.c_str(), answer.size() + 1);
        return true;
    }

    bool formatNumber(const char* text, const NumberFormat& format, char* out, int size) override {
        return formatNumberText(text, format, out, size);
    }
};

}  // namespace

bool startDetachedThread(unsigned (*proc)(void*), void* arg) {
    auto* start = new (std::nothrow) ThreadStart{proc, arg};
    if (!start) return false;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, threadEntry, start) != 0) {
        // No thread took the block over, so it is still this function's to free.
        delete start;
        return false;
    }
    // Nobody joins the thread; detached, it frees its resources when it ends.
    pthread_detach(thread);
    return true;
}

LocaleSource& userLocale() {
    static PosixLocale locale;
    return locale;
}
