// Static message tables: one per class, chained to its base's table, from a
// message, a command or a notification to a member function.
//
// A handler has one of three shapes:
//   void onThing();                                        handled, result 0
//   LRESULT onThing(WPARAM, LPARAM);                       handled, this result
//   bool onThing(WPARAM, LPARAM, LRESULT& result);         false: not handled,
//                                                          default processing follows
// Entries are made with the templates below, so a wrong member type fails to
// compile instead of being cast into place.
#pragma once

#include <windows.h>

#include <cstddef>
#include <type_traits>

namespace winui {

class Window;

using MessageHandler = bool (*)(Window& self, WPARAM wParam, LPARAM lParam, LRESULT& result);

struct MessageEntry {
    UINT msg;
    UINT id;    // WM_COMMAND / WM_NOTIFY: the control id, or ANY_ID
    UINT code;  // WM_COMMAND / WM_NOTIFY: the notification code
    MessageHandler call;
};

struct MessageMap {
    const MessageMap* base;
    const MessageEntry* entries;
    std::size_t count;
};

constexpr UINT ANY_ID = 0xFFFFFFFFu;

// A parent hands some messages back to the child they concern; in a child's
// table these carry this offset, so a reflected WM_COMMAND is never taken for
// one the child receives itself.
constexpr UINT REFLECT_BASE = WM_USER + 0x1C00;

// The first matching entry along the chain, or null.
const MessageEntry* findEntry(const MessageMap* map, UINT msg, WPARAM wParam, LPARAM lParam);

namespace detail {

template <typename T>
struct MemberClass;
template <typename C, typename R, typename... A>
struct MemberClass<R (C::*)(A...)> {
    using type = C;
};
template <typename C, typename R, typename... A>
struct MemberClass<R (C::*)(A...) noexcept> {
    using type = C;
};

template <auto Fn>
bool callMember(Window& self, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    using Fp = decltype(Fn);
    using C = typename MemberClass<Fp>::type;
    C& object = static_cast<C&>(self);
    if constexpr (std::is_invocable_v<Fp, C&, WPARAM, LPARAM, LRESULT&>) {
        static_assert(std::is_same_v<std::invoke_result_t<Fp, C&, WPARAM, LPARAM, LRESULT&>, bool>,
                      "a handler taking LRESULT& returns bool");
        return (object.*Fn)(wParam, lParam, result);
    } else if constexpr (std::is_invocable_v<Fp, C&, WPARAM, LPARAM>) {
        static_assert(std::is_same_v<std::invoke_result_t<Fp, C&, WPARAM, LPARAM>, LRESULT>,
                      "a handler taking WPARAM, LPARAM returns LRESULT");
        result = (object.*Fn)(wParam, lParam);
        return true;
    } else {
        static_assert(std::is_invocable_v<Fp, C&>, "unsupported handler shape");
        (object.*Fn)();
        result = 0;
        return true;
    }
}

}  // namespace detail

template <auto Fn>
constexpr MessageEntry messageEntry(UINT msg) {
    return {msg, 0, 0, &detail::callMember<Fn>};
}

// WM_COMMAND from control or menu item `id`; buttons and menus send code 0.
template <auto Fn>
constexpr MessageEntry commandEntry(UINT id, UINT code = BN_CLICKED) {
    return {WM_COMMAND, id, code, &detail::callMember<Fn>};
}

// In a control's table: `msg` as its parent reflects it (WM_CTLCOLORSTATIC ...).
template <auto Fn>
constexpr MessageEntry reflectedEntry(UINT msg) {
    return {REFLECT_BASE + msg, ANY_ID, 0, &detail::callMember<Fn>};
}

// In a control's table: its own notification `code` (STN_CLICKED ...) as the
// parent reflects it.
template <auto Fn>
constexpr MessageEntry reflectedCommandEntry(UINT code) {
    return {REFLECT_BASE + WM_COMMAND, ANY_ID, code, &detail::callMember<Fn>};
}

}  // namespace winui
