/*
 * Keeps the tests as rows of one table, each pairing a pass, which works the buffers through a
 * kernel, with a function that produces the bytes the pass should leave in the first buffer.
 * Callers look a row up by name or catalogue index and run its pass; firstWrongByte can then
 * compare the result, and countedBytes says how much the pass moved. A row may lack either
 * function, so both pointers need a check before use.
 */
#include "engine/test_table.h"

#include <cstring>

#include "engine/catalogue.h"

namespace {

std::uint32_t fillPass(const PassKernel& kernel, void* const* buffers, std::size_t bytes) {
    kernel.fill(buffers[0], FILL_BYTE, bytes);
    return 0;
}

std::uint32_t zeroPass(const PassKernel& kernel, void* const* buffers, std::size_t bytes) {
    kernel.fill(buffers[0], 0, bytes);
    return 0;
}

std::uint32_t copyPass(const PassKernel& kernel, void* const* buffers, std::size_t bytes) {
    // The first buffer is the destination and the second the source; copyExpect relies on the same
    // order.
    kernel.copy(buffers[0], buffers[1], bytes);
    return 0;
}

std::uint32_t readPass(const PassKernel& kernel, void* const* buffers, std::size_t bytes) {
    // The kernel's result is handed on so that the caller can use it and the reads are not
    // optimised away.
    return kernel.read(buffers[0], bytes);
}

void fillExpect(unsigned char* out, const unsigned char* const*, std::size_t, std::size_t count) {
    std::memset(out, FILL_BYTE, count);
}

void zeroExpect(unsigned char* out, const unsigned char* const*, std::size_t, std::size_t count) {
    std::memset(out, 0, count);
}

void copyExpect(unsigned char* out, const unsigned char* const* buffers, std::size_t offset,
                std::size_t count) {
    // The expected bytes come from the source itself, so it must still hold what was copied when
    // the check runs.
    std::memcpy(out, buffers[1] + offset, count);
}

constexpr unsigned EVERYWHERE = OFFER_RUN | OFFER_SWEEP;

// Built on first use, so that other files' static set-up may read it too.
std::vector<TestRow> buildTable() {
    // An index of -1 keeps a row out of catalogueTest's reach, since that only looks for 0 and up.
    // The latency row has no pass, and Team::runCycle refuses such a row.
    return {
        {"fill", TEST_KINDS[0].text, 0, Measure::Bandwidth, 1, 0, 1, fillPass, fillExpect, true,
         EVERYWHERE},
        {"zero", TEST_KINDS[1].text, 1, Measure::Bandwidth, 1, 0, 1, zeroPass, zeroExpect, true,
         EVERYWHERE},
        {"copy", TEST_KINDS[2].text, 2, Measure::Bandwidth, 2, 1, 1, copyPass, copyExpect, true,
         EVERYWHERE},
        {"memcopy", TEST_KINDS[3].text, 3, Measure::Bandwidth, 2, 1, 1, copyPass, copyExpect, true,
         EVERYWHERE},
        {"read", "Read Memory", -1, Measure::Bandwidth, 1, 1, 0, readPass, nullptr, true,
         EVERYWHERE},
        {"latency", "Latency", -1, Measure::Latency, 1, 1, 0, nullptr, nullptr, false, EVERYWHERE},
    };
}

}  // namespace

const std::vector<TestRow>& testTable() {
    // Never changed after it is built, so row addresses stay valid and Team can tell tests apart
    // by pointer.
    static const std::vector<TestRow> table = buildTable();
    return table;
}

const TestRow* findTest(const std::string& name) {
    for (const TestRow& row : testTable())
        if (name == row.name) return &row;
    return nullptr;
}

const TestRow& catalogueTest(int index) {
    // Out of range falls back to the first row, as the catalogue does.
    if (index < 0 || index >= TEST_COUNT) index = 0;
    for (const TestRow& test : testTable())
        if (test.catalogueIndex == index) return test;
    return testTable().front();
}

std::uint64_t countedBytes(const TestRow& test, std::uint64_t bufferBytes) {
    // Writes take precedence and reads count only when nothing is written: a copy over 1000-byte
    // buffers counts 1000, not 2000.
    const int counted = test.writes > 0 ? test.writes : test.reads;
    return static_cast<std::uint64_t>(counted) * bufferBytes;
}

std::optional<std::uint64_t> firstWrongByte(const TestRow& test,
                                            const unsigned char* const* buffers,
                                            std::size_t bytes) {
    // No value therefore means either that all bytes match or that the test has nothing to
    // compare.
    if (!test.expect) return std::nullopt;
    constexpr std::size_t CHUNK = 4096;
    unsigned char expected[CHUNK];
    for (std::size_t at = 0; at < bytes; at += CHUNK) {
        // The last chunk may be short: 10000 bytes are checked as 4096, 4096 and 1808.
        const std::size_t count = bytes - at < CHUNK ? bytes - at : CHUNK;
        test.expect(expected, buffers, at, count);
        if (std::memcmp(expected, buffers[0] + at, count) == 0) continue;
        // memcmp only tells that the chunk differs; this finds the first differing byte and
        // returns its offset from the buffer's start.
        for (std::size_t i = 0; i < count; ++i)
            if (expected[i] != buffers[0][at + i]) return at + i;
    }
    return std::nullopt;
}

std::string testNames(unsigned where, const std::string& lastJoin) {
    std::vector<const char*> names;
    for (const TestRow& row : testTable())
        if (row.offered & where) names.push_back(row.name);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // `lastJoin` stands only before the last name: with " or ", three names read "fill, zero
        // or copy", and a single name gets no separator.
        if (i > 0) text += i + 1 == names.size() ? lastJoin : ", ";
        text += names[i];
    }
    return text;
}
