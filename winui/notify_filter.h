// WM_NOTIFY carries a pointer to an NMHDR in the sender's memory, so it is
// only sound when a child window of this very thread sends it. A posted one
// (from another program, say) or one sent from another thread points at
// nothing the receiver may read.
#pragma once

#include <windows.h>

namespace winui {

// While one of these lives on a thread, every WM_NOTIFY that a message loop
// of the thread takes from its queue (the modal loops of dialogs, message
// boxes and menus included) is turned into WM_NULL before it is dispatched.
// Nested instances share one hook.
class PostedNotifyFilter {
public:
    PostedNotifyFilter();
    ~PostedNotifyFilter();
    PostedNotifyFilter(const PostedNotifyFilter&) = delete;
    PostedNotifyFilter& operator=(const PostedNotifyFilter&) = delete;
};

// True when the NMHDR of the WM_NOTIFY being handled may be read: it is not
// null and was not sent from another thread. Posted ones never get here
// while a PostedNotifyFilter lives.
bool notifyHeaderReadable(LPARAM lParam);

}  // namespace winui
