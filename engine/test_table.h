// The terminal's tests, one row each: what --test takes, what lines and
// charts call it, how many buffers each thread holds, what one pass does on
// a kernel's forms, how its bytes are counted, what its destination must
// hold afterwards and where it is offered. Every list, help line, error
// text and label is read from here. The dialog's four tests are rows too,
// reading their labels from its catalogue, which stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/kernel_family.h"

// Passes over buffers timed in cycles, or a pointer chase timed per load.
enum class Measure { Bandwidth, Latency };

constexpr int MAX_TEST_BUFFERS = 4;

// One pass over the first `bytes` of each buffer (a test on doubles: over
// their whole doubles). buffers[0] is the one a writing test writes, from
// the others; a test that only reads reads buffers[0] on. The fold
// of what was read comes back (0 when nothing is), so no read is left out.
using TestPass = std::uint32_t (*)(const PassKernel& kernel, void* const* buffers,
                                   std::size_t bytes);

// What bytes [offset, offset + count) of buffers[0] hold after a pass,
// worked out from the other buffers in the plainest way, into `out`.
using TestExpect = void (*)(unsigned char* out, const unsigned char* const* buffers,
                            std::size_t offset, std::size_t count);

// Where a test is offered, besides by name.
enum TestOffer : unsigned {
    OFFER_RUN = 1u,    // --test in a run, --all among the dialog's
    OFFER_SWEEP = 2u,  // a series of the sweep
};

struct TestRow {
    const char* name;    // what --test takes and records name
    const char* label;   // what lines, tables and the chart show
    int catalogueIndex;  // the dialog's test it measures, -1 for the terminal's own
    Measure measure;
    int buffers;             // each thread's, 1 to MAX_TEST_BUFFERS
    int reads;               // buffers a pass reads
    int writes;              // buffers a pass writes
    TestPass pass;           // nullptr for latency, which is a chase
    TestExpect expect;       // nullptr when a pass writes nothing
    bool kernelForms;        // whether --kernel chooses how a pass runs
    unsigned offered;        // TestOffer bits
    int element;             // bytes of what a pass works on: 1, or 8 for doubles
    const char* streamName;  // STREAM's name for the same pass; nullptr for none
};

const std::vector<TestRow>& testTable();

// nullptr for a name no row has.
const TestRow* findTest(const std::string& name);

// The row of the dialog's test at `index` of its catalogue.
const TestRow& catalogueTest(int index);

// The bytes of each buffer of `bufferBytes` that a pass goes over: all of
// them, or for a test on doubles its whole doubles; the bytes after them
// are left as they are and not counted.
std::uint64_t passedBytes(const TestRow& test, std::uint64_t bufferBytes);

// What one pass over buffers of `bufferBytes` reads and writes, as STREAM
// counts them.
std::uint64_t bytesRead(const TestRow& test, std::uint64_t bufferBytes);
std::uint64_t bytesWritten(const TestRow& test, std::uint64_t bufferBytes);

// The bytes one pass over buffers of `bufferBytes` counts: those written, or
// for a test that only reads, those read.
std::uint64_t countedBytes(const TestRow& test, std::uint64_t bufferBytes);

// What the kernel's passes for the test run: "32-byte aligned stores".
const char* instructionsOf(const TestRow& test, const PassKernel& kernel);

// The offset of the first byte of buffers[0]'s first `bytes` (of those a
// pass goes over) that is not what the test's pass must leave there;
// nothing for a test that writes nothing.
std::optional<std::uint64_t> firstWrongByte(const TestRow& test,
                                            const unsigned char* const* buffers, std::size_t bytes);

// "fill, zero, copy, memcopy, read..." and "or latency": the names offered in `where`.
std::string testNames(unsigned where, const std::string& lastJoin = " or ");
