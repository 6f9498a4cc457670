// The client procedures through which libtiff reads and writes our streams.
// The handle libtiff passes back is the reader or writer (a FormatBase);
// the stream is its file. The stream belongs to whoever opened it, so
// libtiff's close does nothing.
#pragma once

#include <tiffio.h>

// Reads from the stream; the count read.
tmsize_t TiffReadStream(thandle_t handle, void* data, tmsize_t size);
// For the direction a handle does not go: always -1.
tmsize_t TiffRefuseTransfer(thandle_t handle, void* data, tmsize_t size);
// Seeks from the start, the current position or the end; the new position,
// or (toff_t)-1 when the stream cannot go there.
toff_t TiffSeekStream(thandle_t handle, toff_t offset, int whence);
int TiffCloseNothing(thandle_t handle);
toff_t TiffStreamSize(thandle_t handle);
// Maps the whole stream when its size fits in 32 bits.
int TiffMapStream(thandle_t handle, void** base, toff_t* size);
void TiffUnmapStream(thandle_t handle, void* base, toff_t size);
