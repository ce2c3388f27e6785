/*
 * Looks up the table entry for a message, walking from the most derived table to its bases. Only
 * the first match is returned, so when its handler declines, a base entry for the same message is
 * not tried.
 */
#include "winui/message_map.h"

#include "winui/notify_filter.h"

namespace winui {

namespace {

bool matches(const MessageEntry& entry, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (entry.msg != msg) return false;
    UINT id = 0;
    UINT code = 0;
    if (msg == WM_COMMAND || msg == REFLECT_BASE + WM_COMMAND) {
        // A wParam of 0x01000005 is id 5 with code 0x0100.
        id = LOWORD(wParam);
        code = HIWORD(wParam);
    } else if (msg == WM_NOTIFY || msg == REFLECT_BASE + WM_NOTIFY) {
        if (!notifyHeaderReadable(lParam)) return false;
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        id = static_cast<UINT>(header->idFrom);
        code = header->code;
    } else {
        // For other messages the number alone decides; the entry's id and code are not looked at.
        return true;
    }
    return (entry.id == ANY_ID || entry.id == id) && entry.code == code;
}

}  // namespace

const MessageEntry* findEntry(const MessageMap* map, UINT msg, WPARAM wParam, LPARAM lParam) {
    for (; map != nullptr; map = map->base) {
        for (std::size_t i = 0; i < map->count; ++i) {
            if (matches(map->entries[i], msg, wParam, lParam)) return &map->entries[i];
        }
    }
    return nullptr;
}

}  // namespace winui
