// Whether the computer offers OpenCL compute devices: the platforms and
// their devices, enumerated once per context (the program uses one for the
// whole process), with a crash guard around the first platform query, the
// outcome recorded in the settings ("OpenCL/Status"), and the usable
// devices listed with a preferred one.
//
// Devices are scored: one point when the platform's name, one when the
// device's name contains "nvidia", "amd", "ati" or "accel"; a CPU device
// loses 1000. The highest score is preferred, the first of equal ones.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "foundation/ptrlist.h"
#include "foundation/qelthread.h"
#include "libs/wxfuncs/openclloader.h"

// Where a context gets the library's functions from: the real library, or
// a table of a test's own. Null with a reason when there is none.
using OpenCLFunctionSource = const OpenCLFunctionTable* (*)(wxString& message);

// One enumeration's tables. Device d of platform p sits at d × P + p (P the
// number of platforms).
class OpenClContext {
public:
    explicit OpenClContext(OpenCLFunctionSource source = &LoadOpenCLLibrary);
    OpenClContext(const OpenClContext&) = delete;
    OpenClContext& operator=(const OpenClContext&) = delete;

    // The one-time enumeration; a run that found no platform runs again at
    // the next call. Failures leave their text in `message`.
    void Detect(wxString& message);

    cl_uint GetPlatformCount() const;
    wxString GetPlatformName(cl_uint platform) const;
    cl_uint GetDeviceCount(cl_uint platform) const;
    cl_uint GetTotalDeviceCount() const;
    wxString GetDeviceName(cl_uint platform, cl_uint device) const;
    cl_device_type GetDeviceType(cl_uint platform, cl_uint device) const;
    cl_device_id GetDeviceId(cl_uint platform, cl_uint device) const;
    // The preferred device; false when there is none.
    bool GetPreferredDevice(cl_uint& platform, cl_uint& device) const;

    // The score of a device by its platform's and its own name and type.
    static int32_t ScoreDevice(const wxString& platformName, const wxString& deviceName, cl_device_type type);

private:
    struct Device {
        cl_device_id id = nullptr;
        wxString name;
        cl_device_type type = 0;
    };

    void Enumerate(const OpenCLFunctionTable& functions, wxString& message);
    void EnumerateDevices(const OpenCLFunctionTable& functions, cl_uint platform, int32_t& bestScore,
                          wxString& message);
    size_t Slot(cl_uint platform, cl_uint device) const;
    const Device* FindDevice(cl_uint platform, cl_uint device) const;

    OpenCLFunctionSource m_source;
    QelThreadLock m_initLock;
    std::vector<cl_platform_id> m_platformIds;
    std::vector<wxString> m_platformNames;
    std::vector<cl_uint> m_deviceCounts;
    std::vector<Device> m_devices;
    bool m_hasPreferred = false;
    cl_uint m_preferredPlatform = 0;
    cl_uint m_preferredDevice = 0;
};

// The process's context over the real library.
OpenClContext& GetOpenClContext();

// A user of the OpenCL tables. The handles of the process are counted; the
// first one opens the shared state, the last one closes it.
class ThreadSafeOpenCLHandle {
public:
    explicit ThreadSafeOpenCLHandle(OpenClContext& context);
    virtual ~ThreadSafeOpenCLHandle();
    ThreadSafeOpenCLHandle(const ThreadSafeOpenCLHandle&) = delete;
    ThreadSafeOpenCLHandle& operator=(const ThreadSafeOpenCLHandle&) = delete;

    OpenClContext& GetContext() const { return m_context; }
    // Empty, or the text of the enumeration's last failure.
    wxString& Message() { return m_message; }
    const wxString& GetMessage() const { return m_message; }

    static int GetHandleCount();

private:
    OpenClContext& m_context;
    wxString m_message;
};

void DetectOpenCL(ThreadSafeOpenCLHandle& handle);
// DetectOpenCL, then the number of devices of all platforms.
int CountOpenCLDevices(ThreadSafeOpenCLHandle& handle);

class OpenCLDeviceInfo {
public:
    OpenCLDeviceInfo(cl_uint deviceIndex, cl_uint platformIndex, const wxString& name,
                     ThreadSafeOpenCLHandle* handle);
    cl_uint GetDeviceIndex() const { return m_deviceIndex; }
    cl_uint GetPlatformIndex() const { return m_platformIndex; }
    // Platform name, "-", device name, "-<platform>-<device>".
    const wxString& GetName() const { return m_name; }
    ThreadSafeOpenCLHandle* GetHandle() const { return m_handle; }

private:
    cl_uint m_deviceIndex;
    cl_uint m_platformIndex;
    wxString m_name;
    ThreadSafeOpenCLHandle* m_handle;
};

// The settings the manager reads and writes (the product's scope).
extern const char* const kOpenCLUseKey;
extern const char* const kOpenCLStatusKey;
extern const char* const kOpenCLAvailableStatus;

class OpenCLManager {
public:
    // Reads "OpenCL/use" (missing counts as 1) and probes unless it is 0.
    // Without a context, the process's one.
    explicit OpenCLManager(bool includeCpuDevices, OpenClContext* context = nullptr);
    ~OpenCLManager();
    OpenCLManager(const OpenCLManager&) = delete;
    OpenCLManager& operator=(const OpenCLManager&) = delete;

    // Enumerates (once), stores "OpenCL/Status" and lists the devices.
    void Probe();
    // Lists the devices of every platform, in platform order, leaving out
    // CPU devices unless they are included. Returns the list's count.
    uint64_t ListDevices();

    bool IsUsed() const { return m_use; }
    bool IsAvailable() const { return m_available; }
    bool HasHandle() const { return m_handle != nullptr; }
    uint64_t GetDeviceCount() const { return m_devices.Count(); }
    const OpenCLDeviceInfo* GetDevice(uint64_t index) const { return m_devices[index]; }

private:
    OpenClContext& m_context;
    std::unique_ptr<ThreadSafeOpenCLHandle> m_handle;
    bool m_use = true;
    bool m_available = false;
    bool m_includeCpuDevices;
    QelThreadLock m_managerLock;
    DynList<OpenCLDeviceInfo> m_devices;
};

// A manager over the process's context, in the form the image application
// keeps it (knImageApp::SetOpenCLManagerFactory).
std::shared_ptr<void> NewOpenCLManager(bool includeCpuDevices);
