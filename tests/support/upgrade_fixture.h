#pragma once
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/upgrade_world.h"

namespace velk::testing {

// The upgrade world as a test fixture.
class UpgradeFixture : public ::testing::Test, protected UpgradeWorld {
protected:
    // Once per failed test, however many of its checks failed.
    void TearDown() override {
        if (HasFailure()) std::printf("Transcript of the failed test:\n%s", transcript.text().c_str());
    }
};

}  // namespace velk::testing
