// Test program entry for code that needs the toolkit's base library (an
// application object for its standard paths, its configuration classes and
// locales) and a temporary home folder.
#include <gtest/gtest.h>

#include <cstdio>

#include <wx/init.h>

#include "foundation/tests/support/testhome.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    TestHome home;
    if (!home.IsOk()) {
        std::fprintf(stderr, "cannot make a temporary home folder\n");
        return 1;
    }
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "cannot start the toolkit\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
