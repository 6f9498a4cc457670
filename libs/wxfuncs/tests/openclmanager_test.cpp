/*
 * Runs the OpenCL enumeration and its manager against a pretend installation held in one global,
 * which the fake entry points read at each call. A fixture test fills that global, builds a
 * context over the fake function table and then a manager on top, whose constructor already
 * probes, so the filling has to come first. The tests then compare the device lists, the status
 * text in the settings and the number of fake calls. The last parts cover the error names, the
 * installed library where there is one, and a fault on a foreign thread.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <wx/filename.h>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "libs/wxfuncs/openclloader.h"
#include "libs/wxfuncs/openclmanager.h"

namespace {

// A pretend OpenCL installation behind a function table of our own.
struct FakeDevice {
    std::string name;
    cl_device_type type = kClDeviceTypeGpu;
    // Makes only the name query fail; the type query still answers, so the device stays usable
    // under a replacement name.
    bool nameFails = false;
};

// The two errors belong to the two ways the device query is called: without an array to learn the
// count, and with one to fetch the ids. Each can fail alone.
struct FakePlatform {
    std::string name;
    std::vector<FakeDevice> devices;
    cl_int deviceCountError = kClSuccess;
    cl_int deviceIdsError = kClSuccess;
};

struct FakeSystem {
    std::vector<FakePlatform> platforms;
    cl_int platformCountError = kClSuccess;
    bool crashOnPlatformCount = false;
    // Counts the calls of the four fakes, so that a test can prove that none, or no further one,
    // was made.
    int calls = 0;
};

// The entry points are plain functions without a user pointer, so what they serve has to be
// global.
FakeSystem g_fake;

// Ids are 1-based positions, so that none is null.
cl_platform_id PlatformId(size_t index)
{
    return reinterpret_cast<cl_platform_id>(index + 1);
}
size_t PlatformIndex(cl_platform_id id)
{
    return reinterpret_cast<uintptr_t>(id) - 1;
}
// Packs both positions into one number: platform 1, device 2 gives 2002. This holds for fewer than
// 1000 devices per platform; beyond that the device part would run into the platform's.
cl_device_id DeviceId(size_t platform, size_t device)
{
    return reinterpret_cast<cl_device_id>((platform + 1) * 1000 + device);
}
const FakeDevice& DeviceOf(cl_device_id id)
{
    // The reverse of DeviceId: 2002 / 1000 - 1 is platform 1 and 2002 % 1000 is device 2. The
    // returned reference points into g_fake and ends when its platforms are replaced.
    const uintptr_t value = reinterpret_cast<uintptr_t>(id);
    return g_fake.platforms[value / 1000 - 1].devices[value % 1000];
}

// An address no process has mapped.
volatile int* volatile g_unmapped = reinterpret_cast<volatile int*>(static_cast<uintptr_t>(64));

// Serves both steps of the query: without an array only the count is written, with one at most
// `entries` ids. The count is that of all platforms even when the array is shorter.
cl_int FakeGetPlatformIDs(cl_uint entries, cl_platform_id* platforms, cl_uint* count)
{
    ++g_fake.calls;
    // The call is counted before the fault, and the fault comes before anything is written to the
    // caller's variables.
    if (g_fake.crashOnPlatformCount)
        *g_unmapped = 1;
    if (g_fake.platformCountError != kClSuccess)
        return g_fake.platformCountError;
    if (count)
        *count = static_cast<cl_uint>(g_fake.platforms.size());
    for (cl_uint i = 0; platforms && i < entries && i < g_fake.platforms.size(); ++i)
        platforms[i] = PlatformId(i);
    return kClSuccess;
}

// Cuts a text that does not fit and still reports success: "GeForce" into 4 bytes becomes "GeF"
// and the closing zero.
cl_int CopyText(const std::string& text, size_t size, void* value)
{
    if (value && size > 0) {
        const size_t length = std::min(text.size(), size - 1);
        std::memcpy(value, text.data(), length);
        static_cast<char*>(value)[length] = 0;
    }
    return kClSuccess;
}

// The last parameter, for the needed size, is ignored: a caller that asked for the length first
// would find its variable unchanged.
cl_int FakeGetPlatformInfo(cl_platform_id platform, cl_platform_info name, size_t size, void* value, size_t*)
{
    ++g_fake.calls;
    if (name != kClPlatformName)
        return -30;
    return CopyText(g_fake.platforms[PlatformIndex(platform)].name, size, value);
}

cl_int FakeGetDeviceIDs(cl_platform_id platform, cl_device_type type, cl_uint entries, cl_device_id* devices,
                        cl_uint* count)
{
    ++g_fake.calls;
    // The enumeration has to ask for all types at once, since CPU devices are left out only later,
    // by the manager. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    EXPECT_EQ(type, kClDeviceTypeAll);
    const size_t p = PlatformIndex(platform);
    const FakePlatform& fake = g_fake.platforms[p];
    if (!devices && fake.deviceCountError != kClSuccess)
        return fake.deviceCountError;
    if (devices && fake.deviceIdsError != kClSuccess)
        return fake.deviceIdsError;
    if (count)
        *count = static_cast<cl_uint>(fake.devices.size());
    for (cl_uint d = 0; devices && d < entries && d < fake.devices.size(); ++d)
        devices[d] = DeviceId(p, d);
    return kClSuccess;
}

cl_int FakeGetDeviceInfo(cl_device_id id, cl_device_info name, size_t size, void* value, size_t*)
{
    ++g_fake.calls;
    const FakeDevice& device = DeviceOf(id);
    if (name == kClDeviceName)
        return device.nameFails ? -5 : CopyText(device.name, size, value);
    // A buffer of any other size gets the error below instead of a partly written type.
    if (name == kClDeviceType && size == sizeof(cl_device_type)) {
        std::memcpy(value, &device.type, sizeof(device.type));
        return kClSuccess;
    }
    return -30;
}

// The table is static because the caller receives only a pointer to it, which has to outlive this
// call. Filling it again stores the same four addresses.
const OpenCLFunctionTable* FakeSource(wxString&)
{
    static OpenCLFunctionTable table;
    table.getPlatformIDs = &FakeGetPlatformIDs;
    table.getPlatformInfo = &FakeGetPlatformInfo;
    table.getDeviceIDs = &FakeGetDeviceIDs;
    table.getDeviceInfo = &FakeGetDeviceInfo;
    return &table;
}

const OpenCLFunctionTable* MissingSource(wxString& message)
{
    message = "no library here";
    return nullptr;
}

// "(none)" tells a status that was never written from one that was written, even as an empty text.
wxString StoredStatus()
{
    wxString status;
    if (!ReadSettingString(kOpenCLStatusKey, status))
        return "(none)";
    return status;
}

class OpenCL : public ::testing::Test {
protected:
    // Settings and the pretend system both outlive a test. A leftover "OpenCL/use" of 0, for
    // example, would keep the next manager from probing.
    void SetUp() override
    {
        ClearTestConfigDir();
        g_fake = FakeSystem();
    }
    void TearDown() override { ClearTestConfigDir(); }
};

TEST_F(OpenCL, GpuPreferredOverCpuAndCpuDevicesLeftOut)
{
    // The name match minds upper and lower case, so "NVIDIA" gives no point: the Xeon scores
    // -1000, the GeForce 0, and device 1 is preferred.
    g_fake.platforms = {{"NVIDIA CUDA", {{"Intel Xeon", kClDeviceTypeCpu}, {"GeForce RTX", kClDeviceTypeGpu}}}};
    OpenClContext context(&FakeSource);
    OpenCLManager manager(false, &context);
    EXPECT_TRUE(manager.IsUsed());
    EXPECT_TRUE(manager.IsAvailable());
    EXPECT_TRUE(manager.HasHandle());
    EXPECT_EQ(StoredStatus(), "Available.");

    // 9 is no index that exists here, so the checks below prove that both values were written.
    cl_uint platform = 9;
    cl_uint device = 9;
    ASSERT_TRUE(context.GetPreferredDevice(platform, device));
    EXPECT_EQ(platform, 0u);
    EXPECT_EQ(device, 1u);

    ASSERT_EQ(manager.GetDeviceCount(), 1u);
    EXPECT_EQ(manager.GetDevice(0)->GetName(), "NVIDIA CUDA-GeForce RTX-0-1");
    // The index counts within the platform, CPU devices included: entry 0 of the list is device 1.
    EXPECT_EQ(manager.GetDevice(0)->GetDeviceIndex(), 1u);
    EXPECT_EQ(manager.GetDevice(0)->GetPlatformIndex(), 0u);

    // With CPU devices included both are listed, in device order.
    OpenCLManager withCpu(true, &context);
    // Both managers share one context. Its tables hold the CPU device in any case; leaving it out
    // is each manager's own choice.
    ASSERT_EQ(withCpu.GetDeviceCount(), 2u);
    EXPECT_EQ(withCpu.GetDevice(0)->GetName(), "NVIDIA CUDA-Intel Xeon-0-0");
}

TEST_F(OpenCL, DevicesOfSeveralPlatformsAndTheirScores)
{
    g_fake.platforms = {
        {"Portable Computing Language", {{"cpu-haswell", kClDeviceTypeCpu}}},
        {"Intel(R) OpenCL", {{"Intel Graphics", kClDeviceTypeGpu}, {"Intel FPGA accel", 8}, {"Other", 8}}},
    };
    OpenClContext context(&FakeSource);
    OpenCLManager manager(false, &context);
    ASSERT_EQ(context.GetPlatformCount(), 2u);
    EXPECT_EQ(context.GetDeviceCount(0), 1u);
    EXPECT_EQ(context.GetDeviceCount(1), 3u);
    EXPECT_EQ(context.GetTotalDeviceCount(), 4u);
    EXPECT_EQ(context.GetDeviceName(1, 2), "Other");
    EXPECT_EQ(context.GetDeviceName(0, 0), "cpu-haswell");
    // Platform 0 has no device 1. Its slot would be 1 × 2 + 0 = 2, between the used slots 1 and 3,
    // and has to read as empty rather than as a neighbour's name.
    EXPECT_EQ(context.GetDeviceName(0, 1), "");
    EXPECT_EQ(context.GetDeviceId(1, 1), DeviceId(1, 1));
    // "accel" in the device's name gives the point that decides.
    cl_uint platform = 0;
    cl_uint device = 0;
    ASSERT_TRUE(context.GetPreferredDevice(platform, device));
    EXPECT_EQ(platform, 1u);
    EXPECT_EQ(device, 1u);
    ASSERT_EQ(manager.GetDeviceCount(), 3u);
    EXPECT_EQ(manager.GetDevice(2)->GetName(), "Intel(R) OpenCL-Other-1-2");

    struct Case {
        const char* platform;
        const char* device;
        cl_device_type type;
        int32_t score;
    };
    // Each of the two names gives at most one point, so "amd" with "ati" makes 2, and the CPU
    // device with two matches 2 - 1000 = -998. The type is a set of bits: the CPU bit costs 1000
    // also when another bit is set.
    const Case cases[] = {
        {"NVIDIA CUDA", "GeForce", kClDeviceTypeGpu, 0},  {"nvidia", "x", kClDeviceTypeGpu, 1},
        {"amd", "ati", kClDeviceTypeGpu, 2},              {"AMD", "ATI", kClDeviceTypeGpu, 0},
        {"amd", "amd", kClDeviceTypeCpu, -998},           {"x", "y", kClDeviceTypeCpu | 1, -1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenClContext::ScoreDevice(c.platform, c.device, c.type), c.score) << c.platform << c.device;
}

TEST_F(OpenCL, FailuresBecomeTheStatus)
{
    struct Case {
        const char* what;
        cl_int platformError;
        std::vector<FakePlatform> platforms;
        const char* status;
    };
    // The last two rows have queries that succeed but find nothing to use, so their texts cannot
    // come from an error code.
    const Case cases[] = {
        {"an error code", -5, {}, "CL_OUT_OF_RESOURCES"},
        {"a code of no name", -99, {}, "unknown opencl error"},
        {"no ICD", kClPlatformNotFoundKhr, {}, "CL_PLATFORM_NOT_FOUND_KHR"},
        {"no platform", kClSuccess, {}, "OpenCL is available, but reports no platforms."},
        {"no device", kClSuccess, {{"A", {}}, {"B", {}}}, "OpenCL reports 2 platforms, but no available devices."},
    };
    // The status of the round before is still stored, but no two rows share a text, so a row
    // passes only when its own manager has written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_fake = FakeSystem();
        g_fake.platformCountError = c.platformError;
        g_fake.platforms = c.platforms;
        OpenClContext context(&FakeSource);
        OpenCLManager manager(false, &context);
        EXPECT_FALSE(manager.IsAvailable());
        EXPECT_FALSE(manager.HasHandle());
        EXPECT_EQ(manager.GetDeviceCount(), 0u);
        EXPECT_EQ(StoredStatus(), c.status);
    }
    OpenClContext missing(&MissingSource);
    OpenCLManager manager(false, &missing);
    EXPECT_EQ(StoredStatus(), "no library here");
    // The last manager is still alive here, so zero shows that a failed probe gives its handle
    // back at once and not only in the destructor.
    EXPECT_EQ(ThreadSafeOpenCLHandle::GetHandleCount(), 0);
}

TEST_F(OpenCL, UnreadableDeviceNameAndFailedDeviceQueries)
{
    FakePlatform first{"First", {}};
    first.deviceIdsError = -6;
    FakePlatform second{"Second", {{"a"}, {"b"}, {"c"}}};
    FakePlatform third{"Third", {{"x"}, {"y"}, {"z"}, {"w", kClDeviceTypeGpu, true}}};
    FakePlatform fourth{"Fourth", {{"q"}}};
    fourth.deviceCountError = -1;
    g_fake.platforms = {first, second, third, fourth};
    OpenClContext context(&FakeSource);
    OpenCLManager manager(false, &context);

    // The failing platforms offer no device; the others keep theirs and
    // the platforms stay known.
    EXPECT_TRUE(manager.IsAvailable());
    // One platform with a device is enough for the success text; the errors of the other platforms
    // do not reach the status.
    EXPECT_EQ(StoredStatus(), "Available.");
    ASSERT_EQ(context.GetPlatformCount(), 4u);
    EXPECT_EQ(context.GetPlatformName(0), "First");
    EXPECT_EQ(context.GetDeviceCount(0), 0u);
    EXPECT_EQ(context.GetDeviceCount(1), 3u);
    EXPECT_EQ(context.GetDeviceCount(3), 0u);
    EXPECT_EQ(context.GetDeviceName(2, 3), "UnknownDevice_ 2_ 3");
    // Three devices of "Second" and four of "Third"; entry 6 is the one whose name could not be
    // read.
    ASSERT_EQ(manager.GetDeviceCount(), 7u);
    EXPECT_EQ(manager.GetDevice(6)->GetName(), "Third-UnknownDevice_ 2_ 3-2-3");
}

TEST_F(OpenCL, UnknownDeviceNameOfPlatformZeroDeviceThree)
{
    g_fake.platforms = {{"P", {{"a"}, {"b"}, {"c"}, {"d", kClDeviceTypeGpu, true}}}};
    OpenClContext context(&FakeSource);
    OpenCLManager manager(false, &context);
    // Platform and device number differ, so swapping them in the replacement name would show.
    EXPECT_EQ(context.GetDeviceName(0, 3), "UnknownDevice_ 0_ 3");
}

TEST_F(OpenCL, CrashInThePlatformQueryIsCaught)
{
    struct sigaction before = {};
    // With null as the new action, sigaction only reads the current handler.
    sigaction(SIGSEGV, nullptr, &before);

    g_fake.crashOnPlatformCount = true;
    g_fake.platforms = {{"P", {{"a"}}}};
    OpenClContext context(&FakeSource);
    // The fault happens inside this constructor; if the guard missed it, the whole test program
    // would end here.
    OpenCLManager manager(false, &context);
    EXPECT_FALSE(manager.IsAvailable());
    EXPECT_EQ(StoredStatus(), "OpenCL crashed on clGetPlatformIDs");

    // The process's own handler is back.
    struct sigaction after = {};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
    // The flag decides which of the two handler forms the address stands for, so the address alone
    // would not prove that the handler was restored.
    EXPECT_EQ(after.sa_flags & SA_SIGINFO, before.sa_flags & SA_SIGINFO);

    // Nothing was found, so the next probe tries again.
    g_fake.crashOnPlatformCount = false;
    // The context is the same, but the manager has to be a new one, because a manager probes only
    // once.
    OpenCLManager again(false, &context);
    EXPECT_TRUE(again.IsAvailable());
    EXPECT_EQ(StoredStatus(), "Available.");
}

TEST_F(OpenCL, SwitchedOffInTheSettingsMakesNoCall)
{
    ASSERT_TRUE(WriteSettingInt(kOpenCLUseKey, 0));
    g_fake.platforms = {{"P", {{"a"}}}};
    OpenClContext context(&FakeSource);
    OpenCLManager manager(false, &context);
    EXPECT_FALSE(manager.IsUsed());
    EXPECT_FALSE(manager.HasHandle());
    EXPECT_FALSE(manager.IsAvailable());
    EXPECT_EQ(g_fake.calls, 0);
    // A manager that is switched off leaves the stored status as it was, here never written.
    EXPECT_EQ(StoredStatus(), "(none)");

    ASSERT_TRUE(WriteSettingInt(kOpenCLUseKey, 1));
    // The setting is read in the constructor, so the change needs a new manager to take effect.
    OpenCLManager used(false, &context);
    EXPECT_GT(g_fake.calls, 0);
}

TEST_F(OpenCL, EnumerationRunsOncePerContext)
{
    g_fake.platforms = {{"P", {{"a"}, {"b"}}}};
    OpenClContext context(&FakeSource);
    OpenCLManager first(false, &context);
    const int calls = g_fake.calls;
    ASSERT_GT(calls, 0);
    OpenCLManager second(false, &context);
    EXPECT_EQ(g_fake.calls, calls);
    EXPECT_EQ(second.GetDeviceCount(), 2u);
    // A manager probes once.
    second.Probe();
    // Listing the devices a second time into the same list would make 4.
    EXPECT_EQ(second.GetDeviceCount(), 2u);
}

TEST(OpenCLErrorNames, TableOfTheInterface)
{
    struct Case {
        cl_int code;
        const char* name;
    };
    // The rows sit on the borders of the named codes: -12 has a name and -13 none, -29 none and
    // -30 one, -63 one and -64 none. A positive code must get the fallback text too.
    const Case cases[] = {
        {0, "CL_SUCCESS"},
        {-1, "CL_DEVICE_NOT_FOUND"},
        {-5, "CL_OUT_OF_RESOURCES"},
        {-12, "CL_MAP_FAILURE"},
        {-13, "unknown opencl error"},
        {-29, "unknown opencl error"},
        {-30, "CL_INVALID_VALUE"},
        {-45, "CL_INVALID_PROGRAM_EXECUTABLE"},
        {-63, "CL_INVALID_GLOBAL_WORK_SIZE"},
        {-64, "unknown opencl error"},
        {-1001, "CL_PLATFORM_NOT_FOUND_KHR"},
        {1, "unknown opencl error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetOpenCLErrorName(c.code), c.name) << c.code;
}

// The installed ICD loader with the Portable Computing Language driver,
// which offers CPU devices only: OpenCL is available, and the application's
// manager, which leaves CPU devices out, lists none.
TEST(OpenCLLibrary, RealLoaderWithCpuOnlyDriver)
{
    // This test has no fixture, so it clears the settings itself, before and after.
    ClearTestConfigDir();
    wxString message;
    const OpenCLFunctionTable* functions = LoadOpenCLLibrary(message);
    if (!functions)
        GTEST_SKIP() << message;
    EXPECT_TRUE(functions->IsComplete());
    if (!wxFileName::FileExists("/etc/OpenCL/vendors/pocl.icd"))
        GTEST_SKIP() << "no pocl driver";

    OpenCLManager manager(false);
    EXPECT_EQ(StoredStatus(), "Available.");
    EXPECT_TRUE(manager.IsAvailable());
    EXPECT_EQ(manager.GetDeviceCount(), 0u);
    OpenClContext& context = GetOpenClContext();
    ASSERT_GE(context.GetPlatformCount(), 1u);
    cl_uint platform = 0;
    cl_uint device = 0;
    ASSERT_TRUE(context.GetPreferredDevice(platform, device));
    // Losing 1000 points does not exclude a CPU device: with nothing better it is still preferred,
    // although the manager above lists none.
    EXPECT_NE(context.GetDeviceType(platform, device) & kClDeviceTypeCpu, 0u);
    EXPECT_FALSE(context.GetPlatformName(platform).empty());

    OpenCLManager withCpu(true);
    EXPECT_EQ(withCpu.GetDeviceCount(), context.GetTotalDeviceCount());
    ClearTestConfigDir();
}

} // namespace

namespace {

// A fault on another thread while the platform query runs is not the
// query's: it still ends the process, as it would without the guard.
cl_int ForeignThreadCrashes(cl_uint, cl_platform_id*, cl_uint* count)
{
    std::thread other([] { *g_unmapped = 2; });
    // The querying thread waits here, so the fault falls within the time the guard is active.
    other.join();
    *count = 0;
    return kClSuccess;
}

const OpenCLFunctionTable* ForeignCrashSource(wxString& message)
{
    static OpenCLFunctionTable table;
    // Works on a copy, so that the table FakeSource hands to the other tests keeps its own
    // platform query.
    table = *FakeSource(message);
    table.getPlatformIDs = &ForeignThreadCrashes;
    return &table;
}

TEST(OpenCLCrashGuard, FaultOnAnotherThreadIsNotCaught)
{
    // This style starts the test program anew for the child instead of only forking, which suits a
    // statement that creates threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only an end by a signal or with a nonzero exit code counts as death, so std::exit(0) makes
    // the test fail when the fault was caught.
    EXPECT_DEATH(
        {
            OpenClContext context(&ForeignCrashSource);
            wxString message;
            context.Detect(message);
            // Reached only if the other thread's fault had been taken for
            // the query's.
            std::fprintf(stderr, "survived: %s\n", static_cast<const char*>(message.utf8_str()));
            std::exit(0);
        },
        "");
}

} // namespace
