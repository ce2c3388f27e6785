// One run of the whole tool per test on the machine the test chooses, with
// no Ctrl+C pending before or after it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/console/console_fakes.h"
#include "console/console_run.h"
#include "console/interrupt.h"
#include "engine/measurement_worker.h"

template <typename Machine>
class ToolRunTest : public ::testing::Test {
protected:
    void SetUp() override { clearInterrupt(); }
    void TearDown() override {
        clearInterrupt();
        runFlag = 0;
    }

    int run(const std::vector<std::string>& args) {
        return consoleMain(args, machine, output, "quillory");
    }

    Machine machine;
    CapturedOutput output;
};
