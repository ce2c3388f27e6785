// The benchmark's fixed vocabulary: four tests, four buffer sizes, and the
// numbers that follow from a size. Rows are indexed by combo box position,
// so their order is part of the contract with the dialog.
#pragma once

#include <cstdint>
#include <string>

constexpr std::uint8_t FILL_BYTE = 0x37;
constexpr int PASS_BUDGET_MB = 10000;
constexpr std::uint32_t CYCLE_MS = 1000;
constexpr int DEFAULT_SIZE_INDEX = 2;
constexpr int DEFAULT_TEST_INDEX = 0;

// The three distinct things one pass can do to the destination buffer.
enum class Kernel { Fill, Zero, Copy };

struct TestKind {
    const char* text;  // as the dialog's list offers it
    const char* name;  // what the terminal tool's --test takes
    Kernel kernel;
};

struct SizeChoice {
    const char* text;
    int megabytes;
};

inline constexpr TestKind TEST_KINDS[] = {
    {"Fill Memory", "fill", Kernel::Fill},
    {"Zero Memory", "zero", Kernel::Zero},
    {"Copy Memory", "copy", Kernel::Copy},
    {"Mem Copy", "memcopy", Kernel::Copy},  // the same copy under a second name
};

inline constexpr SizeChoice SIZE_CHOICES[] = {
    {"1 Mega Byte", 1},
    {"10 Mega Byte", 10},
    {"100 Mega Byte", 100},
    {"1000 Mega Byte", 1000},
};

inline constexpr int TEST_COUNT = sizeof TEST_KINDS / sizeof TEST_KINDS[0];
inline constexpr int SIZE_COUNT = sizeof SIZE_CHOICES / sizeof SIZE_CHOICES[0];

// Out-of-range indexes (a combo box without selection reports -1) fall back
// to row 0 of each table.
const TestKind& testKindAt(int index);
const SizeChoice& sizeChoiceAt(int index);

inline std::uint32_t bufferBytesFor(int megabytes) {
    return static_cast<std::uint32_t>(megabytes) << 20;
}

inline int passBudgetFor(int megabytes) { return PASS_BUDGET_MB / megabytes; }

// The label in front of the result line names the running test.
inline std::string testLabelFor(const std::string& testText) { return testText + " : "; }
