// A panel and a machine for the measurement loop that never sleep for real:
// time moves only when the loop sleeps or runs a pass.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/bench_panel.h"
#include "engine/catalogue.h"
#include "engine/worker_environment.h"

class FakePanel : public BenchPanel {
public:
    int size = DEFAULT_SIZE_INDEX;
    int test = DEFAULT_TEST_INDEX;
    bool pause = false;
    std::string label = testLabelFor(TEST_KINDS[DEFAULT_TEST_INDEX].text);
    std::vector<std::string> labels;      // every label written
    std::vector<std::string> results;     // every result text written
    std::vector<CycleTally> tallies;      // the tally behind every result line
    std::vector<int> failedSizes;         // sizes whose buffers could not be had
    std::function<void()> afterResult;    // runs after each result text
    std::function<void()> afterTestRead;  // runs after each test index is answered
    int testReads = 0;

    int sizeIndex() override { return size; }
    int testIndex() override {
        const int answer = test;
        ++testReads;
        if (afterTestRead) afterTestRead();
        return answer;
    }
    std::string testText() override {
        return test >= 0 && test < TEST_COUNT ? TEST_KINDS[test].text : "";
    }
    void setTestLabel(const std::string& text) override {
        label = text;
        labels.push_back(text);
    }
    void setResultText(const std::string& text) override {
        results.push_back(text);
        if (afterResult) afterResult();
    }
    bool pauseChecked() override { return pause; }
    void cycleMeasured(const CycleTally& tally, int) override { tallies.push_back(tally); }
    void buffersUnavailable(int sizeIndex) override { failedSizes.push_back(sizeIndex); }
};

class FakeEnvironment : public WorkerEnvironment {
public:
    struct Pass {
        Kernel kernel;
        std::uint32_t bytes;
    };

    std::uint32_t now = 0;
    std::uint32_t msPerPass = 100;
    std::vector<Pass> passes;
    std::vector<std::uint32_t> sleeps;
    std::vector<std::uint32_t> obtained;        // sizes asked for, in order
    std::function<bool(std::uint32_t)> refuse;  // true: this obtain fails
    std::function<void()> afterPass;            // runs after each pass
    std::function<void()> afterSleep;           // runs after each sleep
    std::set<void*> live;                       // blocks not yet released
    int releases = 0;
    // Every call but tick, in order: "obtain", "release", "pass", "sleep N".
    std::vector<std::string> calls;

    std::uint32_t tick() override { return now; }
    void sleep(std::uint32_t ms) override {
        sleeps.push_back(ms);
        calls.push_back("sleep " + std::to_string(ms));
        now += ms;
        if (afterSleep) afterSleep();
    }
    void* obtain(std::uint32_t bytes) override {
        obtained.push_back(bytes);
        calls.push_back("obtain");
        if (refuse && refuse(bytes)) return nullptr;
        void* block = new char[16];  // stands for `bytes`: the fake kernels never touch it
        live.insert(block);
        return block;
    }
    void release(void* block) override {
        ++releases;
        calls.push_back("release");
        if (live.erase(block))
            delete[] static_cast<char*>(block);
        else
            ADD_FAILURE() << "released a block twice or one never obtained";
    }
    void runPass(Kernel kernel, void* dest, const void* src, std::uint32_t bytes) override {
        EXPECT_TRUE(live.count(dest) && live.count(const_cast<void*>(src)));
        passes.push_back({kernel, bytes});
        calls.push_back("pass");
        now += msPerPass;
        if (afterPass) afterPass();
    }
    ~FakeEnvironment() override {
        for (void* block : live) delete[] static_cast<char*>(block);
    }
};
