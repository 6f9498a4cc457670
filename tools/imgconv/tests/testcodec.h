// A small uncompressed format for the conversion tests, never part of the
// program. Little-endian layout:
//   "AMPTEST1", width u32, height u32, pixel format code i32, horizontal
//   and vertical dpi x 100 u32, bottom-up flag u8 (rows stored from the
//   bottom), ICC profile size u32 and bytes, camera make size u32 and bytes
//   (carried as the metadata entry Exif.Image.Make; 0: no metadata), rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/formatcodec.h"
#include "foundation/pixelformat.h"

struct TestFormat {
    const char* description;
    const char* extensions;
    std::vector<PixelFormat> accepted;
    bool bottomUp = false;
    int failAtRow = -1;     // the writer reports a failure at this row
};

// The codecs the tests register, all reading the same files.
extern const TestFormat kTestTopDown;   // "ampt": 19, 22
extern const TestFormat kTestBottomUp;  // "amptb": 20, rows from the bottom
extern const TestFormat kTestGray;      // "amptg": 10
extern const TestFormat kTestFailing;   // "amptf": 19, fails at row 1

void RegisterTestCodecs();

// The content of a test file, written and read without the codec layer.
struct TestImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t formatCode = 0;
    uint32_t horizontalDpi100 = 0;
    uint32_t verticalDpi100 = 0;
    bool bottomUp = false;
    std::string icc;
    std::string make;
    std::string rows;   // as stored, in file order
};

std::string EncodeTestImage(const TestImage& image);
bool DecodeTestImage(const std::string& bytes, TestImage& image);
