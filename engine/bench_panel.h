// What the measurement worker reads from and writes to its front end. The
// dialog answers each call synchronously on its own thread; the terminal tool
// and test fakes answer directly.
#pragma once

#include <string>

#include "engine/cycle_tally.h"

class BenchPanel {
public:
    virtual ~BenchPanel() = default;

    virtual int sizeIndex() = 0;  // -1 when nothing is selected
    virtual int testIndex() = 0;  // -1 when nothing is selected
    virtual std::string testText() = 0;
    virtual void setTestLabel(const std::string& text) = 0;
    virtual void setResultText(const std::string& text) = 0;
    virtual bool pauseChecked() = 0;

    // For front ends that want the figures as well as the text: called just
    // before the result line of a cycle is written, and when the buffers of a
    // selection cannot be obtained.
    virtual void cycleMeasured(const CycleTally& /*tally*/, int /*cycleCount*/) {}
    virtual void buffersUnavailable(int /*sizeIndex*/) {}
};
