// The end-to-end test program: each test is one scenario that runs the
// whole program (once per process; CTest starts each test on a virtual
// display of its own). The first run of a scenario gets a fresh home and
// configuration folder; the restarts it starts share it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "app/tests/e2e/e2esupport.h"
#include "foundation/tests/support/testhome.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<TestHome> home;
    if (!GTEST_FLAG_GET(list_tests) && ThisRun() == 1) {
        home = std::make_unique<TestHome>();
        if (!home->IsOk()) {
            std::fprintf(stderr, "cannot make a temporary home folder\n");
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
