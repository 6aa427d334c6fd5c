/*
 * Holds a single test that skips itself with a message.
 */
#include <gtest/gtest.h>
TEST(Placeholder, Pending) { GTEST_SKIP() << "written next"; }
