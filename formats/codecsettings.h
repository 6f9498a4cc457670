// The codecs' fixed configuration: one process-wide record holding the
// values the writers and readers take, set when the program starts. Only
// the TIFF message switch changes at run time (the TIFF reader turns it
// per file).
#pragma once

#include <atomic>

struct CodecSettings {
    int jpegQuality = 100;          // baseline tables forced
    int pngCompressionLevel = 1;    // zlib level 0-9
    std::atomic<bool> tiffMessages{true};
    int tiffCompression = -1;       // 1 LZW, 2 Deflate, 3 JPEG, else automatic
    int tiffJpegQuality = 100;
    char tiffByteOrder = 'b';       // 'b' big-endian, 'l' little-endian
    // Taken by readers when the file states no resolution.
    double defaultHorizontalDpi = 96.0;
    double defaultVerticalDpi = 96.0;
};

CodecSettings& GetCodecSettings();
