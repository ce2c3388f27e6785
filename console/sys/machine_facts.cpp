/*
 * Gathers what can be learned of the machine into one MachineFacts and words parts of it for the
 * output. machineFacts takes the processor's name from the CPUID instruction, the other values
 * from the standard library and the system queries. cacheNote reads only the facts passed to it,
 * never the machine, so made-up facts give a predictable note. An unknown value becomes an empty
 * text or 0, and cacheNote then stays silent rather than guess.
 */
#include "console/sys/machine_facts.h"

#include <charconv>
#include <thread>

#include "engine/catalogue.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

std::string processorName() {
#if defined(__i386__) || defined(__x86_64__)
    // The brand text of leaves 0x80000002-4: the same on every system.
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000004u) return "";
    // Three leaves of four 4-byte registers each: 48 bytes of text, stored in the order the
    // registers are listed.
    unsigned words[12] = {};
    for (unsigned i = 0; i < 3; ++i)
        __get_cpuid(0x80000002u + i, &words[4 * i], &words[4 * i + 1], &words[4 * i + 2],
                    &words[4 * i + 3]);
    std::string name(reinterpret_cast<const char*>(words), sizeof words);
    // Cut at the first NUL, because the text may fill all 48 bytes without one.
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    const auto first = name.find_first_not_of(' ');
    // All blanks count as unknown; past this check the search for the last non-blank cannot fail.
    if (first == std::string::npos) return "";
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
#else
    return "";
#endif
}

}  // namespace

// Leaves `cachesGiven` false, since the sizes filled in here are the system's own.
MachineFacts machineFacts() {
    MachineFacts facts;
    facts.processor = processorName();
    facts.logicalCpus = std::thread::hardware_concurrency();
    facts.caches = systemCaches();
    facts.virtualMachine = thisVirtualMachine();
    facts.system = systemName();
    facts.startUtc = utcTimestamp(std::time(nullptr));
    return facts;
}

std::string utcTimestamp(std::time_t when) {
    // Read at once: gmtime's result is shared, and the run has one thread here.
    const std::tm* utc = std::gmtime(&when);
    if (!utc) return "";
    char text[32];
    // The text takes 20 characters; strftime returns 0 if it did not fit, which would give an
    // empty string.
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
    return std::string(text, n);
}

// Whole KiB below 1 MiB, rounded down; above it one decimal unless the size is a whole number of
// MiB: 1572864 bytes give "1.5 MiB".
std::string cacheSizeText(std::uint64_t bytes) {
    constexpr std::uint64_t MIB = 1u << 20;
    if (bytes < MIB) return std::to_string(bytes / 1024) + " KiB";
    if (bytes % MIB == 0) return std::to_string(bytes / MIB) + " MiB";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / MIB,
                                   std::chars_format::fixed, 1)
                         .ptr;
    return std::string(text, end) + " MiB";
}

std::string cacheNote(int threads, int buffers, std::uint64_t bufferBytes,
                      const std::string& sizeLabel, const MachineFacts& facts) {
    const CacheLevel last = lastLevelCache(facts.caches);
    if (last.bytes == 0 || threads < 1 || buffers < 1) return "";
    // Widened before multiplying, so that large buffers do not overflow an int; the check above
    // keeps negative counts out of the casts.
    const std::uint64_t all =
        static_cast<std::uint64_t>(buffers) * static_cast<std::uint64_t>(threads) * bufferBytes;
    const bool guest = facts.virtualMachine.detected && !facts.cachesGiven;
    const bool fits = all <= last.bytes;
    // With 4 threads, 2 buffers of 8 MiB each and a 32 MiB cache, all 64 MiB do not fit, but one
    // thread's 16 MiB do.
    const bool hostsMay =
        guest && threads > 1 && all / static_cast<std::uint64_t>(threads) <= last.bytes;
    if (!fits && !hostsMay) return "";

    const std::string count = std::to_string(buffers);
    std::string which = "the buffers of the " + std::to_string(threads) + " threads (" +
                        std::to_string(threads) + " x " + count + " x " + sizeLabel + ")";
    if (threads == 1)
        which = buffers == 1   ? "the buffer (" + sizeLabel + ")"
                : buffers == 2 ? "both buffers (2 x " + sizeLabel + ")"
                               : "the " + count + " buffers (" + count + " x " + sizeLabel + ")";
    const std::string cache = "the " + cacheSizeText(last.bytes) + " level " +
                              std::to_string(last.level) + " cache " +
                              (facts.cachesGiven ? "given by --caches" : "the system reports");
    // Only a guest's team gets here: the early return has dropped every other selection that does
    // not fit.
    if (!fits)
        return "Note: " + which + " are more than " + cache +
               ", but in a virtual machine the threads may run on more than one of the host's "
               "caches: the figures may measure the cache, not main memory.";
    const std::string verb = threads == 1 && buffers == 1 ? " fits" : " fit";
    return "Note: " + which + verb + " in " + cache +
           (guest ? " (in a virtual machine it may not be the host's)" : "") +
           ": the figures measure the cache, not main memory.";
}
