/*
 * Maps the engine's system services onto Win32 calls. Threads receive their start data in a heap
 * block that they free themselves, and both locale facts and number formatting come from the
 * user's default locale.
 */
#include <windows.h>

#include <new>

#include "engine/platform/locale_win32.h"
#include "engine/platform/platform.h"

std::uint32_t tickCount() { return GetTickCount(); }

void sleepMs(std::uint32_t ms) { Sleep(ms); }

namespace {

struct ThreadStart {
    unsigned (*proc)(void*);
    void* arg;
};

DWORD WINAPI threadEntry(LPVOID param) {
    const ThreadStart start = *static_cast<ThreadStart*>(param);
    delete static_cast<ThreadStart*>(param);
    // Becomes the thread's exit code.
    return start.proc(start.arg);
}

LCTYPE lcType(LocaleItem item) {
    switch (item) {
    case LocaleItem::DecimalSep: return LOCALE_SDECIMAL;
    case LocaleItem::ThousandSep: return LOCALE_STHOUSAND;
    case LocaleItem::LeadingZero: return LOCALE_ILZERO;
    case LocaleItem::Grouping: return LOCALE_SGROUPING;
    case LocaleItem::NegativeOrder: return LOCALE_INEGNUMBER;
    }
    return 0;
}

}  // namespace

bool Win32Locale::localeInfo(LocaleItem item, char* buffer, int size) {
    // The user's locale carries the settings the user changed over the
    // locale's own. The system may scribble on the buffer before it reports
    // failure.
    char answer[64];
    // The size is capped at the local buffer's 64 bytes as well as the caller's.
    const int n = localeInfoCall(LOCALE_USER_DEFAULT, lcType(item), answer, size < 64 ? size : 64);
    if (n <= 0) return false;
    // `n` includes the terminator, so the copy is a complete string.
    CopyMemory(buffer, answer, static_cast<SIZE_T>(n));
    return true;
}

bool Win32Locale::formatNumber(const char* text, const NumberFormat& format, char* out, int size) {
    NUMBERFMTA fmt = {};
    fmt.NumDigits = format.numDigits;
    fmt.LeadingZero = format.leadingZero;
    fmt.Grouping = format.grouping;
    // NUMBERFMTA takes non-const pointers; the strings stay owned by `format`, which outlives the
    // call.
    fmt.lpDecimalSep = const_cast<char*>(format.decimalSep.c_str());
    fmt.lpThousandSep = const_cast<char*>(format.thousandSep.c_str());
    fmt.NegativeOrder = format.negativeOrder;
    return GetNumberFormatA(LOCALE_USER_DEFAULT, 0, text, &fmt, out, size) > 0;
}

bool startDetachedThread(unsigned (*proc)(void*), void* arg) {
    auto* start = new (std::nothrow) ThreadStart{proc, arg};
    if (!start) return false;
    HANDLE thread = CreateThread(nullptr, 0, threadEntry, start, 0, nullptr);
    if (!thread) {
        // Without a thread the block has no other owner.
        delete start;
        return false;
    }
    // Gives up only this reference; the thread runs on.
    CloseHandle(thread);
    return true;
}

LocaleSource& userLocale() {
    // Built on first use and shared by all callers.
    static Win32Locale locale;
    return locale;
}
