/*
 * Checks both bounds before reading a table, so a bad index cannot overrun it.
 */
#include "engine/catalogue.h"

const TestKind& testKindAt(int index) {
    return index >= 0 && index < TEST_COUNT ? TEST_KINDS[index] : TEST_KINDS[0];
}

const SizeChoice& sizeChoiceAt(int index) {
    return index >= 0 && index < SIZE_COUNT ? SIZE_CHOICES[index] : SIZE_CHOICES[0];
}
