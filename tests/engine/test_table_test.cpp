// The test table's rows hold together: the dialog's tests are rows that
// read the catalogue, and every row is complete for what it measures.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/catalogue.h"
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

TEST(TestTable, BytesAreCountedAsTheDialogCountsThem) {
    // Written bytes, as the dialog counts fill and copy; read bytes for a test that only reads.
    EXPECT_EQ(countedBytes(*findTest("fill"), 4096), 4096u);
    EXPECT_EQ(countedBytes(*findTest("copy"), 4096), 4096u);
    EXPECT_EQ(countedBytes(*findTest("read"), 4096), 4096u);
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

TEST(TestTable, NamesAreListedFromTheRows) {
    EXPECT_EQ(testNames(OFFER_SWEEP), "fill, zero, copy, memcopy, read or latency");
    EXPECT_EQ(findTest("nothing"), nullptr);
}

}  // namespace
