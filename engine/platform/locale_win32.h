// The user's locale on Windows: each formatter fact is one GetLocaleInfoA
// query, made through a call that tests replace to see what is asked.
#pragma once

#include <windows.h>

#include "engine/grouped_number.h"

class Win32Locale : public LocaleSource {
public:
    using LocaleInfoCall = int(WINAPI*)(LCID locale, LCTYPE type, LPSTR data, int size);

    explicit Win32Locale(LocaleInfoCall call = GetLocaleInfoA) : localeInfoCall(call) {}

    bool localeInfo(LocaleItem item, char* buffer, int size) override;
    bool formatNumber(const char* text, const NumberFormat& format, char* out, int size) override;

private:
    LocaleInfoCall localeInfoCall;
};
