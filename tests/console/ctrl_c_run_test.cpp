// The real program in a console shared with this test, stopped with Ctrl+C
// as a user at that console would: the cycles shown, their summary, code 130.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/console/run_output_check.h"

namespace {

// Generous: only a hang should fail it.
constexpr DWORD DEADLINE_MS = 60000;

// Ctrl+C reaches every process of the console, this one too.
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

// Runs the tool with `arguments`, waits for its first line, presses Ctrl+C
// in the cycle after, and checks what it printed and how it ended.
void stopAfterTheFirstLine(const std::string& arguments, const std::string& test,
                           const std::string& size) {
    // Started from a pipe, this test has no console that takes events.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    ASSERT_TRUE(SetConsoleCtrlHandler(ignoreCtrlC, TRUE));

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
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const DWORD stopped = GetTickCount();
    const bool ended = readLines(readEnd, pending, lines, [](const std::string&) { return false; });
    EXPECT_TRUE(ended) << "still running after Ctrl+C";
    if (WaitForSingleObject(child.hProcess, ended ? DEADLINE_MS : 0) != WAIT_OBJECT_0)
        TerminateProcess(child.hProcess, 1);
    std::printf("  ended %lu ms after Ctrl+C\n",
                static_cast<unsigned long>(GetTickCount() - stopped));
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(readEnd);

    EXPECT_EQ(code, 130u);
    expectCyclesThenSummary(lines, test, size);
}

TEST(CtrlCRun, StopsWithASummaryAndCode130) {
    stopAfterTheFirstLine("", "Fill Memory", "100 Mega Byte");  // the defaults, no end
}

// The program is large-address aware, so both 1000 MB blocks can be had.
TEST(CtrlCRun, StopsInTheMiddleOfTheLargestCopy) {
    stopAfterTheFirstLine(" --test copy --size 1000", "Copy Memory", "1000 Mega Byte");
}

}  // namespace
