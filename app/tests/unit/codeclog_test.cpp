/*
 * Reports codec errors through the installed callbacks, once from the main thread and once from a
 * worker, and checks what reaches the log. Both tests set up the log capture before the first
 * report, since entries are counted from there.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/codeccallbacks.h"
#include "formats/codecmessages.h"
#include "foundation/tests/support/logcapture.h"

namespace {

TEST(CodecErrorLog, LoggedOnTheGuiThreadWithItsSourceAndNeverAsAFormat)
{
    LogCapture capture;
    InstallCodecCallbacks();
    // A file name with a percent sign stays as it is.
    ReportCodecError("Could not open '100%s done.tif'");
    // Neither this error nor the warning below may add an entry: three reports are made and one is
    // expected.
    ReportCodecError("Failed to allocate memory (fetch tag value)");
    ReportCodecWarning("Unknown field with tag 42");
    ASSERT_EQ(capture.entries.size(), 1u);
    EXPECT_EQ(capture.entries[0].level, wxLOG_Error);
    EXPECT_EQ(capture.entries[0].text, "Could not open '100%s done.tif'");
    EXPECT_EQ(capture.entries[0].file, "app");
    EXPECT_EQ(capture.entries[0].line, 1025);
    EXPECT_EQ(capture.entries[0].function, "ImageCodecLogError");
}

TEST(CodecErrorLog, OtherThreadsOnlyKeepTheirLastMessage)
{
    LogCapture capture;
    InstallCodecCallbacks();
    std::string kept;
    std::thread worker([&] {
        ReportCodecError("File write error (disk full?)");
        // Read on the worker that made the report, and copied out so that it can be compared after
        // the thread has ended.
        kept = GetLastCodecMessage().c_str();
    });
    worker.join();
    EXPECT_TRUE(capture.entries.empty());
    EXPECT_EQ(kept, "File write error (disk full?)");
}

} // namespace
