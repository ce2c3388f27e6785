// The real program in a console shared with this test, stopped with Ctrl+C
// or Ctrl+Break as a user at that console would: the cycles shown, their
// summary, code 130 or 149 (128 + the signal each stands for).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/catalogue_rows.h"
#include "tests/common/result_line.h"
#include "tests/common/wait.h"
#include "tests/console/output_lines.h"
#include "tests/console/run_output_check.h"

namespace {

// Generous, to catch a hang only: two 1000 MB buffers are touched and up to
// ten passes made over them before the first line.
constexpr std::uint32_t FIRST_LINE_TIMEOUT_MS = 60000;
constexpr std::uint32_t END_TIMEOUT_MS = 30000;

// Ctrl+C and Ctrl+Break reach every process of the console, this one too.
BOOL WINAPI ignoreCtrlC(DWORD) noexcept { return TRUE; }

// The tool with its output on a pipe; ended if the test leaves it running.
class Child {
public:
    ~Child() {
        if (process.hProcess != nullptr) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process.hProcess, 1);
                WaitForSingleObject(process.hProcess, END_TIMEOUT_MS);
            }
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        if (readEnd != nullptr) CloseHandle(readEnd);
    }

    bool start(const std::string& arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        std::string commandLine = std::string(QUILLORY_TOOL_NAME) + arguments;
        const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                            nullptr, nullptr, &startup, &process) != 0;
        CloseHandle(writeEnd);
        return started;
    }

    // Reads until `enough` holds, the output ends (true for both) or the
    // deadline passes (false).
    template <typename Enough>
    bool readUntil(const Deadline& deadline, Enough enough) {
        while (!enough()) {
            DWORD available = 0;
            if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) return true;
            if (available == 0) {
                if (deadline.passed()) return false;
                Sleep(10);
                continue;
            }
            char buffer[4096];
            DWORD n = 0;
            if (!ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) || n == 0) return true;
            output.append(buffer, n);
        }
        return true;
    }

    bool waitForExit(const Deadline& deadline, DWORD& code) {
        if (WaitForSingleObject(process.hProcess, deadline.remainingMs()) != WAIT_OBJECT_0) {
            return false;
        }
        return GetExitCodeProcess(process.hProcess, &code) != 0;
    }

    OutputLines output;

private:
    PROCESS_INFORMATION process{};
    HANDLE readEnd = nullptr;
};

// Runs the tool with `arguments`, waits for its first line, presses Ctrl+C
// in the cycle after, and checks what it printed and how it ended.
// Standard error shares the pipe: a cache note may come before the lines.
std::vector<std::string> withoutNotes(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line.rfind("Note: ", 0) != 0) kept.push_back(line);
    return kept;
}

void stopAfterTheFirstLine(const std::string& arguments, DWORD event, DWORD expectedCode, int test,
                           int size) {
    // Started from a pipe, this test has no console that takes events.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    ASSERT_TRUE(SetConsoleCtrlHandler(ignoreCtrlC, TRUE));
    // Wine raises Ctrl+C only; where an event cannot be raised it cannot be tested.
    if (!GenerateConsoleCtrlEvent(event, 0))
        GTEST_SKIP() << "this system cannot raise console event " << event;

    Child child;
    ASSERT_TRUE(child.start(arguments))
        << "could not start " << QUILLORY_TOOL_NAME << ", error " << GetLastError();
    const Deadline firstLine(FIRST_LINE_TIMEOUT_MS);
    const bool read =
        child.readUntil(firstLine, [&] { return !withoutNotes(child.output.lines()).empty(); });
    ASSERT_TRUE(read && !withoutNotes(child.output.lines()).empty())
        << "awaited the first line within " << FIRST_LINE_TIMEOUT_MS << " ms; saw "
        << child.output.seen();
    const auto line = parseLabelledResultLine(withoutNotes(child.output.lines()).front());
    ASSERT_TRUE(line && line->line.loop == 1)
        << "awaited a result line of cycle 1 first; saw " << child.output.seen();

    ASSERT_TRUE(GenerateConsoleCtrlEvent(event, 0));
    const DWORD stopped = GetTickCount();
    const Deadline end(END_TIMEOUT_MS);
    ASSERT_TRUE(child.readUntil(end, [] { return false; }))
        << "output still open " << END_TIMEOUT_MS << " ms after event " << event << "; saw "
        << child.output.seen();
    DWORD code = 0;
    ASSERT_TRUE(child.waitForExit(end, code))
        << "still running " << END_TIMEOUT_MS << " ms after event " << event;
    std::printf("  ended %lu ms after event %lu\n",
                static_cast<unsigned long>(GetTickCount() - stopped),
                static_cast<unsigned long>(event));

    EXPECT_EQ(code, expectedCode);
    expectCyclesThenSummary(withoutNotes(child.output.lines()), TEST_KINDS[test].text,
                            SIZE_CHOICES[size].text);
}

TEST(CtrlCRun, StopsWithASummaryAndCode130) {
    // The defaults, no end of its own.
    stopAfterTheFirstLine("", CTRL_C_EVENT, 130, DEFAULT_TEST_INDEX, DEFAULT_SIZE_INDEX);
}

// The program is large-address aware, so both 1000 MB blocks can be had.
TEST(CtrlCRun, StopsInTheMiddleOfTheLargestCopy) {
    const int copy = firstTestRowWith(Kernel::Copy);
    const int thousand = sizeRow(1000);
    stopAfterTheFirstLine(std::string(" --test ") + TEST_KINDS[copy].name + " --size " +
                              std::to_string(SIZE_CHOICES[thousand].megabytes),
                          CTRL_C_EVENT, 130, copy, thousand);
}

TEST(CtrlCRun, CtrlBreakStopsLikeCtrlCWithCode149) {
    const int zero = testRow("Zero Memory");
    stopAfterTheFirstLine(std::string(" --test ") + TEST_KINDS[zero].name + " --size 10",
                          CTRL_BREAK_EVENT, 149, zero, sizeRow(10));
}

// Gtest on Windows keeps each thread's state with a watcher thread it starts
// the first time that thread records something, here the skip of the last
// test just before the exit. Under Wine a process that exits while a thread
// it has just created is still starting sometimes dies of SIGSEGV, after
// every test has passed. Recording before the first test starts the watcher
// seconds before the exit instead.
class WatcherStartedEarly : public testing::Environment {
public:
    void SetUp() override { SCOPED_TRACE("the main thread's gtest state, taken early"); }
};

const testing::Environment* const watcherStartedEarly =
    testing::AddGlobalTestEnvironment(new WatcherStartedEarly);

}  // namespace
