// Test program entry for code that needs the toolkit's base library (an
// application object for its standard paths, its configuration classes and
// locales) and a temporary home folder.
#include <gtest/gtest.h>

#include <cstdio>

#include <wx/init.h>

#include "foundation/tests/support/testprogram.h"

int main(int argc, char** argv)
{
    return RunInTestHome(argc, argv, [&] {
        wxInitializer toolkit(argc, argv);
        if (!toolkit.IsOk()) {
            std::fprintf(stderr, "cannot start the toolkit\n");
            return 1;
        }
        return RUN_ALL_TESTS();
    });
}
