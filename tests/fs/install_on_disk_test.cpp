#include <gtest/gtest.h>
TEST(Placeholder2, Pending) { GTEST_SKIP() << "written next"; }
