// libtiff's error and warning handlers, installed once for the whole
// process and, for the TIFFs of our readers and writers, per TIFF: libtiff's
// messages become codec errors and warnings while the TIFF message switch
// of the codec settings is on. The TIFF reader turns
// the switch off while it reads the header of the file whose header it
// read last, so that reading a description and then opening the same
// file does not repeat libtiff's header messages.
#pragma once

#include <tiffio.h>

#include <cstdarg>
#include <cstddef>

#include "foundation/qelstring.h"

class FormatBase;

// The longest text a libtiff message becomes; longer ones are cut.
constexpr size_t kTiffMessageLimit = 520;

// Installs the handlers (safe to call more than once).
void InstallTiffMessageHandlers();

// TIFFClientOpen for a reader or writer, which is also the client data
// handed to the procedures. The TIFF gets handlers of its own that pass
// libtiff's messages on as the process-wide ones do and also keep them as
// the owner's last message.
TIFF* OpenTiffFor(FormatBase* owner, const char* name, const char* mode, TIFFReadWriteProc read,
                  TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size,
                  TIFFMapFileProc map, TIFFUnmapFileProc unmap);

// The message formatted with its arguments, cut at kTiffMessageLimit
// bytes, without a leading ": " (left by messages that begin with an empty
// file name).
string FormatTiffMessage(const char* format, va_list arguments);
// Messages that are never passed on: ReferenceBlackWhite values with a
// zero denominator, which libtiff repairs itself.
bool IsIgnoredTiffMessage(const char* text);

// Turns the message switch on unless the header of a file of this name was
// the last one read; remembers the name.
void ChooseTiffMessagesForFile(const char* name);
// The switch itself; returns the previous setting.
bool SetTiffMessages(bool on);
