// One run of the whole tool per test on the machine the test chooses, with
// no stop request pending before or after it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_run.h"
#include "console/interrupt.h"
#include "engine/measurement_worker.h"
#include "tests/console/console_fakes.h"

template <typename Machine>
class ToolRunTest : public ::testing::Test {
protected:
    void SetUp() override { clearInterrupt(); }
    void TearDown() override {
        clearInterrupt();
        runFlag = 0;
    }

    int run(const std::vector<std::string>& args) {
        ToolContext context{machine, output, "quillory", facts, checkResults};
        return consoleMain(args, context);
    }

    Machine machine;
    CapturedOutput output;
    MachineFacts facts = fixedFacts();
    // Only a machine whose blocks are real memory can have them checked.
    bool checkResults = false;
};
