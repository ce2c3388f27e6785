/*
 * Each test pairs two independent routes to the same bytes: a pass that runs one of a kernel's
 * forms over the buffers, and an expectation that works the destination out plainly from the
 * source buffers. The rows live in one table built once and never changed, and the lookups hand
 * out pointers and references into it. Byte counts go through passedBytes, so the figures and
 * firstWrongByte's check cover the same whole elements. A check belongs after a pass and before
 * the sources change, since it computes from them as they then stand.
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

// Two rows, copy and memcopy, share this pass and its expectation, so a change here alters both.
std::uint32_t copyPass(const PassKernel& kernel, void* const* buffers, std::size_t bytes) {
    kernel.copy(buffers[0], buffers[1], bytes);
    return 0;
}

std::uint32_t readPass(const PassKernel& kernel, void* const* buffers, std::size_t bytes) {
    return kernel.read(buffers[0], bytes);
}

// The tests on doubles: buffers[0] from the others, as STREAM's kernels.
std::uint32_t scalePass(const PassKernel& kernel, void* const* buffers, std::size_t bytes) {
    // The sources are handed over from buffers[1] on, and the length as a count of doubles: 20
    // bytes give 2, and the last 4 bytes are not passed over. The kernel must have its doubles
    // forms, as the pointer is followed unchecked.
    kernel.doubles->scale(buffers[0], buffers + 1, bytes / sizeof(double));
    return 0;
}

std::uint32_t addPass(const PassKernel& kernel, void* const* buffers, std::size_t bytes) {
    kernel.doubles->add(buffers[0], buffers + 1, bytes / sizeof(double));
    return 0;
}

std::uint32_t triadPass(const PassKernel& kernel, void* const* buffers, std::size_t bytes) {
    kernel.doubles->triad(buffers[0], buffers + 1, bytes / sizeof(double));
    return 0;
}

std::uint32_t sum3Pass(const PassKernel& kernel, void* const* buffers, std::size_t bytes) {
    kernel.doubles->sum3(buffers[0], buffers + 1, bytes / sizeof(double));
    return 0;
}

// The offset goes unused because every byte of the destination is the same.
void fillExpect(unsigned char* out, const unsigned char* const*, std::size_t, std::size_t count) {
    std::memset(out, FILL_BYTE, count);
}

void zeroExpect(unsigned char* out, const unsigned char* const*, std::size_t, std::size_t count) {
    std::memset(out, 0, count);
}

void copyExpect(unsigned char* out, const unsigned char* const* buffers, std::size_t offset,
                std::size_t count) {
    // The offset moves only the source; out holds just the piece asked for, from its own start.
    std::memcpy(out, buffers[1] + offset, count);
}

double doubleAt(const unsigned char* const* buffers, int b, std::size_t at) {
    double value;
    // Copied out rather than read through a cast pointer, which would break the aliasing rules.
    // The position is in bytes, not in doubles.
    std::memcpy(&value, buffers[b] + at, sizeof value);
    return value;
}

// The destination's doubles at [offset, offset + count), a whole number of
// them, worked out one at a time.
template <typename Op>
void expectDoubles(unsigned char* out, const unsigned char* const* buffers, std::size_t offset,
                   std::size_t count, Op op) {
    for (std::size_t at = 0; at + sizeof(double) <= count; at += sizeof(double)) {
        const double value = op(buffers, offset + at);
        std::memcpy(out + at, &value, sizeof value);
    }
}

void scaleExpect(unsigned char* out, const unsigned char* const* buffers, std::size_t offset,
                 std::size_t count) {
    expectDoubles(out, buffers, offset, count, [](const unsigned char* const* b, std::size_t at) {
        return STREAM_SCALAR * doubleAt(b, 1, at);
    });
}

void addExpect(unsigned char* out, const unsigned char* const* buffers, std::size_t offset,
               std::size_t count) {
    expectDoubles(out, buffers, offset, count, [](const unsigned char* const* b, std::size_t at) {
        return doubleAt(b, 1, at) + doubleAt(b, 2, at);
    });
}

void triadExpect(unsigned char* out, const unsigned char* const* buffers, std::size_t offset,
                 std::size_t count) {
    expectDoubles(out, buffers, offset, count, [](const unsigned char* const* b, std::size_t at) {
        // The check compares bits, so rounding counts: a kernel that fused this multiply and add
        // into one rounding could differ in the last bit.
        return doubleAt(b, 1, at) + STREAM_SCALAR * doubleAt(b, 2, at);
    });
}

void sum3Expect(unsigned char* out, const unsigned char* const* buffers, std::size_t offset,
                std::size_t count) {
    expectDoubles(out, buffers, offset, count, [](const unsigned char* const* b, std::size_t at) {
        // Added from left to right; another order of the three may round differently.
        return doubleAt(b, 1, at) + doubleAt(b, 2, at) + doubleAt(b, 3, at);
    });
}

constexpr unsigned EVERYWHERE = OFFER_RUN | OFFER_SWEEP;

// Built on first use, so that other files' static set-up may read it too.
std::vector<TestRow> buildTable() {
    // The values are positional, in the order of TestRow's fields. Row order matters too:
    // testNames lists the rows in it, and catalogueTest falls back to the first.
    return {
        {"fill", TEST_KINDS[0].text, 0, Measure::Bandwidth, 1, 0, 1, fillPass, fillExpect, true,
         EVERYWHERE, 1, nullptr},
        {"zero", TEST_KINDS[1].text, 1, Measure::Bandwidth, 1, 0, 1, zeroPass, zeroExpect, true,
         EVERYWHERE, 1, nullptr},
        {"copy", TEST_KINDS[2].text, 2, Measure::Bandwidth, 2, 1, 1, copyPass, copyExpect, true,
         EVERYWHERE, 1, "Copy"},
        {"memcopy", TEST_KINDS[3].text, 3, Measure::Bandwidth, 2, 1, 1, copyPass, copyExpect, true,
         EVERYWHERE, 1, nullptr},
        {"read", "Read Memory", -1, Measure::Bandwidth, 1, 1, 0, readPass, nullptr, true,
         EVERYWHERE, 1, nullptr},
        // STREAM's kernels on 64-bit doubles, and three streams read to one written.
        {"scale", "Scale Memory", -1, Measure::Bandwidth, 2, 1, 1, scalePass, scaleExpect, true,
         EVERYWHERE, 8, "Scale"},
        {"add", "Add Memory", -1, Measure::Bandwidth, 3, 2, 1, addPass, addExpect, true, EVERYWHERE,
         8, "Add"},
        {"triad", "Triad Memory", -1, Measure::Bandwidth, 3, 2, 1, triadPass, triadExpect, true,
         EVERYWHERE, 8, "Triad"},
        {"3:1", "3 Reads 1 Write", -1, Measure::Bandwidth, 4, 3, 1, sum3Pass, sum3Expect, true,
         EVERYWHERE, 8, nullptr},
        {"latency", "Latency", -1, Measure::Latency, 1, 1, 0, nullptr, nullptr, false, EVERYWHERE,
         1, nullptr},
    };
}

}  // namespace

const std::vector<TestRow>& testTable() {
    static const std::vector<TestRow> table = buildTable();
    return table;
}

const TestRow* findTest(const std::string& name) {
    // Taken by reference, so that the address returned is the table's own row and not that of a
    // loop copy.
    for (const TestRow& row : testTable())
        if (name == row.name) return &row;
    return nullptr;
}

const TestRow& catalogueTest(int index) {
    // Out of range falls back to the first row, as the catalogue does.
    if (index < 0 || index >= TEST_COUNT) index = 0;
    // With the index already brought into range, the rows marked -1 cannot match; an unchecked -1
    // would have found the read test.
    for (const TestRow& test : testTable())
        if (test.catalogueIndex == index) return test;
    return testTable().front();
}

std::uint64_t passedBytes(const TestRow& test, std::uint64_t bufferBytes) {
    // An element of zero or less counts as 1, which keeps the division below defined.
    const auto element = static_cast<std::uint64_t>(test.element > 0 ? test.element : 1);
    // Rounds down to whole elements: 100 bytes of doubles give 12 * 8 = 96.
    return bufferBytes / element * element;
}

std::uint64_t bytesRead(const TestRow& test, std::uint64_t bufferBytes) {
    return static_cast<std::uint64_t>(test.reads) * passedBytes(test, bufferBytes);
}

std::uint64_t bytesWritten(const TestRow& test, std::uint64_t bufferBytes) {
    return static_cast<std::uint64_t>(test.writes) * passedBytes(test, bufferBytes);
}

std::uint64_t countedBytes(const TestRow& test, std::uint64_t bufferBytes) {
    // Reads are left out as soon as a test writes: a triad over 4096-byte buffers reads 8192 bytes
    // but counts 4096.
    return test.writes > 0 ? bytesWritten(test, bufferBytes) : bytesRead(test, bufferBytes);
}

const char* instructionsOf(const TestRow& test, const PassKernel& kernel) {
    // Asked first, because the doubles tests write as well and would otherwise get the byte forms'
    // text.
    if (test.element > 1) return kernel.doubles->detail;
    return test.writes == 0 ? kernel.readDetail : kernel.detail;
}

std::optional<std::uint64_t> firstWrongByte(const TestRow& test,
                                            const unsigned char* const* buffers,
                                            std::size_t bytes) {
    if (!test.expect) return std::nullopt;
    // The tail after the last whole element is not the pass's work, so it must not be compared.
    bytes = static_cast<std::size_t>(passedBytes(test, bytes));
    // A multiple of 8, so no double straddles two chunks.
    constexpr std::size_t CHUNK = 4096;
    unsigned char expected[CHUNK];
    for (std::size_t at = 0; at < bytes; at += CHUNK) {
        const std::size_t count = bytes - at < CHUNK ? bytes - at : CHUNK;
        test.expect(expected, buffers, at, count);
        // Whole chunks are compared first, and only one that differs is searched byte by byte.
        // Chunks go in ascending order, so the first hit is the lowest offset: byte 5 of the
        // second chunk comes back as 4101.
        if (std::memcmp(expected, buffers[0] + at, count) == 0) continue;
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
        // The names are gathered beforehand so that the last is known here: three come out as "a,
        // b or c" with the default join, two as "a or b", and one with no join.
        if (i > 0) text += i + 1 == names.size() ? lastJoin : ", ";
        text += names[i];
    }
    return text;
}
