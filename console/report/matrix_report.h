// What --matrix reports, in the plan's one format: for people a line a
// pair as it is measured, then a table of latency and one of read
// bandwidth (rows: the CPUs of a node; columns: memory on a node); for
// programs json records ("record":"matrix", one a pair, after the run
// record) or csv rows, with the tables on standard error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/cli/run_plan.h"
#include "console/report/records.h"
#include "console/sys/console_output.h"
#include "console/sys/machine_facts.h"
#include "engine/platform/memory_nodes.h"
#include "engine/statistics.h"

// One pair: the CPUs of one node reaching the memory of another (or its own).
struct MatrixCell {
    int cpuNode = 0;
    int memoryNode = 0;
    int chaseCpu = -1;
    std::uint64_t chaseBytes = 0;
    bool chased = false;  // the latency was measured
    Spread latencyNs;
    int rounds = 0;
    std::vector<int> readCpus;    // one a read thread
    std::uint64_t readBytes = 0;  // of each read thread's buffer
    std::string kernel;           // of the read passes
    std::vector<double> readGb;   // each cycle's GB / sec., all threads together
    NodeBinding binding;          // of all the pair's blocks
};

struct NodeMatrix {
    std::vector<MemoryNode> rows;   // the nodes with CPUs this process may run on
    std::vector<int> columns;       // every node, for its memory
    int cycles = 0;                 // asked for each pair
    std::vector<MatrixCell> cells;  // as measured, row by row; a stop leaves some out

    const MatrixCell* cell(int cpuNode, int memoryNode) const;
};

class MatrixReporter {
public:
    explicit MatrixReporter(ConsoleOutput& sink) : output(sink) {}
    virtual ~MatrixReporter() = default;

    virtual void runStarts(const RunHeader& run, const MachineFacts& facts,
                           const NodeMatrix& shape) = 0;
    // False when the line could not be written.
    virtual bool pair(const MatrixCell& cell) = 0;
    // The tables, once the pairs are done or a stop came.
    virtual void tables(const NodeMatrix& matrix) = 0;

protected:
    ConsoleOutput& output;
};

std::unique_ptr<MatrixReporter> makeMatrixReporter(OutputFormat format, ConsoleOutput& output);

// "one memory node: the matrix is 1 x 1", or the shape of a larger one.
std::string matrixShapeLine(const NodeMatrix& shape);
// "0-7,16-23"
std::string cpuListText(const std::vector<int>& cpus);
// "CPUs of node 0, memory on node 1: latency 92.1 ns (91.8-92.5), read ..."
std::string matrixPairLine(const MatrixCell& cell);
std::vector<std::string> matrixTableLines(const NodeMatrix& matrix);

std::string jsonMatrixRecord(const MatrixCell& cell);
std::string csvMatrixHeader();
std::string csvMatrixRecord(const MatrixCell& cell);
