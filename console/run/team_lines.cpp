/*
 * Words the refusals for a team whose buffers do not fit, and the list of kernels this machine
 * offers. Both refusals end in whatFits, so they propose alternatives in the same form whether
 * address space or memory is short. Everything is returned as text and nothing is printed here.
 */
#include "console/run/team_lines.h"

#include <algorithm>

#include "console/report/svg_chart.h"
#include "engine/buffer_size.h"
#include "engine/team_placement.h"

namespace {

std::string threadsText(int count) {
    return std::to_string(count) + (count == 1 ? " thread" : " threads");
}

// Pads but never cuts: a longer name keeps all its letters and only shifts the detail after it.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

}  // namespace

std::string buffersText(int buffers, std::uint64_t bytes) {
    // The words cover 1 to 3, and the range test below guards the index; any other count is
    // written in digits, so 4 gives "4 buffers".
    static const char* const COUNTS[] = {"one buffer", "two buffers", "three buffers"};
    const std::string count =
        buffers >= 1 && buffers <= 3 ? COUNTS[buffers - 1] : std::to_string(buffers) + " buffers";
    return count + " of " + sizeText(bytes);
}

// "; what fits: --size 600M with 15 threads, or --threads 4 with 1000M".
std::string whatFits(int threads, std::uint64_t bytes, const AddressFit& fit) {
    std::vector<std::string> fits;
    // A largest size under 4096 bytes is not worth proposing, and neither are 0 threads below.
    // Each proposal changes one figure and keeps the other as asked.
    if (fit.largestBytes >= 4096)
        fits.push_back("--size " + sizeText(fit.largestBytes) + " with " + threadsText(threads));
    if (fit.mostThreads >= 1)
        fits.push_back("--threads " + std::to_string(fit.mostThreads) + " with " + sizeText(bytes));
    if (fits.empty()) return "; nothing of this kind fits";
    std::string line = "; what fits: " + fits.front();
    if (fits.size() > 1) line += ", or " + fits.back();
    return line;
}

std::string addressSpaceLine(int threads, int buffers, std::uint64_t bytes, const AddressFit& fit) {
    return threadsText(threads) + " with " + buffersText(buffers, bytes) +
           " each do not fit in this process's address space" + whatFits(threads, bytes, fit);
}

std::string memoryLine(int threads, int buffers, std::uint64_t bytes, const MemoryRoom& room,
                       const AddressFit& fit) {
    // Names the limit that was found to bind, with its full room; the sentence below also gives
    // the smaller part of it that a run may use.
    const std::string limit = room.bound == MemoryBound::Cgroup
                                  ? "the cgroup allows " + binarySize(room.bytes) + " more"
                                  : "the system has " + binarySize(room.bytes) + " available";
    return threadsText(threads) + " with " + buffersText(buffers, bytes) + " each " +
           (threads == 1 ? "needs" : "need") + " more than the " +
           binarySize(usableMemory(room.bytes)) + " this run may take: " + limit + ", and " +
           std::to_string(USABLE_MEMORY_PERCENT) + " % of it is used as the limit" +
           whatFits(threads, bytes, fit);
}

std::vector<std::string> kernelListLines(CpuFeatures features) {
    std::vector<std::string> lines{"Kernels (--kernel) on this machine:"};
    std::vector<std::string> missing;
    const std::vector<const PassKernel*> offered = offeredKernels(features);
    for (const PassKernel* kernel : offered) {
        const std::string line = "  " + padded(kernel->name, 17) + kernel->detail;
        lines.push_back(std::string(kernel->name) == "words" ? line + "  (default)" : line);
    }
    for (const PassKernel& kernel : allKernels()) {
        // Names are compared as strings, since comparing the char pointers would not compare their
        // text.
        const bool has = std::any_of(offered.begin(), offered.end(), [&](const PassKernel* k) {
            return std::string(k->name) == kernel.name;
        });
        // A name can occur more than once among all kernels. It is listed as missing once, and
        // only if no offered kernel bears it.
        if (!has && std::find(missing.begin(), missing.end(), kernel.name) == missing.end())
            missing.push_back(kernel.name);
    }
    lines.push_back("  " + padded("auto", 17) +
                    "the fastest of these at the size, by a short trial");
    if (!missing.empty()) {
        std::string line = "  Not on this machine:";
        for (const std::string& name : missing) line += " " + name;
        lines.push_back(line);
    }
    return lines;
}
