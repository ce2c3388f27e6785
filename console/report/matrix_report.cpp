/*
 * Reports latency and read bandwidth for pairs of CPU node and memory node as text, json or csv. A
 * reporter made by makeMatrixReporter() gets the matrix shape first, then a cell for each pair as
 * it is measured, then the whole matrix for the tables. The tables are built by grid(), which
 * looks cells up by node ids and so copes with pairs a stop left out. In the record formats
 * standard output holds only records and the csv header; the shape line and the tables go to
 * standard error.
 */
#include "console/report/matrix_report.h"

#include <algorithm>
#include <cmath>

#include "console/report/cycle_report.h"
#include "console/report/json_record.h"
#include "console/report/svg_chart.h"
#include "engine/result_line.h"

namespace {

Json rounded(double value, int decimals) {
    if (!std::isfinite(value)) return Json(nullptr);
    const double scale = std::pow(10.0, decimals);
    return Json(std::round(value * scale) / scale);
}

std::string padRight(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// "92.1 (91.8-92.5)", with `unit` after the median; "-" when not measured.
std::string latencyIn(const MatrixCell& cell, const std::string& unit) {
    if (!cell.chased) return "-";
    return fixedOrDash(cell.latencyNs.median, 1) + unit + " (" +
           fixedOrDash(cell.latencyNs.low, 1) + "-" + fixedOrDash(cell.latencyNs.high, 1) + ")";
}

// An empty `readGb` means the read was not measured and gives "-". The range here is the minimum
// and maximum of the cycles, where latencyIn() shows the spread's low and high.
std::string readIn(const MatrixCell& cell, const std::string& unit) {
    if (cell.readGb.empty()) return "-";
    const CycleStats stats = statsOf(cell.readGb);
    return fixedOrDash(stats.median, 2) + unit + " (" + fixedOrDash(stats.minimum, 2) + "-" +
           fixedOrDash(stats.maximum, 2) + ")";
}

// These two drop the unit, which the tables name in their titles, and have the plain signature
// grid() takes as a function pointer.
std::string latencyText(const MatrixCell& cell) { return latencyIn(cell, ""); }
std::string readText(const MatrixCell& cell) { return readIn(cell, ""); }

std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string bindingText(const NodeBinding& binding) {
    const std::string node = "node " + std::to_string(binding.node);
    if (binding.bound) return "memory on " + node + " (" + binding.policy + ")";
    return "memory not bound: " + node + " asked (" + binding.policy + "), " + binding.why;
}

// Rows of cells under a header, each column as wide as its widest text.
std::vector<std::string> grid(const NodeMatrix& matrix, std::string (*text)(const MatrixCell&)) {
    // The first row is the header. Each row gets one label and one entry for each of
    // matrix.columns, so all rows are equally long and the widths can be indexed by column.
    std::vector<std::vector<std::string>> rows{{"CPUs \\ memory"}};
    for (int column : matrix.columns) rows[0].push_back("node " + std::to_string(column));
    for (const MemoryNode& node : matrix.rows) {
        rows.push_back(
            {"node " + std::to_string(node.id) + " (CPUs " + cpuListText(node.cpus) + ")"});
        for (int column : matrix.columns) {
            // A pair that was not measured has no cell and shows "-", which keeps the later
            // columns in place.
            const MatrixCell* cell = matrix.cell(node.id, column);
            rows.back().push_back(cell ? text(*cell) : "-");
        }
    }
    std::vector<std::size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line;
        // Three blanks part the columns; the last is left unpadded so that lines are not filled up
        // with blanks. A widest entry of 18 makes a column of 21.
        for (std::size_t c = 0; c < row.size(); ++c)
            line += c + 1 < row.size() ? padRight(row[c], widths[c] + 3) : row[c];
        lines.push_back(line);
    }
    return lines;
}

class TextMatrixReporter : public MatrixReporter {
public:
    using MatrixReporter::MatrixReporter;
    void runStarts(const RunHeader&, const MachineFacts&, const NodeMatrix& shape) override {
        output.out(matrixShapeLine(shape));
    }
    bool pair(const MatrixCell& cell) override { return output.out(matrixPairLine(cell)); }
    void tables(const NodeMatrix& matrix) override {
        for (const std::string& line : matrixTableLines(matrix)) output.out(line);
    }
};

// Records on standard output; what people read beside them on standard error.
class RecordMatrixReporter : public MatrixReporter {
public:
    using MatrixReporter::MatrixReporter;
    void tables(const NodeMatrix& matrix) override {
        for (const std::string& line : matrixTableLines(matrix)) output.err(line);
    }
};

class JsonMatrixReporter : public RecordMatrixReporter {
public:
    using RecordMatrixReporter::RecordMatrixReporter;
    void runStarts(const RunHeader& run, const MachineFacts& facts,
                   const NodeMatrix& shape) override {
        // The run record must be the first line on standard output; the shape, meant for people,
        // goes to the other stream so that it does not mix with the json.
        output.out(jsonRunRecord(run, facts));
        output.err(matrixShapeLine(shape));
    }
    bool pair(const MatrixCell& cell) override { return output.out(jsonMatrixRecord(cell)); }
};

class CsvMatrixReporter : public RecordMatrixReporter {
public:
    using RecordMatrixReporter::RecordMatrixReporter;
    void runStarts(const RunHeader&, const MachineFacts&, const NodeMatrix& shape) override {
        output.out(csvMatrixHeader());
        output.err(matrixShapeLine(shape));
    }
    bool pair(const MatrixCell& cell) override { return output.out(csvMatrixRecord(cell)); }
};

}  // namespace

// Searches `cells` in order, as they may be fewer than rows times columns and cannot be indexed by
// position. The pointer leads into that vector and is good only until it changes; null means the
// pair was not measured.
const MatrixCell* NodeMatrix::cell(int cpuNode, int memoryNode) const {
    for (const MatrixCell& at : cells)
        if (at.cpuNode == cpuNode && at.memoryNode == memoryNode) return &at;
    return nullptr;
}

std::unique_ptr<MatrixReporter> makeMatrixReporter(OutputFormat format, ConsoleOutput& output) {
    switch (format) {
    case OutputFormat::Json: return std::make_unique<JsonMatrixReporter>(output);
    case OutputFormat::Csv: return std::make_unique<CsvMatrixReporter>(output);
    case OutputFormat::Text: break;
    }
    return std::make_unique<TextMatrixReporter>(output);
}

std::string matrixShapeLine(const NodeMatrix& shape) {
    const std::string size =
        std::to_string(shape.rows.size()) + " x " + std::to_string(shape.columns.size());
    // One column gets the short wording, whatever the number of rows. Otherwise 2 rows and 3
    // columns give "3 memory nodes: the matrix is 2 x 3" and what the sides mean.
    if (shape.columns.size() == 1) return "one memory node: the matrix is " + size;
    return std::to_string(shape.columns.size()) + " memory nodes: the matrix is " + size +
           " (rows: the CPUs of a node; columns: memory on a node)";
}

// Sorts a copy, then folds each run of consecutive numbers: 8,0,2,1 is sorted to 0,1,2,8, the
// first run ends at 2 and gives "0-2", and 8 stands alone, so "0-2,8". A repeated number does not
// follow itself and starts a new run: 1,1 stays "1,1".
std::string cpuListText(const std::vector<int>& cpus) {
    std::vector<int> sorted = cpus;
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t end = i;
        while (end + 1 < sorted.size() && sorted[end + 1] == sorted[end] + 1) ++end;
        text += (text.empty() ? "" : ",") + std::to_string(sorted[i]);
        if (end > i) text += "-" + std::to_string(sorted[end]);
        i = end + 1;
    }
    return text.empty() ? "none" : text;
}

std::string matrixPairLine(const MatrixCell& cell) {
    const std::string chase = cell.chaseCpu >= 0 ? " on CPU " + std::to_string(cell.chaseCpu) : "";
    return "CPUs of node " + std::to_string(cell.cpuNode) + ", memory on node " +
           std::to_string(cell.memoryNode) + ": latency " + latencyIn(cell, " ns") + chase +
           ", read " + readIn(cell, " GB / sec.") + " on " +
           counted(static_cast<int>(cell.readCpus.size()), "thread", "threads") + ", kernel " +
           cell.kernel + "; " + bindingText(cell.binding);
}

std::vector<std::string> matrixTableLines(const NodeMatrix& matrix) {
    // One title covers all cells, so the largest sizes and round count are taken and the first
    // kernel named; a cell whose part was not measured may still hold zeros or an empty name.
    std::uint64_t chaseBytes = 0, readBytes = 0;
    int rounds = 0;
    std::string kernel;
    for (const MatrixCell& cell : matrix.cells) {
        chaseBytes = std::max(chaseBytes, cell.chaseBytes);
        readBytes = std::max(readBytes, cell.readBytes);
        rounds = std::max(rounds, cell.rounds);
        if (kernel.empty()) kernel = cell.kernel;
    }
    std::vector<std::string> lines{"", "Latency, ns a load: median (low-high) of " +
                                           counted(rounds, "round", "rounds") +
                                           " of one thread chasing " + binarySize(chaseBytes)};
    for (const std::string& line : grid(matrix, latencyText)) lines.push_back(line);
    lines.push_back("");
    lines.push_back("Read, GB / sec. (1,048,576,000 bytes): median (min-max) of " +
                    counted(matrix.cycles, "cycle", "cycles") + ", " + binarySize(readBytes) +
                    " each thread, kernel " + kernel);
    for (const std::string& line : grid(matrix, readText)) lines.push_back(line);
    std::vector<std::string> unbound;
    for (const MatrixCell& cell : matrix.cells)
        if (!cell.binding.bound)
            unbound.push_back("node " + std::to_string(cell.cpuNode) + " -> node " +
                              std::to_string(cell.memoryNode) + ": " + bindingText(cell.binding));
    // Without cells there is nothing to say of binding, and front() below needs at least one.
    if (matrix.cells.empty()) return lines;
    if (unbound.empty()) {
        // The first cell's policy stands for all of them.
        lines.push_back("Memory bound to each column's node (" +
                        matrix.cells.front().binding.policy + ") for every pair.");
    } else {
        lines.push_back("Note: memory not bound as asked in " + std::to_string(unbound.size()) +
                        " of " + std::to_string(matrix.cells.size()) +
                        " pairs; their columns may not be the node named:");
        for (const std::string& line : unbound) lines.push_back("  " + line);
    }
    return lines;
}

std::string jsonMatrixRecord(const MatrixCell& cell) {
    Json record;
    record["record"] = "matrix";
    record["node_cpu"] = cell.cpuNode;
    record["node_memory"] = cell.memoryNode;
    record["chase_cpu"] = cell.chaseCpu >= 0 ? Json(cell.chaseCpu) : Json(nullptr);
    record["chase_size_bytes"] = cell.chaseBytes;
    // Figures are null without a measurement, while the round count is 0; a reader can thus tell
    // "not measured" from a latency of zero.
    record["latency_ns"] = cell.chased ? rounded(cell.latencyNs.median, 2) : Json(nullptr);
    record["latency_low_ns"] = cell.chased ? rounded(cell.latencyNs.low, 2) : Json(nullptr);
    record["latency_high_ns"] = cell.chased ? rounded(cell.latencyNs.high, 2) : Json(nullptr);
    record["latency_rounds"] = cell.chased ? cell.rounds : 0;
    record["read_cpus"] = cell.readCpus;
    record["read_size_bytes"] = cell.readBytes;
    record["kernel"] = cell.kernel;
    const bool read = !cell.readGb.empty();
    const CycleStats stats = statsOf(cell.readGb);
    record["read_cycles"] = stats.cycles;
    record["read_gb_per_second"] = read ? rounded(stats.median, 3) : Json(nullptr);
    record["read_min_gb_per_second"] = read ? rounded(stats.minimum, 3) : Json(nullptr);
    record["read_max_gb_per_second"] = read ? rounded(stats.maximum, 3) : Json(nullptr);
    // Worked out from the unrounded median, so the bytes are not held to the three decimals of the
    // GB figure.
    record["read_bytes_per_second"] =
        read ? rounded(stats.median * RESULT_LINE_GB, 0) : Json(nullptr);
    Json binding;
    binding["node"] = cell.binding.node;
    binding["policy"] = cell.binding.policy;
    binding["bound"] = cell.binding.bound;
    // The reason exists only in records with "bound" false, so readers must not count on the key.
    if (!cell.binding.bound) binding["why"] = cell.binding.why;
    record["binding"] = binding;
    return jsonLine(record);
}

// Eighteen names in the order csvMatrixRecord() joins its fields. Here the read CPUs are a count,
// where json has the list, and the reason for memory not bound has no column.
std::string csvMatrixHeader() {
    return "record,node_cpu,node_memory,chase_cpu,chase_size_bytes,latency_ns,latency_low_ns,"
           "latency_high_ns,read_threads,read_size_bytes,kernel,read_cycles,read_gb_per_second,"
           "read_min_gb_per_second,read_max_gb_per_second,binding_node,binding_policy,bound";
}

std::string csvMatrixRecord(const MatrixCell& cell) {
    const CycleStats stats = statsOf(cell.readGb);
    const bool read = !cell.readGb.empty();
    // An unmeasured figure becomes an empty field, not the "-" of the tables, and its commas stay
    // so that later columns do not shift.
    auto figure = [](bool known, double value, int decimals) {
        return known ? fixedOrDash(value, decimals) : std::string();
    };
    // Nothing is quoted, so the kernel and policy names must hold no comma.
    return "matrix," + std::to_string(cell.cpuNode) + "," + std::to_string(cell.memoryNode) + "," +
           (cell.chaseCpu >= 0 ? std::to_string(cell.chaseCpu) : "") + "," +
           std::to_string(cell.chaseBytes) + "," + figure(cell.chased, cell.latencyNs.median, 2) +
           "," + figure(cell.chased, cell.latencyNs.low, 2) + "," +
           figure(cell.chased, cell.latencyNs.high, 2) + "," +
           std::to_string(cell.readCpus.size()) + "," + std::to_string(cell.readBytes) + "," +
           cell.kernel + "," + std::to_string(stats.cycles) + "," + figure(read, stats.median, 3) +
           "," + figure(read, stats.minimum, 3) + "," + figure(read, stats.maximum, 3) + "," +
           std::to_string(cell.binding.node) + "," + cell.binding.policy + "," +
           (cell.binding.bound ? "yes" : "no");
}
