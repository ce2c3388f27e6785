// The test table's rows hold together: the dialog's tests are rows that
// read the catalogue, and every row is complete for what it measures.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/catalogue.h"
#include "engine/kernel_family.h"
#include "engine/test_table.h"

namespace {

TEST(TestTable, EveryTestOfTheDialogIsTheRowOfItsCatalogueEntry) {
    for (int i = 0; i < TEST_COUNT; ++i) {
        const TestRow& row = catalogueTest(i);
        EXPECT_EQ(row.catalogueIndex, i);
        EXPECT_STREQ(row.name, TEST_KINDS[i].name);
        EXPECT_STREQ(row.label, TEST_KINDS[i].text);
        EXPECT_EQ(findTest(row.name), &row);
    }
    // As the catalogue does, an index out of range is its first row.
    EXPECT_EQ(&catalogueTest(-1), &catalogueTest(0));
    EXPECT_EQ(&catalogueTest(TEST_COUNT), &catalogueTest(0));
}

TEST(TestTable, EveryRowIsCompleteForWhatItMeasures) {
    std::set<std::string> names, labels;
    for (const TestRow& row : testTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second) << "a name is one row's";
        EXPECT_TRUE(labels.insert(row.label).second) << "a label is one row's";
        EXPECT_GE(row.buffers, 1);
        EXPECT_LE(row.buffers, MAX_TEST_BUFFERS);
        EXPECT_NE(row.offered, 0u);
        if (row.measure == Measure::Latency) {
            EXPECT_EQ(row.pass, nullptr);
            continue;
        }
        ASSERT_NE(row.pass, nullptr);
        EXPECT_GE(row.reads + row.writes, 1);
        EXPECT_LE(row.reads + row.writes, row.buffers + 1) << "a buffer is read or written";
        // A pass that writes says what it leaves; one that only reads has nothing to check.
        EXPECT_EQ(row.writes > 0, row.expect != nullptr);
    }
}

TEST(TestTable, EachMixReadsAndWritesItsStreamsAndCountsWhatTheDialogCounts) {
    // Counted: the bytes written, as the dialog counts fill and copy; those
    // read for a test that only reads. A test on doubles goes over whole
    // doubles only, and counts no more.
    const struct {
        const char* test;
        std::uint64_t buffer, read, written, counted;
    } cases[] = {
        {"fill", 4096, 0, 4096, 4096},
        {"copy", 4096, 4096, 4096, 4096},
        {"copy", 4101, 4101, 4101, 4101},
        {"read", 4096, 4096, 0, 4096},
        {"scale", 4096, 4096, 4096, 4096},
        {"add", 4096, 8192, 4096, 4096},
        {"triad", 4100, 8192, 4096, 4096},
        {"3:1", 4103, 3 * 4096, 4096, 4096},
        {"triad", 7, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TestRow& row = *findTest(c.test);
        SCOPED_TRACE(std::string(c.test) + " " + std::to_string(c.buffer));
        EXPECT_EQ(bytesRead(row, c.buffer), c.read);
        EXPECT_EQ(bytesWritten(row, c.buffer), c.written);
        EXPECT_EQ(countedBytes(row, c.buffer), c.counted);
    }
}

TEST(TestTable, StreamsKernelsAreNamedAsStreamNamesThem) {
    const struct {
        const char* test;
        const char* stream;
    } cases[] = {{"copy", "Copy"},     {"scale", "Scale"}, {"add", "Add"},   {"triad", "Triad"},
                 {"memcopy", nullptr}, {"3:1", nullptr},   {"fill", nullptr}};
    for (const auto& c : cases) EXPECT_STREQ(findTest(c.test)->streamName, c.stream) << c.test;
}

// The record's instructions say what the pass does: a test that only reads
// is not described by its kernel's stores.
TEST(TestTable, InstructionsNameLoadsForReadingAndStoresForWriting) {
    for (const PassKernel& kernel : allKernels()) {
        SCOPED_TRACE(std::string(kernel.name) + ": " + kernel.detail);
        const std::string read = instructionsOf(*findTest("read"), kernel);
        EXPECT_NE(read.find("loads"), std::string::npos) << read;
        EXPECT_EQ(instructionsOf(*findTest("fill"), kernel), std::string(kernel.detail));
        EXPECT_EQ(instructionsOf(*findTest("triad"), kernel),
                  std::string(kernel.doubles->detail));
    }
}

TEST(TestTable, AWrongByteIsFoundWhereItIs) {
    const TestRow& copy = *findTest("copy");
    unsigned char dest[9000], src[9000];
    for (std::size_t i = 0; i < sizeof src; ++i) dest[i] = src[i] = static_cast<unsigned char>(i);
    const unsigned char* buffers[] = {dest, src, nullptr};
    EXPECT_EQ(firstWrongByte(copy, buffers, sizeof dest), std::nullopt);
    dest[8193] ^= 1;
    EXPECT_EQ(firstWrongByte(copy, buffers, sizeof dest), std::optional<std::uint64_t>(8193));
    // A test that writes nothing leaves nothing to check.
    EXPECT_EQ(firstWrongByte(*findTest("read"), buffers, sizeof dest), std::nullopt);
}

TEST(TestTable, AWrongDoubleIsFoundAndTheBytesAfterTheLastAreNotLookedAt) {
    const TestRow& add = *findTest("add");
    double dest[100], b[100], c[100];
    for (int i = 0; i < 100; ++i) {
        b[i] = 1000.0 * i;
        c[i] = 7.0 - i;
        dest[i] = b[i] + c[i];
    }
    const unsigned char* buffers[] = {reinterpret_cast<unsigned char*>(dest),
                                      reinterpret_cast<unsigned char*>(b),
                                      reinterpret_cast<unsigned char*>(c), nullptr};
    EXPECT_EQ(firstWrongByte(add, buffers, sizeof dest), std::nullopt);
    auto* bytes = reinterpret_cast<unsigned char*>(dest);
    // Bytes past the last whole double are no double's: the pass leaves them.
    bytes[99 * 8 + 3] ^= 1;
    EXPECT_EQ(firstWrongByte(add, buffers, sizeof dest - 1), std::nullopt);
    EXPECT_EQ(firstWrongByte(add, buffers, sizeof dest), std::optional<std::uint64_t>(99 * 8 + 3));
    bytes[60 * 8 + 6] ^= 0x10;
    EXPECT_EQ(firstWrongByte(add, buffers, sizeof dest), std::optional<std::uint64_t>(60 * 8 + 6));
}

TEST(TestTable, NamesAreListedFromTheRows) {
    EXPECT_EQ(testNames(OFFER_SWEEP),
              "fill, zero, copy, memcopy, read, scale, add, triad, 3:1 or latency");
    EXPECT_EQ(findTest("nothing"), nullptr);
}

}  // namespace
