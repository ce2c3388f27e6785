// The real program stopped with SIGINT, as Ctrl+C in a terminal does, or with
// SIGTERM or SIGHUP, as timeout(1) and a closed terminal do: the cycles
// shown, their summary, exit code 128 + the signal. Also while a line's
// write waits on a full pipe: the line is written, not lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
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

void fillPipe(int fd, std::size_t& written) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string junk(4096, 'x');
    written = 0;
    for (ssize_t n; (n = write(fd, junk.data(), junk.size())) > 0;)
        written += static_cast<std::size_t>(n);
    fcntl(fd, F_SETFL, flags);
}

// True once the process sits in a write to its standard output.
bool waitsInAWrite(pid_t pid, const Deadline& deadline) {
    return waitUntil(deadline.remainingMs(), [&] {
        std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
        std::string number, fd;
        // A write to standard output, or the poll that waits before one.
        return syscall >> number >> fd &&
               ((number == std::to_string(SYS_write) && fd == "0x1") ||
                number == std::to_string(SYS_poll));
    });
}

// The tool with its output on a pipe; killed if the test leaves it running.
class Child {
public:
    // `prefill`: bytes written into the pipe before the tool starts, so that
    // its first line finds the pipe full.
    explicit Child(const std::vector<std::string>& args, std::size_t* prefill = nullptr) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        if (prefill) fillPipe(pipeEnds[1], *prefill);
        pid = fork();
        if (pid == 0) {
            // Whatever this test's runner ignores, the tool starts as from a shell.
            for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(s, SIG_DFL);
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            std::vector<char*> argv{const_cast<char*>(QUILLORY_TOOL)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(QUILLORY_TOOL, argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        out = pid > 0 ? pipeEnds[0] : -1;
        if (pid < 0) close(pipeEnds[0]);
    }
    ~Child() {
        if (out >= 0) close(out);
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return out >= 0; }

    // Reads until `enough` holds, the output ends (true for both) or the
    // deadline passes (false).
    template <typename Enough>
    bool readUntil(const Deadline& deadline, Enough enough) {
        while (!enough()) {
            pollfd p{out, POLLIN, 0};
            const int ready = poll(&p, 1, static_cast<int>(deadline.remainingMs()));
            if (ready <= 0) return false;
            char buffer[4096];
            const ssize_t n = read(out, buffer, sizeof buffer);
            if (n <= 0) return true;
            output.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // The exit status once the process has ended within the time.
    bool waitForExit(const Deadline& deadline, int& status) {
        const bool exited = waitUntil(deadline.remainingMs(),
                                      [&] { return waitpid(pid, &status, WNOHANG) == pid; });
        ended = ended || exited;
        return exited;
    }

    pid_t pid = -1;
    OutputLines output;

private:
    int out = -1;
    bool ended = false;
};

// Starts the tool, waits for its first line, stops it with `signal` in the
// cycle after, and checks what it printed and how it ended.
void stopAfterTheFirstLine(const std::vector<std::string>& args, int signal, int test, int size) {
    Child child(args);
    ASSERT_TRUE(child.started()) << "could not start " << QUILLORY_TOOL;
    const Deadline firstLine(FIRST_LINE_TIMEOUT_MS);
    const bool read = child.readUntil(firstLine, [&] { return !child.output.lines().empty(); });
    ASSERT_TRUE(read && !child.output.lines().empty())
        << "awaited the first line within " << FIRST_LINE_TIMEOUT_MS << " ms; saw "
        << child.output.seen();
    const std::string& first = child.output.lines().front();
    const auto line = parseLabelledResultLine(first);
    ASSERT_TRUE(line && line->line.loop == 1)
        << "awaited a result line of cycle 1 first; saw " << child.output.seen();

    kill(child.pid, signal);
    const auto stopped = std::chrono::steady_clock::now();
    const Deadline end(END_TIMEOUT_MS);
    ASSERT_TRUE(child.readUntil(end, [] { return false; }))
        << "output still open " << END_TIMEOUT_MS << " ms after signal " << signal << "; saw "
        << child.output.seen();
    int status = 0;
    ASSERT_TRUE(child.waitForExit(end, status))
        << "still running " << END_TIMEOUT_MS << " ms after signal " << signal << "";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - stopped);
    std::cout << "  ended " << took.count() << " ms after signal " << signal << "\n";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);

    expectCyclesThenSummary(child.output.lines(), TEST_KINDS[test].text, SIZE_CHOICES[size].text);
}

TEST(SignalRun, SigintStopsWithASummaryAndCode130) {
    stopAfterTheFirstLine({}, SIGINT, DEFAULT_TEST_INDEX, DEFAULT_SIZE_INDEX);  // no end of its own
}

TEST(SignalRun, SigintStopsInTheMiddleOfTheLargestCopy) {
    const int copy = firstTestRowWith(Kernel::Copy);
    const int thousand = sizeRow(1000);
    stopAfterTheFirstLine({"--test", TEST_KINDS[copy].name, "--size",
                           std::to_string(SIZE_CHOICES[thousand].megabytes)},
                          SIGINT, copy, thousand);
}

TEST(SignalRun, SigtermAndSighupStopLikeCtrlC) {
    const int zero = testRow("Zero Memory");
    stopAfterTheFirstLine({"--test", TEST_KINDS[zero].name, "--size", "10"}, SIGTERM, zero,
                          sizeRow(10));
    stopAfterTheFirstLine({"--size", "1"}, SIGHUP, DEFAULT_TEST_INDEX, sizeRow(1));
}

TEST(SignalRun, SigtermEndsEveryThreadOfATeamWithItsSummary) {
    Child child({"--threads", "2", "--kernel", "stream", "--size", "100"});
    ASSERT_TRUE(child.started()) << "could not start " << QUILLORY_TOOL;
    const Deadline firstLine(FIRST_LINE_TIMEOUT_MS);
    ASSERT_TRUE(child.readUntil(firstLine, [&] { return !child.output.lines().empty(); }))
        << "no first line within " << FIRST_LINE_TIMEOUT_MS << " ms; saw " << child.output.seen();
    kill(child.pid, SIGTERM);
    const Deadline end(END_TIMEOUT_MS);
    ASSERT_TRUE(child.readUntil(end, [] { return false; })) << child.output.seen();
    int status = 0;
    ASSERT_TRUE(child.waitForExit(end, status)) << "still running after SIGTERM";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    const std::vector<std::string> lines = child.output.lines();
    ASSERT_GE(lines.size(), 3u);
    // Then the pages the system gave.
    const std::string suffix = "  [2 threads, stream, ";
    const std::string& first = lines.front();
    EXPECT_NE(first.find(suffix), std::string::npos) << first;
    EXPECT_EQ(first.back(), ']') << first;
    EXPECT_EQ(lines[lines.size() - 2].rfind("Summary: Fill Memory on 100 Mega Byte, ", 0), 0u);
    EXPECT_EQ(lines.back().rfind("Threads: 2, slowest ", 0), 0u) << lines.back();
}

// Ctrl+C in --stream's first test: the summary of what ran, no other test,
// and STREAM's table with a row for each function, figures only in Copy's.
TEST(SignalRun, SigintInStreamEndsItsTestAndPrintsTheTable) {
    Child child({"--stream", "--threads", "2", "--size", "64M", "--cycles", "50"});
    ASSERT_TRUE(child.started()) << "could not start " << QUILLORY_TOOL;
    const Deadline firstLine(FIRST_LINE_TIMEOUT_MS);
    ASSERT_TRUE(child.readUntil(firstLine, [&] { return !child.output.lines().empty(); }))
        << "no first line within " << FIRST_LINE_TIMEOUT_MS << " ms; saw " << child.output.seen();
    kill(child.pid, SIGINT);
    const Deadline end(END_TIMEOUT_MS);
    ASSERT_TRUE(child.readUntil(end, [] { return false; })) << child.output.seen();
    int status = 0;
    ASSERT_TRUE(child.waitForExit(end, status)) << "still running after SIGINT";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    const std::vector<std::string> lines = child.output.lines();
    const auto starting = [&](const std::string& head) {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind(head, 0) == 0) found.push_back(line);
        return found;
    };
    EXPECT_EQ(starting("Summary: Copy Memory on 64 MiB, ").size(), 1u) << child.output.seen();
    EXPECT_TRUE(starting("Scale Memory : ").empty()) << child.output.seen();
    ASSERT_EQ(starting("STREAM's table: 2 threads").size(), 1u);
    for (const char* function : {"Scale:", "Add:", "Triad:"}) {
        const std::vector<std::string> row = starting(function);
        ASSERT_EQ(row.size(), 1u) << function;
        EXPECT_EQ(row[0].find_first_of("0123456789"), std::string::npos) << row[0];
    }
}

// A reader that does not read must not hold a stopped run: the line that
// waited is given up and not counted, and the summary goes to standard error.
TEST(SignalRun, ALineWaitingOnAFullPipeIsGivenUpUncountedWhenAStopComes) {
    for (const int signal : {SIGINT, SIGTERM}) {
        std::size_t prefill = 0;
        Child child({"--size", "10"}, &prefill);
        ASSERT_TRUE(child.started()) << "could not start " << QUILLORY_TOOL;
        ASSERT_TRUE(waitsInAWrite(child.pid, Deadline(FIRST_LINE_TIMEOUT_MS)))
            << "the first line never waited on the pipe";
        kill(child.pid, signal);
        // The pipe is read only once the tool has ended.
        const Deadline end(END_TIMEOUT_MS);
        int status = 0;
        ASSERT_TRUE(child.waitForExit(end, status)) << "still running after signal " << signal;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        ASSERT_TRUE(child.readUntil(end, [] { return false; }));
        // The filling has no line end: a line written after it would show.
        EXPECT_TRUE(child.output.lines().empty()) << child.output.seen();
    }
}

}  // namespace
