#include "foundation/tests/support/testprogram.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/tests/support/testhome.h"

int RunInTestHome(int& argc, char** argv, const std::function<int()>& run, bool newHome)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests starts nothing.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!newHome)
        return run();
    TestHome home;
    if (!home.IsOk()) {
        std::fprintf(stderr, "cannot make a temporary home folder\n");
        return 1;
    }
    return run();
}
