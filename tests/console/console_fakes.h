// A machine whose clock moves only when a pass runs or the loop sleeps, an
// output that keeps every line (or refuses the ones a test chooses), and
// fixed facts about the machine: the tool runs in milliseconds, always the
// same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/sys/console_output.h"
#include "console/sys/interrupt.h"
#include "console/sys/machine_facts.h"
#include "engine/cycle_tally.h"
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
    // True: this line is not written, and the system gives `reason`.
    std::function<bool(Stream, const std::string&)> refuse;
    std::string reason = "No space left on device";
    // True: this line meets a reader who does not read, and a stop request
    // comes while it waits.
    std::function<bool(Stream, const std::string&)> stopAt;

protected:
    LineWrite writeLine(Stream stream, const std::string& line, std::string& why) override {
        if (stopAt && stopAt(stream, line)) {
            requestInterrupt(SIGNAL_TERM);
            return LineWrite::Stopped;
        }
        if (refuse && refuse(stream, line)) {
            why = reason;
            return LineWrite::Failed;
        }
        (stream == Stream::Out ? outLines : errLines).push_back(line);
        return LineWrite::Written;
    }
};

// A machine of the kind the tests expect: a 32 MiB last level, as the
// cache note's tests need one that holds 2 x 10 MB and not 2 x 100 MB.
inline MachineFacts fixedFacts() {
    MachineFacts facts;
    facts.processor = "Test Processor 1.0";
    facts.logicalCpus = 4;
    facts.caches = {{1, CacheType::Data, 32768},
                    {1, CacheType::Instruction, 32768},
                    {2, CacheType::Unified, 1 << 20},
                    {3, CacheType::Unified, 32u << 20}};
    facts.system = "Test System 1";
    facts.startUtc = "2024-01-02T03:04:05Z";
    return facts;
}

// 100 passes of 100 MB in exactly 1000 ms: 10.00 GB / sec.
constexpr std::uint64_t STEADY_100MB_BYTES = 10485760000ull;

inline CycleTally steady100MbTally() {
    CycleTally tally;
    tally.totalBytes = STEADY_100MB_BYTES;
    tally.elapsedMs = 1000;
    return tally;
}
