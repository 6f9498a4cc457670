#include "foundation/tests/support/testprogram.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/tests/support/testhome.h"

int RunInTestHome(int& argc, char** argv, const std::function<int()>& run)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests starts nothing.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    TestHome home;
    if (!home.IsOk()) {
        std::fprintf(stderr, "cannot make a temporary home folder\n");
        return 1;
    }
    return run();
}
