// The OpenCL library, opened at run time: the program neither links it nor
// needs its headers, and runs where it is missing. Debian's ICD loader
// (ocl-icd, libOpenCL.so.1) dispatches to the installed drivers. Only the
// four query functions are used.
#pragma once

#include <cstdint>

#include <wx/string.h>

// The library's C types, as its interface defines them.
using cl_int = int32_t;
using cl_uint = uint32_t;
using cl_bitfield = uint64_t;
using cl_device_type = cl_bitfield;
using cl_platform_info = cl_uint;
using cl_device_info = cl_uint;
using cl_platform_id = struct _cl_platform_id*;
using cl_device_id = struct _cl_device_id*;

constexpr cl_int kClSuccess = 0;
constexpr cl_int kClPlatformNotFoundKhr = -1001;
constexpr cl_platform_info kClPlatformName = 0x0902;
constexpr cl_device_info kClDeviceType = 0x1000;
constexpr cl_device_info kClDeviceName = 0x102B;
constexpr cl_device_type kClDeviceTypeCpu = 1 << 1;
constexpr cl_device_type kClDeviceTypeGpu = 1 << 2;
constexpr cl_device_type kClDeviceTypeAll = 0xFFFFFFFF;

// The soname of the ICD loader.
extern const char* const kOpenCLLibraryName;

struct OpenCLFunctionTable {
    cl_int (*getPlatformIDs)(cl_uint entries, cl_platform_id* platforms, cl_uint* count) = nullptr;
    cl_int (*getPlatformInfo)(cl_platform_id platform, cl_platform_info name, size_t size, void* value,
                              size_t* sizeReturned) = nullptr;
    cl_int (*getDeviceIDs)(cl_platform_id platform, cl_device_type type, cl_uint entries, cl_device_id* devices,
                           cl_uint* count) = nullptr;
    cl_int (*getDeviceInfo)(cl_device_id device, cl_device_info name, size_t size, void* value,
                            size_t* sizeReturned) = nullptr;

    bool IsComplete() const { return getPlatformIDs && getPlatformInfo && getDeviceIDs && getDeviceInfo; }
};

// Opens the library once per process (it stays loaded: the platform and
// device ids it gives out point into it) and gives its functions; null with
// the reason in `message` when it cannot be opened or lacks a function.
const OpenCLFunctionTable* LoadOpenCLLibrary(wxString& message);

// The name of an error code of OpenCL 1.0 ("CL_OUT_OF_RESOURCES"), and
// -1001 "CL_PLATFORM_NOT_FOUND_KHR"; "unknown opencl error" for any other.
wxString GetOpenCLErrorName(cl_int code);

// Runs the table's platform-count query with the process's
// segmentation-fault handler replaced for its duration; a fault on the
// calling thread comes back as `crashed` instead of ending the process. A
// fault on another thread meanwhile goes to the previous handler.
cl_int GuardedPlatformCount(const OpenCLFunctionTable& functions, cl_uint& count, bool& crashed);
