// A machine whose clock moves only when a pass runs or the loop sleeps, and
// an output that keeps every line: the tool runs in milliseconds, always the
// same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/console_output.h"
#include "engine/worker_environment.h"

class SteadyMachine : public WorkerEnvironment {
public:
    std::uint32_t now = 0;
    std::uint32_t msPerPass = 10;
    int passes = 0;
    int live = 0;                               // blocks obtained, not yet released
    std::function<bool(std::uint32_t)> refuse;  // true: this obtain fails
    std::function<void()> afterPass;

    std::uint32_t tick() override { return now; }
    void sleep(std::uint32_t ms) override { now += ms; }
    void* obtain(std::uint32_t bytes) override {
        if (refuse && refuse(bytes)) return nullptr;
        ++live;
        return new char[16];  // stands for `bytes`: no pass touches it
    }
    void release(void* block) override {
        --live;
        delete[] static_cast<char*>(block);
    }
    void runPass(Kernel, void*, const void*, std::uint32_t) override {
        now += msPerPass;
        ++passes;
        if (afterPass) afterPass();
    }
};

class CapturedOutput : public ConsoleOutput {
public:
    std::vector<std::string> outLines;
    std::vector<std::string> errLines;

    void out(const std::string& line) override { outLines.push_back(line); }
    void err(const std::string& line) override { errLines.push_back(line); }
};

// 100 passes of 100 MB in exactly 1000 ms: 10.00 GB / sec.
constexpr std::uint64_t STEADY_100MB_BYTES = 10485760000ull;
