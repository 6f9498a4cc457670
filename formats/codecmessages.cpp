#include "formats/codecmessages.h"

#include <atomic>

#include "formats/formatencoder.h"
#include "foundation/qelfile.h"
#include "foundation/translate.h"

namespace {

std::atomic<CodecErrorCallback> g_errorCallback{nullptr};
std::atomic<CodecWarningCallback> g_warningCallback{nullptr};
std::atomic<CodecRetryCallback> g_retryCallback{nullptr};
std::atomic<bool> g_callbacksEnabled{true};

// One per thread: a save thread and the GUI thread can both report, and
// neither reads the other's.
string& LastMessage()
{
    thread_local string text;
    return text;
}

// The most a single stream write takes.
constexpr size_t kLargestWrite = 0x40000000;

} // namespace

void SetCodecErrorCallback(CodecErrorCallback callback)
{
    g_errorCallback = callback;
}

void SetCodecWarningCallback(CodecWarningCallback callback)
{
    g_warningCallback = callback;
}

CodecWarningCallback GetCodecWarningCallback()
{
    return g_warningCallback;
}

void SetCodecRetryCallback(CodecRetryCallback callback)
{
    g_retryCallback = callback;
}

bool EnableCodecCallbacks(bool enable)
{
    return g_callbacksEnabled.exchange(enable);
}

bool AreCodecCallbacksEnabled()
{
    return g_callbacksEnabled;
}

bool ReportCodecMessage(int code, const char* text)
{
    if (text)
        LastMessage() = text;
    if (text && g_callbacksEnabled) {
        if (code == kCodecError) {
            if (CodecErrorCallback callback = g_errorCallback)
                callback(text);
        } else if (code == kCodecWarning) {
            if (CodecWarningCallback callback = g_warningCallback)
                callback(text);
        }
    }
    return code != kCodecError;
}

string GetLastCodecMessage()
{
    return LastMessage();
}

void ClearLastCodecMessage()
{
    LastMessage() = "";
}

bool WriteWithRetry(FormatEncoder* encoder, const void* bytes, size_t length)
{
    QelFile* file = encoder ? encoder->GetFile() : nullptr;
    if (!file)
        return false;
    const auto* source = static_cast<const uint8_t*>(bytes);
    size_t written = 0;
    while (written < length) {
        size_t piece = length - written;
        if (piece > kLargestWrite)
            piece = kLargestWrite;
        uint32_t done = file->Write(source + written, static_cast<uint32_t>(piece));
        if (done > piece)
            done = static_cast<uint32_t>(piece);
        written += done;
        if (done == piece)
            continue;
        CodecRetryCallback retry = g_retryCallback;
        if (!retry || !retry(kWriteErrorText))
            return false;
    }
    return true;
}

wxString BuildRetryQuestion(const char* failureText)
{
    return FormatTranslated(TranslateText("%s\nRetry?"), wxString::FromUTF8(failureText ? failureText : ""));
}
