// One HTTP GET to the update server through the toolkit's URL classes, with
// the limits an answer of a few short lines never reaches: a time limit for
// the whole request and a size limit for the answer. Only one request runs
// at a time; the socket waits of the toolkit let the event loop run, so a
// second check could otherwise start inside the first.
#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

constexpr int kUpdateTimeoutSeconds = 15;
constexpr size_t kMaxUpdateAnswerBytes = 64 * 1024;

enum class FetchResult {
    kOk,
    // Another request is running.
    kRefused,
    // The address is not one the toolkit can open.
    kBadAddress,
    // No connection, or the server answered with an error status.
    kNoStream,
    // The time limit ran out (or the connection broke while waiting).
    kTimedOut,
    kTooLarge,
};

struct FetchLimits {
    int timeoutSeconds = kUpdateTimeoutSeconds;
    size_t maxBytes = kMaxUpdateAnswerBytes;
};

// Reads the body of the answer to `url` into `answer`, one byte at a time
// until the stream ends. Anything but kOk leaves `answer` empty.
FetchResult FetchUpdateAnswer(const wxString& url, const FetchLimits& limits, std::string& answer);

// Holds the single request slot for its life when it was free.
class UpdateRequestGuard {
public:
    UpdateRequestGuard();
    ~UpdateRequestGuard();
    UpdateRequestGuard(const UpdateRequestGuard&) = delete;
    UpdateRequestGuard& operator=(const UpdateRequestGuard&) = delete;

    // False when another guard held the slot already.
    bool IsHeld() const { return m_held; }
    static bool IsRequestRunning();

private:
    bool m_held;
};
