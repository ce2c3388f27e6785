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

#include "tests/console/run_output_check.h"

namespace {

// Generous: only a hang should fail it.
constexpr int READ_TIMEOUT_MS = 60000;

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child startTool(const std::vector<std::string>& args) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t pid = fork();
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
    return {pid, pipeEnds[0]};
}

// Reads whole lines until `stop` says enough or the pipe ends.
template <typename Stop>
bool readLines(int fd, std::string& pending, std::vector<std::string>& lines, Stop stop) {
    for (;;) {
        for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
            lines.push_back(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            if (stop(lines.back())) return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, READ_TIMEOUT_MS) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return true;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
}

// Starts the tool, waits for its first line, stops it with SIGINT in the
// cycle after, and checks what it printed and how it ended.
void stopAfterTheFirstLine(const std::vector<std::string>& args, const std::string& test,
                           const std::string& size) {
    const Child child = startTool(args);
    ASSERT_GT(child.pid, 0);
    std::string pending;
    std::vector<std::string> lines;
    const bool sawLine = readLines(child.out, pending, lines, [](const std::string& line) {
        return line.find("measuring loop:1") != std::string::npos;
    });
    kill(child.pid, SIGINT);
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(sawLine) << "no first line";
    ASSERT_TRUE(readLines(child.out, pending, lines, [](const std::string&) { return false; }));
    close(child.out);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - stopped);
    std::cout << "  ended " << took.count() << " ms after SIGINT\n";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);

    expectCyclesThenSummary(lines, test, size);
}

TEST(SigintRun, StopsWithASummaryAndCode130) {
    stopAfterTheFirstLine({}, "Fill Memory", "100 Mega Byte");  // the defaults, no end
}

TEST(SigintRun, StopsInTheMiddleOfTheLargestCopy) {
    stopAfterTheFirstLine({"--test", "copy", "--size", "1000"}, "Copy Memory", "1000 Mega Byte");
}

}  // namespace
