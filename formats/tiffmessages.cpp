#include "formats/tiffmessages.h"

#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/formatbase.h"

namespace {

std::mutex g_lastNameLock;

string& LastTiffFileName()
{
    static string name;
    return name;
}

void PassOn(int code, const char* format, va_list arguments, FormatBase* owner = nullptr)
{
    if (!GetCodecSettings().tiffMessages || !format)
        return;
    string text = FormatTiffMessage(format, arguments);
    if (text.IsEmpty() || IsIgnoredTiffMessage(text))
        return;
    if (owner)
        owner->SetLastMessage(text);
    ReportCodecMessage(code, text);
}

// The handlers of one TIFF; answering 1 keeps the process-wide handlers
// from passing the same message on again.
int OwnedTiffErrorHandler(TIFF*, void* owner, const char*, const char* format, va_list arguments)
{
    PassOn(kCodecError, format, arguments, static_cast<FormatBase*>(owner));
    return 1;
}

int OwnedTiffWarningHandler(TIFF*, void* owner, const char*, const char* format, va_list arguments)
{
    PassOn(kCodecWarning, format, arguments, static_cast<FormatBase*>(owner));
    return 1;
}

void TiffErrorHandler(const char* module, const char* format, va_list arguments)
{
    // The module is the name of a libtiff routine: nothing for the user.
    (void)module;
    PassOn(kCodecError, format, arguments);
}

void TiffWarningHandler(const char* module, const char* format, va_list arguments)
{
    (void)module;
    PassOn(kCodecWarning, format, arguments);
}

} // namespace

void InstallTiffMessageHandlers()
{
    TIFFSetErrorHandler(&TiffErrorHandler);
    TIFFSetWarningHandler(&TiffWarningHandler);
}

TIFF* OpenTiffFor(FormatBase* owner, const char* name, const char* mode, TIFFReadWriteProc read,
                  TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size,
                  TIFFMapFileProc map, TIFFUnmapFileProc unmap)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, &OwnedTiffErrorHandler, owner);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &OwnedTiffWarningHandler, owner);
    TIFF* tiff = TIFFClientOpenExt(name, mode, owner, read, write, seek, close, size, map, unmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

string FormatTiffMessage(const char* format, va_list arguments)
{
    char text[kTiffMessageLimit + 1];
    va_list copy;
    va_copy(copy, arguments);
    // vsnprintf never writes past the buffer and always terminates it.
    int length = std::vsnprintf(text, sizeof text, format ? format : "", copy);
    va_end(copy);
    if (length < 0)
        return string();
    const char* start = text;
    if (start[0] == ':' && start[1] == ' ')
        start += 2;
    return string(start);
}

bool IsIgnoredTiffMessage(const char* text)
{
    return text && std::strncmp(text, "ReferenceBlackWhite", 19) == 0 &&
           std::strstr(text, "zero denominator") != nullptr;
}

void ChooseTiffMessagesForFile(const char* name)
{
    std::lock_guard<std::mutex> guard(g_lastNameLock);
    string& last = LastTiffFileName();
    const char* current = name ? name : "";
    GetCodecSettings().tiffMessages = !(last == current);
    last = current;
}

bool SetTiffMessages(bool on)
{
    return GetCodecSettings().tiffMessages.exchange(on);
}
