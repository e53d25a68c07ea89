/*
 * Runs the Google Test cases with TestHome as a global environment.
 */
#include <gtest/gtest.h>

#include "tests/pty/test_home.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new oradel::testing::TestHome);
    return RUN_ALL_TESTS();
}
