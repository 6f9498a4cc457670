/*
 * Loads the OpenCL library at run time, collects its query functions in one static table, and runs
 * the platform count under a guard that turns a segmentation fault into a return value. The load
 * is tried once, and later calls get the same table or the same failure text. The guard replaces
 * the signal handler of the whole process, so guarded calls are made one at a time.
 */
#include "libs/wxfuncs/openclloader.h"

#include <dlfcn.h>
#include <setjmp.h>
#include <signal.h>

#include <mutex>

const char* const kOpenCLLibraryName = "libOpenCL.so.1";

namespace {

struct ErrorName {
    cl_int code;
    const char* name;
};

// The codes jump from -12 to -30; one from the gap, such as -13, is reported as unknown.
const ErrorName kErrorNames[] = {
    {0, "CL_SUCCESS"},
    {-1, "CL_DEVICE_NOT_FOUND"},
    {-2, "CL_DEVICE_NOT_AVAILABLE"},
    {-3, "CL_COMPILER_NOT_AVAILABLE"},
    {-4, "CL_MEM_OBJECT_ALLOCATION_FAILURE"},
    {-5, "CL_OUT_OF_RESOURCES"},
    {-6, "CL_OUT_OF_HOST_MEMORY"},
    {-7, "CL_PROFILING_INFO_NOT_AVAILABLE"},
    {-8, "CL_MEM_COPY_OVERLAP"},
    {-9, "CL_IMAGE_FORMAT_MISMATCH"},
    {-10, "CL_IMAGE_FORMAT_NOT_SUPPORTED"},
    {-11, "CL_BUILD_PROGRAM_FAILURE"},
    {-12, "CL_MAP_FAILURE"},
    {-30, "CL_INVALID_VALUE"},
    {-31, "CL_INVALID_DEVICE_TYPE"},
    {-32, "CL_INVALID_PLATFORM"},
    {-33, "CL_INVALID_DEVICE"},
    {-34, "CL_INVALID_CONTEXT"},
    {-35, "CL_INVALID_QUEUE_PROPERTIES"},
    {-36, "CL_INVALID_COMMAND_QUEUE"},
    {-37, "CL_INVALID_HOST_PTR"},
    {-38, "CL_INVALID_MEM_OBJECT"},
    {-39, "CL_INVALID_IMAGE_FORMAT_DESCRIPTOR"},
    {-40, "CL_INVALID_IMAGE_SIZE"},
    {-41, "CL_INVALID_SAMPLER"},
    {-42, "CL_INVALID_BINARY"},
    {-43, "CL_INVALID_BUILD_OPTIONS"},
    {-44, "CL_INVALID_PROGRAM"},
    {-45, "CL_INVALID_PROGRAM_EXECUTABLE"},
    {-46, "CL_INVALID_KERNEL_NAME"},
    {-47, "CL_INVALID_KERNEL_DEFINITION"},
    {-48, "CL_INVALID_KERNEL"},
    {-49, "CL_INVALID_ARG_INDEX"},
    {-50, "CL_INVALID_ARG_VALUE"},
    {-51, "CL_INVALID_ARG_SIZE"},
    {-52, "CL_INVALID_KERNEL_ARGS"},
    {-53, "CL_INVALID_WORK_DIMENSION"},
    {-54, "CL_INVALID_WORK_GROUP_SIZE"},
    {-55, "CL_INVALID_WORK_ITEM_SIZE"},
    {-56, "CL_INVALID_GLOBAL_OFFSET"},
    {-57, "CL_INVALID_EVENT_WAIT_LIST"},
    {-58, "CL_INVALID_EVENT"},
    {-59, "CL_INVALID_OPERATION"},
    {-60, "CL_INVALID_GL_OBJECT"},
    {-61, "CL_INVALID_BUFFER_SIZE"},
    {-62, "CL_INVALID_MIP_LEVEL"},
    {-63, "CL_INVALID_GLOBAL_WORK_SIZE"},
    {kClPlatformNotFoundKhr, "CL_PLATFORM_NOT_FOUND_KHR"},
};

// Stores the symbol's address with the type of the table member it fills; a missing symbol leaves
// that member null and returns false.
template <class Function>
bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The crash guard's state. Only the thread that set `t_guard` is guarded:
// its fault jumps back into GuardedPlatformCount.
thread_local sigjmp_buf* t_guard = nullptr;
// Filled when the guard is installed; used both by the handler and to restore the old action
// afterwards.
struct sigaction g_previousAction;

void OnSegmentationFault(int signal, siginfo_t* info, void* context)
{
    if (sigjmp_buf* guard = t_guard) {
        // Cleared before the jump, so that a later fault on this thread cannot jump to a stack
        // frame that is gone.
        t_guard = nullptr;
        siglongjmp(*guard, 1);
    }
    // Another thread crashed: the previous handler decides, as if ours had
    // never been installed. Returning runs the faulting instruction again,
    // now under that handler.
    sigaction(signal, &g_previousAction, nullptr);
    (void)info;
    (void)context;
}

// Kept free of objects with destructors: the jump back from the handler
// skips everything between the fault and sigsetjmp.
cl_int CallGuarded(cl_int (*query)(cl_uint, cl_platform_id*, cl_uint*), cl_uint* count, volatile bool* crashed)
{
    sigjmp_buf guard;
    // Volatile, because an ordinary local changed after sigsetjmp may have an indeterminate value
    // after the jump. A fault skips the assignment and leaves kClSuccess.
    volatile cl_int result = kClSuccess;
    // The direct call returns 0 and runs the query; the handler's jump returns here with 1. The
    // second argument saves the signal mask, and the jump restores it: SIGSEGV is blocked while
    // its handler runs and would otherwise stay blocked.
    if (sigsetjmp(guard, 1) == 0) {
        t_guard = &guard;
        result = query(0, nullptr, count);
        t_guard = nullptr;
    } else {
        *crashed = true;
    }
    return result;
}

} // namespace

const OpenCLFunctionTable* LoadOpenCLLibrary(wxString& message)
{
    static std::once_flag once;
    static OpenCLFunctionTable table;
    static bool loaded = false;
    static wxString failure;
    // Threads that arrive during the first call wait here until it ends, so the table, the flag
    // and the failure text can be read below without a lock.
    std::call_once(once, [] {
        // RTLD_NOW binds the library's undefined functions at once, so an unresolvable one fails
        // here and not at a later call.
        void* library = dlopen(kOpenCLLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* reason = dlerror();
            failure = wxString::Format("OpenCL is not installed: %s could not be loaded (%s).", kOpenCLLibraryName,
                                       wxString::FromUTF8(reason ? reason : "unknown reason"));
            return;
        }
        const bool complete = Resolve(library, "clGetPlatformIDs", table.getPlatformIDs) &&
                              Resolve(library, "clGetPlatformInfo", table.getPlatformInfo) &&
                              Resolve(library, "clGetDeviceIDs", table.getDeviceIDs) &&
                              Resolve(library, "clGetDeviceInfo", table.getDeviceInfo);
        if (!complete) {
            failure = wxString::Format("%s lacks the OpenCL query functions.", kOpenCLLibraryName);
            dlclose(library);
            // The lookups before the missing one have already filled their members, which would
            // now point into the closed library.
            table = OpenCLFunctionTable();
            return;
        }
        loaded = true;
    });
    if (!loaded) {
        message = failure;
        return nullptr;
    }
    return &table;
}

wxString GetOpenCLErrorName(cl_int code)
{
    for (const ErrorName& entry : kErrorNames)
        if (entry.code == code)
            return entry.name;
    return "unknown opencl error";
}

cl_int GuardedPlatformCount(const OpenCLFunctionTable& functions, cl_uint& count, bool& crashed)
{
    // Held from installing the handler to restoring the old one. With two overlapping calls, the
    // second would save our own handler as the previous action and could leave it installed.
    static std::mutex serialised;
    std::lock_guard<std::mutex> hold(serialised);

    struct sigaction action = {};
    action.sa_sigaction = &OnSegmentationFault;
    // Selects the three-argument handler form that sa_sigaction expects.
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &g_previousAction);

    volatile bool faulted = false;
    cl_uint found = 0;
    const cl_int result = CallGuarded(functions.getPlatformIDs, &found, &faulted);

    // Also reached after a fault, since the jump lands inside CallGuarded, which then returns
    // normally.
    sigaction(SIGSEGV, &g_previousAction, nullptr);
    crashed = faulted;
    count = crashed ? 0 : found;
    // A crash is reported with kClSuccess and a count of 0, so the caller has to test `crashed`
    // before the result.
    return crashed ? kClSuccess : result;
}
