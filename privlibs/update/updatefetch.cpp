#include "privlibs/update/updatefetch.h"

#include <cstdint>
#include <memory>

#include <wx/log.h>
#include <wx/protocol/protocol.h>
#include <wx/stream.h>
#include <wx/url.h>

#include "foundation/clock.h"

namespace {

bool g_requestRunning = false;

constexpr int64_t kMillisecondsPerSecond = 1000;

} // namespace

UpdateRequestGuard::UpdateRequestGuard() : m_held(!g_requestRunning)
{
    if (m_held)
        g_requestRunning = true;
}

UpdateRequestGuard::~UpdateRequestGuard()
{
    if (m_held)
        g_requestRunning = false;
}

bool UpdateRequestGuard::IsRequestRunning()
{
    return g_requestRunning;
}

FetchResult FetchUpdateAnswer(const wxString& url, const FetchLimits& limits, std::string& answer)
{
    answer.clear();
    UpdateRequestGuard guard;
    if (!guard.IsHeld())
        return FetchResult::kRefused;

    // The toolkit reports its socket and protocol failures through the log;
    // the check reports them once, in its own words.
    wxLogNull quiet;
    wxURL address(url);
    if (!address.IsOk())
        return FetchResult::kBadAddress;

    const int64_t deadline = GetMilliseconds() + limits.timeoutSeconds * kMillisecondsPerSecond;
    wxProtocol& protocol = address.GetProtocol();
    protocol.SetTimeout(limits.timeoutSeconds);
    std::unique_ptr<wxInputStream> stream(address.GetInputStream());
    if (!stream)
        return GetMilliseconds() >= deadline ? FetchResult::kTimedOut : FetchResult::kNoStream;

    // The stream knows the answer's length when the server sent one; it
    // then ends by itself, and waiting for more would only run into the
    // time limit on a connection that stays open.
    const size_t length = stream->GetSize();
    const bool knownLength = length != static_cast<size_t>(-1);
    std::string body;
    for (;;) {
        if (knownLength && body.size() >= length)
            break;
        // Blocking reads of the socket ignore its time limit: each byte is
        // waited for within what is left of the request's time.
        const int64_t left = deadline - GetMilliseconds();
        if (left <= 0)
            return FetchResult::kTimedOut;
        if (!protocol.WaitForRead(static_cast<long>(left / kMillisecondsPerSecond),
                                  static_cast<long>(left % kMillisecondsPerSecond)))
            return FetchResult::kTimedOut;
        char byte = 0;
        stream->Read(&byte, 1);
        if (stream->LastRead() != 1)
            break;
        if (body.size() >= limits.maxBytes)
            return FetchResult::kTooLarge;
        body += byte;
    }
    answer.swap(body);
    return FetchResult::kOk;
}
