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

#include "tests/console/run_output_check.h"

namespace {

// Generous: only a hang should fail it.
constexpr int READ_TIMEOUT_MS = 60000;

struct Child {
    pid_t pid = -1;
    int out = -1;
};

// `prefill`: bytes written into the pipe before the tool starts, so that
// its first line finds the pipe full.
Child startTool(const std::vector<std::string>& args, std::size_t* prefill = nullptr) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    if (prefill) {
        const int flags = fcntl(pipeEnds[1], F_GETFL);
        fcntl(pipeEnds[1], F_SETFL, flags | O_NONBLOCK);
        const std::string junk(4096, 'x');
        *prefill = 0;
        for (ssize_t n; (n = write(pipeEnds[1], junk.data(), junk.size())) > 0;)
            *prefill += static_cast<std::size_t>(n);
        fcntl(pipeEnds[1], F_SETFL, flags);
    }
    const pid_t pid = fork();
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

// True once the process sits in a write to its standard output.
bool waitsInAWrite(pid_t pid) {
    for (int i = 0; i < READ_TIMEOUT_MS / 10; ++i) {
        std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
        std::string number, fd;
        if (syscall >> number >> fd && number == std::to_string(SYS_write) && fd == "0x1")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void expectEnd(const Child& child, int signal, std::chrono::steady_clock::time_point stopped) {
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - stopped);
    std::cout << "  ended " << took.count() << " ms after signal " << signal << "\n";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
}

// Starts the tool, waits for its first line, stops it with `signal` in the
// cycle after, and checks what it printed and how it ended.
void stopAfterTheFirstLine(const std::vector<std::string>& args, int signal,
                           const std::string& test, const std::string& size) {
    const Child child = startTool(args);
    ASSERT_GT(child.pid, 0);
    std::string pending;
    std::vector<std::string> lines;
    const bool sawLine = readLines(child.out, pending, lines, [](const std::string& line) {
        return line.find("measuring loop:1") != std::string::npos;
    });
    kill(child.pid, signal);
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(sawLine) << "no first line";
    ASSERT_TRUE(readLines(child.out, pending, lines, [](const std::string&) { return false; }));
    close(child.out);
    expectEnd(child, signal, stopped);
    expectCyclesThenSummary(lines, test, size);
}

TEST(SignalRun, SigintStopsWithASummaryAndCode130) {
    stopAfterTheFirstLine({}, SIGINT, "Fill Memory", "100 Mega Byte");  // the defaults, no end
}

TEST(SignalRun, SigintStopsInTheMiddleOfTheLargestCopy) {
    stopAfterTheFirstLine({"--test", "copy", "--size", "1000"}, SIGINT, "Copy Memory",
                          "1000 Mega Byte");
}

TEST(SignalRun, SigtermAndSighupStopLikeCtrlC) {
    stopAfterTheFirstLine({"--test", "zero", "--size", "10"}, SIGTERM, "Zero Memory",
                          "10 Mega Byte");
    stopAfterTheFirstLine({"--size", "1"}, SIGHUP, "Fill Memory", "1 Mega Byte");
}

TEST(SignalRun, ALineWaitingOnAFullPipeIsWrittenAndCounted) {
    for (const int signal : {SIGINT, SIGTERM}) {
        std::size_t prefill = 0;
        const Child child = startTool({"--size", "10"}, &prefill);
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(waitsInAWrite(child.pid)) << "the first line never waited on the pipe";
        kill(child.pid, signal);
        const auto stopped = std::chrono::steady_clock::now();
        // Give the signal time to land while the write still waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string pending;
        std::vector<std::string> lines;
        ASSERT_TRUE(readLines(child.out, pending, lines, [](const std::string&) { return false; }));
        close(child.out);
        expectEnd(child, signal, stopped);
        ASSERT_FALSE(lines.empty());
        ASSERT_GE(lines.front().size(), prefill);
        lines.front().erase(0, prefill);  // the line after the filling
        expectCyclesThenSummary(lines, "Fill Memory", "10 Mega Byte");
        EXPECT_EQ(lines.size(), 2u);  // the line that waited, then its summary
    }
}

}  // namespace
