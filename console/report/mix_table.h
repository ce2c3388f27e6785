// The tables of a run over several tests on all threads: STREAM's table of
// Copy, Scale, Add and Triad with our figures beside it (--stream), and the
// peak bandwidth of each traffic mix (--mixes); as lines for people, json
// records and csv rows.
#pragma once

#include <string>
#include <vector>

#include "console/run/selection.h"

enum class TableKind { Stream, Mixes };

struct MixRow {
    const char* mix;              // what the row stands for: "3:1", "all reads"; STREAM's name
    Selection selection;          // the test, each thread's buffers, the team and kernel that ran
    std::vector<double> samples;  // each cycle's GB / sec. as the tool counts it
    // --stream: the seconds of each pass over every thread's arrays, the
    // threads meeting at a barrier after every pass.
    std::vector<double> passSeconds;
};

struct MixTable {
    TableKind kind = TableKind::Stream;
    int cycles = 0;  // asked for each row
    std::vector<MixRow> rows;
};

// What the kernel's stores are, as the tables name them: "plain stores",
// "non-temporal stores".
std::string storesOf(const std::string& kernel);

// A cycle's GB / sec. as the tool counts it (bytes written, or read for a
// test that writes nothing) as the traffic read and written together.
double trafficGigabytes(const TestRow& test, double gigabytesPerSecond);

// What one pass over every thread's arrays reads and writes, in bytes.
double bytesPerPass(const Selection& selection);

std::vector<std::string> mixTableLines(const MixTable& table);

// One json record a row: "record":"stream" or "record":"mix".
std::vector<std::string> jsonMixRecords(const MixTable& table);

// The header, then one csv row a row.
std::vector<std::string> csvMixRows(const MixTable& table);
