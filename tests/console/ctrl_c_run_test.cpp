// The real program in a console shared with this test, stopped with Ctrl+C
// or Ctrl+Break as a user at that console would: the cycles shown, their
// summary, code 130 or 149 (128 + the signal each stands for).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/console/run_output_check.h"

namespace {

// Generous: only a hang should fail it.
constexpr DWORD DEADLINE_MS = 60000;

// Ctrl+C and Ctrl+Break reach every process of the console, this one too.
BOOL WINAPI ignoreCtrlC(DWORD) noexcept { return TRUE; }

// Reads whole lines, without CR LF, until `stop` says enough, the pipe ends
// or the deadline passes (false).
template <typename Stop>
bool readLines(HANDLE pipe, std::string& pending, std::vector<std::string>& lines, Stop stop) {
    const DWORD start = GetTickCount();
    for (;;) {
        for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
            std::string line = pending.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            pending.erase(0, nl + 1);
            if (stop(lines.back())) return true;
        }
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return true;  // ended
        if (available == 0) {
            if (GetTickCount() - start > DEADLINE_MS) return false;
            Sleep(10);
            continue;
        }
        char buffer[4096];
        DWORD n = 0;
        if (!ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) || n == 0) return true;
        pending.append(buffer, n);
    }
}

// Runs the tool with `arguments`, waits for its first line, sends `event`
// in the cycle after, and checks what it printed and how it ended.
void stopAfterTheFirstLine(const std::string& arguments, DWORD event, DWORD code,
                           const std::string& test, const std::string& size) {
    // Started from a pipe, this test has no console that takes events.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    ASSERT_TRUE(SetConsoleCtrlHandler(ignoreCtrlC, TRUE));
    // Wine raises Ctrl+C only; where an event cannot be raised it cannot be tested.
    if (!GenerateConsoleCtrlEvent(event, 0))
        GTEST_SKIP() << "this system cannot raise console event " << event;

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::string commandLine = std::string(QUILLORY_TOOL_NAME) + arguments;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &child));
    CloseHandle(writeEnd);

    std::string pending;
    std::vector<std::string> lines;
    const bool sawLine = readLines(readEnd, pending, lines, [](const std::string& line) {
        return line.find("measuring loop:1") != std::string::npos;
    });
    EXPECT_TRUE(sawLine) << "no first line" << (lines.empty() ? "" : ": " + lines.back());
    EXPECT_TRUE(GenerateConsoleCtrlEvent(event, 0));
    const DWORD stopped = GetTickCount();
    const bool ended = readLines(readEnd, pending, lines, [](const std::string&) { return false; });
    EXPECT_TRUE(ended) << "still running after event " << event;
    if (WaitForSingleObject(child.hProcess, ended ? DEADLINE_MS : 0) != WAIT_OBJECT_0)
        TerminateProcess(child.hProcess, 1);
    std::printf("  ended %lu ms after event %lu\n",
                static_cast<unsigned long>(GetTickCount() - stopped),
                static_cast<unsigned long>(event));
    DWORD exitCode = 0;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(readEnd);

    EXPECT_EQ(exitCode, code);
    // Standard error shares the pipe: a cache note may come first.
    if (!lines.empty() && lines.front().rfind("Note: ", 0) == 0) lines.erase(lines.begin());
    expectCyclesThenSummary(lines, test, size);
}

TEST(CtrlCRun, StopsWithASummaryAndCode130) {
    // The defaults, no end.
    stopAfterTheFirstLine("", CTRL_C_EVENT, 130, "Fill Memory", "100 Mega Byte");
}

// The program is large-address aware, so both 1000 MB blocks can be had.
TEST(CtrlCRun, StopsInTheMiddleOfTheLargestCopy) {
    stopAfterTheFirstLine(" --test copy --size 1000", CTRL_C_EVENT, 130, "Copy Memory",
                          "1000 Mega Byte");
}

TEST(CtrlCRun, CtrlBreakStopsLikeCtrlCWithCode149) {
    stopAfterTheFirstLine(" --test zero --size 10", CTRL_BREAK_EVENT, 149, "Zero Memory",
                          "10 Mega Byte");
}

}  // namespace
