#include <gtest/gtest.h>

#include "catalogue.h"

TEST(Catalogue, placeholder) { EXPECT_EQ(testKindAt(-1).kernel, Kernel::Fill); }
