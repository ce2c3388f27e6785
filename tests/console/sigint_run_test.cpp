// The real program stopped with SIGINT, as Ctrl+C in a terminal does: the
// cycles shown, their summary, exit code 130.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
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

// The tool with its output on a pipe; killed if the test leaves it running.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        pid = fork();
        if (pid == 0) {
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

// Starts the tool, waits for its first line, stops it with SIGINT in the
// cycle after, and checks what it printed and how it ended.
void stopAfterTheFirstLine(const std::vector<std::string>& args, int test, int size) {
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

    kill(child.pid, SIGINT);
    const auto stopped = std::chrono::steady_clock::now();
    const Deadline end(END_TIMEOUT_MS);
    ASSERT_TRUE(child.readUntil(end, [] { return false; }))
        << "output still open " << END_TIMEOUT_MS << " ms after SIGINT; saw "
        << child.output.seen();
    int status = 0;
    ASSERT_TRUE(child.waitForExit(end, status))
        << "still running " << END_TIMEOUT_MS << " ms after SIGINT";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - stopped);
    std::cout << "  ended " << took.count() << " ms after SIGINT\n";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);

    expectCyclesThenSummary(child.output.lines(), TEST_KINDS[test].text, SIZE_CHOICES[size].text);
}

TEST(SigintRun, StopsWithASummaryAndCode130) {
    stopAfterTheFirstLine({}, DEFAULT_TEST_INDEX, DEFAULT_SIZE_INDEX);  // the defaults, no end
}

TEST(SigintRun, StopsInTheMiddleOfTheLargestCopy) {
    const int copy = firstTestRowWith(Kernel::Copy);
    const int thousand = sizeRow(1000);
    stopAfterTheFirstLine({"--test", TEST_KINDS[copy].name, "--size",
                           std::to_string(SIZE_CHOICES[thousand].megabytes)},
                          copy, thousand);
}

}  // namespace
