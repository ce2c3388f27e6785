// Drives a dialog that runs modally on the test's own thread from a second
// thread, as a user or another program would: find the window, send and
// post messages, read texts, wait for them to change.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Runs `runOnUi` (which opens the dialog modally and returns once it has
// ended) on this thread while `script` runs on a driver thread with the
// window titled `title`. Whatever the script does, the window gets a Cancel
// when the script is over, and the driver thread is joined before returning.
void runScripted(const std::function<void()>& runOnUi, const std::wstring& title,
                 const std::function<void(HWND)>& script);

// A top-level window of `thread` with exactly this title, or null after the timeout.
HWND waitForThreadWindow(DWORD thread, const std::wstring& title, DWORD timeoutMs = 10000);

// Polls `condition` every 20 ms; false when the timeout passed first.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

std::string windowText(HWND window);
std::wstring wideWindowText(HWND window);
std::string itemText(HWND dialog, int id);

// Waits for a result line with this cycle number ("... / measuring loop:N");
// returns the line, or empty after the timeout.
std::string waitForCycle(HWND dialog, int cycle, DWORD timeoutMs = 15000);

// The text of tool `toolId` of `toolOwner` in any tooltip window of `thread`.
std::string toolTipText(DWORD thread, HWND toolOwner, UINT toolId);

// Posts a key press (down and up) to `target`, as the keyboard would deliver it.
void postKey(HWND target, WPARAM key);
