// Terminal entry point: measures the default test and size, one line a cycle.
#include <cstdio>

#include "catalogue.h"
#include "measurement_worker.h"

namespace {

class PrintingPanel : public BenchPanel {
public:
    int sizeIndex() override { return DEFAULT_SIZE_INDEX; }
    int testIndex() override { return DEFAULT_TEST_INDEX; }
    std::string testText() override { return TEST_KINDS[DEFAULT_TEST_INDEX].text; }
    void setTestLabel(const std::string& text) override { label_ = text; }
    void setResultText(const std::string& text) override {
        std::printf("%s%s\n", label_.c_str(), text.c_str());
        std::fflush(stdout);
    }
    bool pauseChecked() override { return false; }

private:
    std::string label_ = testLabelFor(TEST_KINDS[DEFAULT_TEST_INDEX].text);
};

}  // namespace

int main() {
    PrintingPanel panel;
    SystemEnvironment env;
    runFlag = 1;
    runMeasurementLoop(panel, env, runFlag);
    return 0;
}
