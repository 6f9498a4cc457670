/*
 * Finds the OpenCL platforms and devices, keeps their names, types and ids in an OpenClContext,
 * and offers them as a list through OpenCLManager. The manager reads the use setting, creates a
 * handle and has the context detect; the outcome goes into the status setting, and devices are
 * listed only if there are some. Detection takes the context's m_initLock first and then
 * HandleLock briefly around the queries, an order that new code has to keep. Once platforms are
 * found, the context keeps its result for later handles.
 */
#include "libs/wxfuncs/openclmanager.h"

#include <climits>

#include "foundation/settings.h"

const char* const kOpenCLUseKey = "OpenCL/use";
const char* const kOpenCLStatusKey = "OpenCL/Status";
const char* const kOpenCLAvailableStatus = "Available.";

namespace {

constexpr size_t kNameBufferSize = 1024;
constexpr int32_t kVendorPoint = 1;
// Far larger than the two points a vendor can earn, so it always decides against a CPU.
constexpr int32_t kCpuPenalty = 1000;
const char* const kPreferredVendorWords[] = {"nvidia", "amd", "ati", "accel"};

// Serialises every call into the library and the handle count.
QelThreadLock& HandleLock()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static QelThreadLock lock("ThreadSafeOpenCLHandleLock");
    return lock;
}

// What the handles share while any exists.
struct SharedOpenCLState {
    int handles = 0;
};
// Null while no handle exists: the first handle creates it and the last deletes it, both under
// HandleLock.
SharedOpenCLState* g_sharedState = nullptr;

bool ContainsVendorWord(const wxString& name)
{
    for (const char* word : kPreferredVendorWords)
        if (name.Find(word) != wxNOT_FOUND)
            return true;
    return false;
}

// The text of a name query, cut at the buffer's end and at its first zero.
wxString NameFromBuffer(const char* buffer)
{
    return wxString::FromUTF8(buffer);
}

} // namespace

OpenClContext::OpenClContext(OpenCLFunctionSource source)
    : m_source(source), m_initLock("OpenClContext::m_initLock")
{
}

// A device without the CPU bit scores 0 to 2, one with it -1000 to -998, so a CPU is preferred
// only when there is nothing else.
int32_t OpenClContext::ScoreDevice(const wxString& platformName, const wxString& deviceName, cl_device_type type)
{
    int32_t score = 0;
    if (ContainsVendorWord(platformName))
        score += kVendorPoint;
    if (ContainsVendorWord(deviceName))
        score += kVendorPoint;
    if (type & kClDeviceTypeCpu)
        score -= kCpuPenalty;
    return score;
}

void OpenClContext::Detect(wxString& message)
{
    QelThreadLocker hold(m_initLock, __LINE__, __FILE__);
    // A filled platform list means detection is done, and `message` stays as it was. A failed
    // attempt leaves the list empty, so the next call tries again.
    if (!m_platformIds.empty())
        return;
    const OpenCLFunctionTable* functions = m_source ? m_source(message) : nullptr;
    if (!functions || !functions->IsComplete()) {
        // A reason given by the source is kept; this text only fills in for a missing one.
        if (message.empty())
            message = "OpenCL is not installed.";
        return;
    }
    Enumerate(*functions, message);
}

void OpenClContext::Enumerate(const OpenCLFunctionTable& functions, wxString& message)
{
    // The names are appended one by one below, so the lists must start empty for index p to mean
    // the same platform in all of them.
    m_platformNames.clear();
    m_deviceCounts.clear();
    m_devices.clear();
    m_hasPreferred = false;

    cl_uint count = 0;
    bool crashed = false;
    cl_int error;
    {
        QelThreadLocker hold(HandleLock(), __LINE__, __FILE__);
        error = GuardedPlatformCount(functions, count, crashed);
    }
    // Tested before the error code, because a crash comes back with kClSuccess.
    if (crashed) {
        message = "OpenCL crashed on clGetPlatformIDs";
        return;
    }
    if (error != kClSuccess) {
        message = GetOpenCLErrorName(error);
        return;
    }
    if (count == 0) {
        message = "OpenCL is available, but reports no platforms.";
        return;
    }

    std::vector<cl_platform_id> ids(count, nullptr);
    cl_uint listed = 0;
    {
        QelThreadLocker hold(HandleLock(), __LINE__, __FILE__);
        error = functions.getPlatformIDs(count, ids.data(), &listed);
    }
    if (error != kClSuccess) {
        message = GetOpenCLErrorName(error);
        return;
    }
    // The library may list fewer than it counted.
    if (listed < count)
        ids.resize(listed);
    if (ids.empty()) {
        message = "OpenCL is available, but reports no platforms.";
        return;
    }
    for (cl_platform_id id : ids) {
        char name[kNameBufferSize] = {};
        {
            QelThreadLocker hold(HandleLock(), __LINE__, __FILE__);
            // The zeroed buffer and the size less one keep a final zero even if the name fills it.
            // A platform whose name cannot be read stays in the list with an empty name.
            if (functions.getPlatformInfo(id, kClPlatformName, sizeof(name) - 1, name, nullptr) != kClSuccess)
                name[0] = 0;
        }
        name[sizeof(name) - 1] = 0;
        m_platformNames.push_back(NameFromBuffer(name));
    }
    // Set only after the platform queries are through, since a filled list tells Detect that the
    // work is done. It must precede the device loop, which derives its slots from the number of
    // platforms.
    m_platformIds = ids;
    m_deviceCounts.assign(m_platformIds.size(), 0);

    // Below the lowest possible score of -1000, so the first device found becomes the preferred
    // one even if it is a CPU.
    int32_t bestScore = INT32_MIN;
    for (cl_uint p = 0; p < m_platformIds.size(); ++p)
        EnumerateDevices(functions, p, bestScore, message);

    // Replaces an error text left by a single platform; if another platform has devices, that text
    // remains.
    if (GetTotalDeviceCount() == 0)
        message = wxString::Format("OpenCL reports %u platforms, but no available devices.",
                                   static_cast<unsigned>(m_platformIds.size()));
}

// Adds the devices of platform p to the shared table and raises `bestScore` when one of them beats
// it. On an error the platform's count stays 0, and enumeration goes on with the next platform.
void OpenClContext::EnumerateDevices(const OpenCLFunctionTable& functions, cl_uint p, int32_t& bestScore,
                                     wxString& message)
{
    const cl_platform_id platform = m_platformIds[p];
    cl_uint count = 0;
    cl_int error;
    {
        QelThreadLocker hold(HandleLock(), __LINE__, __FILE__);
        error = functions.getDeviceIDs(platform, kClDeviceTypeAll, 0, nullptr, &count);
    }
    if (error != kClSuccess) {
        m_deviceCounts[p] = 0;
        message = GetOpenCLErrorName(error);
        return;
    }
    std::vector<cl_device_id> ids(count, nullptr);
    cl_uint listed = 0;
    // Without devices the second query is skipped; `error` is still kClSuccess then, and the count
    // is stored as 0.
    if (count > 0) {
        QelThreadLocker hold(HandleLock(), __LINE__, __FILE__);
        error = functions.getDeviceIDs(platform, kClDeviceTypeAll, count, ids.data(), &listed);
    }
    if (error != kClSuccess) {
        // This platform offers no device; the others keep theirs.
        m_deviceCounts[p] = 0;
        message = GetOpenCLErrorName(error);
        return;
    }
    if (listed < count)
        count = listed;
    m_deviceCounts[p] = count;

    const size_t platforms = m_platformIds.size();
    for (cl_uint d = 0; d < count; ++d) {
        // The table holds device 0 of each platform, then device 1 of each, and so on, as in Slot.
        // With 3 platforms, device 2 of platform 1 is in slot 2 * 3 + 1 = 7. Platforms with fewer
        // devices leave gaps, which the device counts keep out of reach.
        const size_t slot = static_cast<size_t>(d) * platforms + p;
        if (m_devices.size() <= slot)
            m_devices.resize(slot + 1);
        // Valid only within this pass, as the next resize may move the elements.
        Device& device = m_devices[slot];
        device.id = ids[d];

        char name[kNameBufferSize] = {};
        cl_device_type type = 0;
        cl_int nameError;
        {
            QelThreadLocker hold(HandleLock(), __LINE__, __FILE__);
            nameError = functions.getDeviceInfo(device.id, kClDeviceName, sizeof(name) - 1, name, nullptr);
            // An unreadable type becomes 0, which has no CPU bit and so brings no penalty.
            if (functions.getDeviceInfo(device.id, kClDeviceType, sizeof(type), &type, nullptr) != kClSuccess)
                type = 0;
        }
        name[sizeof(name) - 1] = 0;
        // The numbers are padded to two places: device 0 of platform 1 becomes "UnknownDevice_ 1_
        // 0".
        device.name = nameError == kClSuccess ? NameFromBuffer(name)
                                              : wxString::Format("UnknownDevice_%2d_%2d", static_cast<int>(p),
                                                                 static_cast<int>(d));
        device.type = type;

        const int32_t score = ScoreDevice(m_platformNames[p], device.name, device.type);
        // On equal scores the earlier device stays preferred.
        if (score > bestScore) {
            bestScore = score;
            m_hasPreferred = true;
            m_preferredPlatform = p;
            m_preferredDevice = d;
        }
    }
}

size_t OpenClContext::Slot(cl_uint platform, cl_uint device) const
{
    return static_cast<size_t>(device) * m_platformIds.size() + platform;
}

// Checks against the platform's own count, not just the table size, because a slot inside the
// table may be a gap. The getters turn null into an empty name, type 0 or a null id.
const OpenClContext::Device* OpenClContext::FindDevice(cl_uint platform, cl_uint device) const
{
    if (platform >= m_deviceCounts.size() || device >= m_deviceCounts[platform])
        return nullptr;
    const size_t slot = Slot(platform, device);
    return slot < m_devices.size() ? &m_devices[slot] : nullptr;
}

cl_uint OpenClContext::GetPlatformCount() const
{
    return static_cast<cl_uint>(m_platformIds.size());
}

wxString OpenClContext::GetPlatformName(cl_uint platform) const
{
    return platform < m_platformNames.size() ? m_platformNames[platform] : wxString();
}

cl_uint OpenClContext::GetDeviceCount(cl_uint platform) const
{
    return platform < m_deviceCounts.size() ? m_deviceCounts[platform] : 0;
}

cl_uint OpenClContext::GetTotalDeviceCount() const
{
    cl_uint total = 0;
    for (cl_uint count : m_deviceCounts)
        total += count;
    return total;
}

wxString OpenClContext::GetDeviceName(cl_uint platform, cl_uint device) const
{
    const Device* found = FindDevice(platform, device);
    return found ? found->name : wxString();
}

cl_device_type OpenClContext::GetDeviceType(cl_uint platform, cl_uint device) const
{
    const Device* found = FindDevice(platform, device);
    return found ? found->type : 0;
}

cl_device_id OpenClContext::GetDeviceId(cl_uint platform, cl_uint device) const
{
    const Device* found = FindDevice(platform, device);
    return found ? found->id : nullptr;
}

bool OpenClContext::GetPreferredDevice(cl_uint& platform, cl_uint& device) const
{
    // Without a preferred device both arguments keep their values.
    if (!m_hasPreferred)
        return false;
    platform = m_preferredPlatform;
    device = m_preferredDevice;
    return true;
}

OpenClContext& GetOpenClContext()
{
    static OpenClContext context;
    return context;
}

ThreadSafeOpenCLHandle::ThreadSafeOpenCLHandle(OpenClContext& context) : m_context(context)
{
    QelThreadLocker hold(HandleLock(), __LINE__, __FILE__);
    if (!g_sharedState)
        g_sharedState = new SharedOpenCLState;
    ++g_sharedState->handles;
}

// The last handle deletes the shared count only; the context keeps the platforms and devices it
// found.
ThreadSafeOpenCLHandle::~ThreadSafeOpenCLHandle()
{
    QelThreadLocker hold(HandleLock(), __LINE__, __FILE__);
    if (g_sharedState && --g_sharedState->handles == 0) {
        delete g_sharedState;
        g_sharedState = nullptr;
    }
}

int ThreadSafeOpenCLHandle::GetHandleCount()
{
    QelThreadLocker hold(HandleLock(), __LINE__, __FILE__);
    return g_sharedState ? g_sharedState->handles : 0;
}

void DetectOpenCL(ThreadSafeOpenCLHandle& handle)
{
    handle.GetContext().Detect(handle.Message());
}

int CountOpenCLDevices(ThreadSafeOpenCLHandle& handle)
{
    DetectOpenCL(handle);
    const cl_uint total = handle.GetContext().GetTotalDeviceCount();
    // Capped, because a larger total would not fit the int.
    return total > static_cast<cl_uint>(INT_MAX) ? INT_MAX : static_cast<int>(total);
}

OpenCLDeviceInfo::OpenCLDeviceInfo(cl_uint deviceIndex, cl_uint platformIndex, const wxString& name,
                                   ThreadSafeOpenCLHandle* handle)
    : m_deviceIndex(deviceIndex), m_platformIndex(platformIndex), m_name(name), m_handle(handle)
{
}

OpenCLManager::OpenCLManager(bool includeCpuDevices, OpenClContext* context)
    : m_context(context ? *context : GetOpenClContext()),
      m_includeCpuDevices(includeCpuDevices),
      m_managerLock("OpenCLManager::m_managerLock")
{
    int use = 1;
    // A setting that cannot be read counts as switched on.
    if (!ReadSettingInt(kOpenCLUseKey, use))
        use = 1;
    m_use = use != 0;
    if (m_use)
        Probe();
}

OpenCLManager::~OpenCLManager()
{
    // The entries were created with new in ListDevices and given a pointer to the handle. This
    // body runs before the members are destroyed, so the handle still exists here.
    m_devices.DeleteAll();
}

void OpenCLManager::Probe()
{
    // A handle that is still held marks a successful probe. After a failed one it is gone, and a
    // further call probes again.
    if (m_handle)
        return;
    m_handle = std::make_unique<ThreadSafeOpenCLHandle>(m_context);
    m_available = CountOpenCLDevices(*m_handle) != 0;
    // Must come before the reset below, since the failure text is kept in the handle.
    WriteSettingString(kOpenCLStatusKey, m_available ? wxString(kOpenCLAvailableStatus) : m_handle->GetMessage());
    if (!m_available) {
        m_handle.reset();
        return;
    }
    ListDevices();
}

uint64_t OpenCLManager::ListDevices()
{
    QelThreadLocker hold(m_managerLock, __LINE__, __FILE__);
    if (!m_available)
        return m_devices.Count();
    for (cl_uint p = 0; p < m_context.GetPlatformCount(); ++p) {
        for (cl_uint d = 0; d < m_context.GetDeviceCount(p); ++d) {
            // Skipped devices still use up their number: if platform 0 has a CPU as device 0 and a
            // GPU as device 1, the GPU's name ends in "-0-1".
            if (!m_includeCpuDevices && (m_context.GetDeviceType(p, d) & kClDeviceTypeCpu))
                continue;
            const wxString name = m_context.GetPlatformName(p) + "-" + m_context.GetDeviceName(p, d) +
                                  wxString::Format("-%u-%u", static_cast<unsigned>(p), static_cast<unsigned>(d));
            // The device index comes before the platform index here, the reverse of the context's
            // getters.
            m_devices.Append(new OpenCLDeviceInfo(d, p, name, m_handle.get()));
        }
    }
    return m_devices.Count();
}

std::shared_ptr<void> NewOpenCLManager(bool includeCpuDevices)
{
    // The shared pointer remembers how to delete an OpenCLManager, so its destructor runs although
    // the caller holds a pointer to void. With no context given, the manager uses the one shared
    // by the process.
    return std::make_shared<OpenCLManager>(includeCpuDevices);
}
