// How codecs report errors and warnings to the application, and the retry
// question after a short write.
//
// Texts are passed on as data: a callback must never use a text as a
// format string (texts may hold file names). Codecs that put a name into a
// text build it with FormatPositional, with the name as an argument.
#pragma once

#include <cstdint>
#include <cstddef>

#include <wx/string.h>

#include "foundation/qelstring.h"

class FormatEncoder;

// Message codes.
constexpr int kCodecError = -2;
constexpr int kCodecWarning = 1;

// The text passed to the retry callback after a short write.
constexpr const char* kWriteErrorText = "File write error (disk full?)";

using CodecErrorCallback = void (*)(const char* text);
using CodecWarningCallback = void (*)(const char* text);
// True asks for another attempt.
using CodecRetryCallback = bool (*)(const char* text);

// Installed once by the application before the first codec is registered;
// null removes a callback.
void SetCodecErrorCallback(CodecErrorCallback callback);
void SetCodecWarningCallback(CodecWarningCallback callback);
void SetCodecRetryCallback(CodecRetryCallback callback);
// The warning callback installed now (null for none), so that a caller that
// puts in its own for a while can put it back.
CodecWarningCallback GetCodecWarningCallback();

// While off, errors and warnings are stored but reach no callback. The
// retry callback is not affected. Returns the previous setting.
bool EnableCodecCallbacks(bool enable);
bool AreCodecCallbacksEnabled();

// Stores the text (when given) as the calling thread's last codec message
// and passes errors (kCodecError) and warnings (kCodecWarning) to their
// callbacks. False for an error, true for any other code. Readers and
// writers report through FormatBase::Report, which also keeps the text on
// the object.
bool ReportCodecMessage(int code, const char* text);
inline bool ReportCodecError(const char* text)
{
    return ReportCodecMessage(kCodecError, text);
}
inline bool ReportCodecWarning(const char* text)
{
    return ReportCodecMessage(kCodecWarning, text);
}

// The text of the most recent error or warning reported on the calling
// thread (a copy): each thread has its own, so a save thread's error never
// shows as the GUI thread's. Clearing clears the calling thread's.
string GetLastCodecMessage();
void ClearLastCodecMessage();

// Writes all bytes to the encoder's file. After a short write the retry
// callback is asked with kWriteErrorText, and the rest is written again
// while it answers true. False when the bytes could not all be written.
bool WriteWithRetry(FormatEncoder* encoder, const void* bytes, size_t length);

// The question the application puts to the user: the failure text
// followed by the translated "Retry?" line.
wxString BuildRetryQuestion(const char* failureText);
