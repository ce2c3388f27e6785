#include "winui/notify_filter.h"

namespace winui {

namespace {

struct ThreadFilter {
    HHOOK hook = nullptr;
    int users = 0;
};

thread_local ThreadFilter threadFilter;

// Called for every message a loop of this thread takes from its queue, that
// is for posted messages only; sent ones go straight to their window.
LRESULT CALLBACK filterQueued(int code, WPARAM removal, LPARAM message) {
    if (code == HC_ACTION) {
        auto* msg = reinterpret_cast<MSG*>(message);
        if (msg->message == WM_NOTIFY) {
            msg->message = WM_NULL;
            msg->wParam = 0;
            msg->lParam = 0;
        }
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace

PostedNotifyFilter::PostedNotifyFilter() {
    if (threadFilter.users++ == 0)
        threadFilter.hook =
            SetWindowsHookExA(WH_GETMESSAGE, filterQueued, nullptr, GetCurrentThreadId());
}

PostedNotifyFilter::~PostedNotifyFilter() {
    if (--threadFilter.users > 0) return;
    if (threadFilter.hook != nullptr) UnhookWindowsHookEx(threadFilter.hook);
    threadFilter.hook = nullptr;
}

bool notifyHeaderReadable(LPARAM lParam) {
    // Across threads the pointer may belong to another process; our own
    // children all live on this thread.
    return lParam != 0 && !InSendMessage();
}

}  // namespace winui
