// One measured selection as its lines, records and summary name it: a test
// of the catalogue or the terminal's read test, at a catalogue size or any
// whole number of pages, and the team that measured it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/pages.h"
#include "engine/test_table.h"

struct Selection {
    const TestRow* test = &catalogueTest(0);
    int sizeIndex = 0;        // the catalogue's size, or -1 for any other
    std::uint64_t bytes = 0;  // of each buffer
    int threads = 1;
    int buffers = 2;             // each thread's; the dialog's worker always holds two
    std::string kernel;          // the kernel's name: "words" for the dialog's
    std::string instructions;    // what its passes run: "rep stosl", "32-byte aligned stores"
    bool chosenByTrial = false;  // "auto" chose the kernel
    bool dialogs = true;         // the dialog's own measurement: no suffix on its lines
    PagesObtained pages{};       // what its buffers lie on; unknown for the dialog's

    std::string testText() const;   // "Fill Memory", "Read Memory"
    std::string sizeLabel() const;  // "100 Mega Byte", "64 KiB"
    std::string sizeField() const;  // json's megabytes: "100", "0.0625"
    // Every buffer of every thread.
    std::uint64_t totalBytes() const {
        return bytes * static_cast<std::uint64_t>(threads) * static_cast<std::uint64_t>(buffers);
    }
};

// A selection of the dialog's catalogue, as its worker measures it.
Selection catalogueSelection(int testIndex, int sizeIndex);

// What follows a result line when the measurement is not the dialog's:
// "  [16 threads, avx512 streaming, huge pages]"; empty for the dialog's.
std::string differenceSuffix(const Selection& selection);

// What is said when a destination does not hold what its kernel must have
// written: the dialog's selection names its test and size, a team's also
// its kernel and that the byte is one thread's.
std::string checkFailureLine(const Selection& selection, std::uint64_t offset);

// Each thread's bytes per second beside the whole.
struct TeamFigures {
    std::vector<double> threadBytesPerSecond;
};
