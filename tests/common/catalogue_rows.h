// The catalogue's rows by what they are: the 1000 MB row, the first row that
// copies, the "Mem Copy" row. A test about one row then does not depend on
// where the table puts it, nor breaks when a row is added.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/catalogue.h"

// Not constexpr on purpose: a lookup that finds nothing does not compile
// where it is a constant, and stops the test program where it is not.
inline int noSuchRow(const char* table) {
    std::fprintf(stderr, "no row of %s has what the test asked for\n", table);
    std::abort();
}

constexpr int testRow(std::string_view text) {
    for (int row = 0; row < TEST_COUNT; ++row) {
        if (text == TEST_KINDS[row].text) {
            return row;
        }
    }
    return noSuchRow("TEST_KINDS");
}

constexpr int firstTestRowWith(Kernel kernel) {
    for (int row = 0; row < TEST_COUNT; ++row) {
        if (TEST_KINDS[row].kernel == kernel) {
            return row;
        }
    }
    return noSuchRow("TEST_KINDS");
}

constexpr int sizeRow(int megabytes) {
    for (int row = 0; row < SIZE_COUNT; ++row) {
        if (SIZE_CHOICES[row].megabytes == megabytes) {
            return row;
        }
    }
    return noSuchRow("SIZE_CHOICES");
}

// Gives -1 for a text that is no row's: for reading back what a program showed.
inline int sizeRowOfText(std::string_view text) {
    for (int row = 0; row < SIZE_COUNT; ++row) {
        if (text == SIZE_CHOICES[row].text) {
            return row;
        }
    }
    return -1;
}

// Two buffers of this many megabytes may not be had in a 32-bit process.
constexpr bool mayRunShort(int row) { return SIZE_CHOICES[row].megabytes >= 1000; }
