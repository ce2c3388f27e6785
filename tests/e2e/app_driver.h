// Starts Quillory.exe and works its main dialog from another process, the
// way a user (or an accessibility tool) would: find windows, read and set
// controls, post keys and commands, and see the process end.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class AppDriver {
public:
    AppDriver() = default;
    ~AppDriver();
    AppDriver(const AppDriver&) = delete;
    AppDriver& operator=(const AppDriver&) = delete;

    // `exePath` may be a Unix path; it is mapped to Wine's Z: drive.
    bool launch(const std::string& exePath, std::string& error);
    // The visible top-level window of our process with this exact title;
    // false when none came within the time or the process ended first.
    bool waitForMainWindow(DWORD timeoutMs, const std::wstring& title);

    HWND mainWindow() const { return mainHandle; }
    DWORD processId() const { return processInfo.dwProcessId; }
    DWORD uiThread() const { return uiThreadId; }
    HWND item(int id) const;

    std::string text(HWND window) const;
    std::string itemText(int id) const { return text(item(id)); }
    std::vector<std::string> comboItems(int id) const;
    int comboSelection(int id) const;
    // Sets the selection as the list would and tells the dialog, as the list would.
    bool selectComboItem(int id, int index) const;
    bool isChecked(int id) const;
    bool click(HWND button) const;

    // True when the UI thread serves a message sent to the dialog within the
    // time; `elapsedMs` says how long it took.
    bool answers(DWORD timeoutMs, DWORD& elapsedMs) const;

    HWND focusedWindow() const;
    // Key down and up, posted to the window as the keyboard would deliver them.
    bool postKey(HWND window, WORD key) const;
    bool postToMain(UINT msg, WPARAM wParam, LPARAM lParam) const;

    bool running() const;
    // Waits for the process to end; `elapsedMs` says how long that took.
    bool waitForExit(DWORD timeoutMs, DWORD& elapsedMs) const;
    DWORD exitCode() const;

private:
    LRESULT send(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, bool& ok) const;

    PROCESS_INFORMATION processInfo{};
    HWND mainHandle = nullptr;
    DWORD uiThreadId = 0;
};
