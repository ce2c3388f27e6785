/*
 * Pins the tables behind the dialog's two lists: their texts, their order and the values derived
 * from a row. An index goes through sizeChoiceAt or testKindAt to a row, and an index outside the
 * table gives row zero. From a size row's megabytes follow the buffer length and the pass budget.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "tests/common/case_name.h"

namespace {

// The buffer size tests have a SizeCase with other fields; the unnamed namespace keeps the two
// types apart in one program.
struct SizeCase {
    const char* why;
    int index;
    int megabytes;
    std::uint32_t bufferBytes;
    // Megabytes times passes is 10000 in each row, for example 100 x 100 or 1000 x 10.
    int passBudget;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.why; }

class SizeTable : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeTable, DerivesLengthAndBudgetFromTheIndex) {
    const SizeCase c = GetParam();
    const int mb = sizeChoiceAt(c.index).megabytes;
    EXPECT_EQ(mb, c.megabytes);
    EXPECT_EQ(bufferBytesFor(mb), c.bufferBytes);
    EXPECT_EQ(passBudgetFor(mb), c.passBudget);
}

// The rows by position: their order is what the dialog's list shows.
INSTANTIATE_TEST_SUITE_P(AllRowsAndFallbacks, SizeTable,
                         testing::Values(SizeCase{"no selection falls back to row zero", -1, 1,
                                                  1048576u, 10000},
                                         SizeCase{"row 0 is 1 MB", 0, 1, 1048576u, 10000},
                                         SizeCase{"row 1 is 10 MB", 1, 10, 10485760u, 1000},
                                         SizeCase{"row 2 is 100 MB", 2, 100, 104857600u, 100},
                                         SizeCase{"row 3 is 1000 MB", 3, 1000, 1048576000u, 10},
                                         SizeCase{"past the end falls back to row zero", SIZE_COUNT,
                                                  1, 1048576u, 10000}),
                         NameFromWhy());

TEST(Catalogue, TestIndexesMapToTheirKernelsAndFallBackToFill) {
    EXPECT_EQ(testKindAt(0).kernel, Kernel::Fill);
    EXPECT_EQ(testKindAt(1).kernel, Kernel::Zero);
    EXPECT_EQ(testKindAt(2).kernel, Kernel::Copy);
    // Rows 2 and 3 share a kernel, so a kernel alone does not tell which row was chosen.
    EXPECT_EQ(testKindAt(3).kernel, Kernel::Copy);
    EXPECT_EQ(testKindAt(-1).kernel, Kernel::Fill);
    // TEST_COUNT is the first index past the end, where an off-by-one in the range check would
    // show.
    EXPECT_EQ(testKindAt(TEST_COUNT).kernel, Kernel::Fill);
}

TEST(Catalogue, ListsKeepTableOrderNotSortedOrder) {
    std::vector<std::string> tests, sizes;
    for (const TestKind& t : TEST_KINDS) tests.push_back(t.text);
    for (const SizeChoice& s : SIZE_CHOICES) sizes.push_back(s.text);
    EXPECT_EQ(tests,
              (std::vector<std::string>{"Fill Memory", "Zero Memory", "Copy Memory", "Mem Copy"}));
    EXPECT_EQ(sizes, (std::vector<std::string>{"1 Mega Byte", "10 Mega Byte", "100 Mega Byte",
                                               "1000 Mega Byte"}));
    // The defaults are checked by text, so reordering a table without moving its default index
    // fails here.
    EXPECT_STREQ(SIZE_CHOICES[DEFAULT_SIZE_INDEX].text, "100 Mega Byte");
    EXPECT_STREQ(TEST_KINDS[DEFAULT_TEST_INDEX].text, "Fill Memory");
    EXPECT_EQ(testLabelFor("Fill Memory"), "Fill Memory : ");
}

}  // namespace
