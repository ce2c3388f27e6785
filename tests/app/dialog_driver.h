// Drives a dialog that runs modally on the test's own thread from a second
// thread, as a user or another program would: find the window, send and
// post messages, read texts, wait for them to change.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/common/wait.h"
#include "tests/common/windows_wait.h"

// Bounds that only catch hangs; a measuring cycle takes about a second.
constexpr DWORD UI_TIMEOUT_MS = 10000;
constexpr DWORD LINE_TIMEOUT_MS = 15000;

// Runs `runOnUi` (which opens the dialog modally and returns once it has
// ended) on this thread while `script` runs on a driver thread with the
// window titled `title`. Whatever the script does, the window gets a Cancel
// when the script is over, and the driver thread is joined before returning.
void runScripted(const std::function<void()>& runOnUi, const std::wstring& title,
                 const std::function<void(HWND)>& script);

std::string windowText(HWND window);
std::string itemText(HWND dialog, int id);

// Waits for a result line with this cycle number; the failure says what the
// line read instead.
testing::AssertionResult waitForCycle(HWND dialog, int cycle, DWORD timeoutMs = LINE_TIMEOUT_MS);

// Waits for the window to be destroyed.
testing::AssertionResult waitUntilGone(HWND window, DWORD timeoutMs = UI_TIMEOUT_MS);

// The text of tool `toolId` of `toolOwner` in any tooltip window of `thread`.
std::string toolTipText(DWORD thread, HWND toolOwner, UINT toolId);

// Posts a key press (down and up) to `target`, as the keyboard would deliver it.
void postKey(HWND target, WPARAM key);
