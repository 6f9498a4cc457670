// The value that names the layout of one pixel. A format is either one of
// the predefined layouts 0-28 of PixelFormatTable, or (index 29) a layout
// described only by a colour-management pixel-type code. Six predefined
// layouts also carry such a code so that colour-managed conversion can use
// them directly.
//
// Pixel-type code bit fields: bytes per sample 0-2, colour channels 3-6,
// extra (alpha) channels 7-9, swapped order 10, big-endian 16-bit samples
// 11, inverted samples (flavour) 13, extra channel first 14, colour space
// 16-20 (3 gray, 4 RGB, 5 CMY, 6 CMYK, 7 YCbCr, 8 YUV, 9 XYZ, 10 Lab).
//
// Memory order: "RGB" names the value with red in the high bits, so the
// "24 bit RGB" (20) and "32 bit RGB" (21) formats lie in memory as blue,
// green, red; "24 bit BGR" (19) is the value 0xBBGGRR, i.e. red, green, blue
// in memory. The same holds for the 16-bit-channel formats 24-27.
#pragma once

#include <cstdint>

#include "foundation/qelstring.h"

// The predefined formats by their index into PixelFormatTable (the numbers
// are the table's and stay as they are: tables and stored values hold
// them). Memory order byte by byte, samples of 16 bits little-endian.
// Formats of fewer than 8 bits hold their first pixel in the low bits of a
// byte; the 16-bit packed formats are one little-endian value with the
// fields named.
enum PixelFormatIndex : int {
    kPixelFormatNone = 0,          // empty, invalid (1 and 6 are empty too)
    kPixelFormatPalette1 = 2,      // "2 colors paletted": 1-bit palette indices
    kPixelFormatPalette2 = 3,      // "4 colors paletted": 2-bit indices
    kPixelFormatPalette4 = 4,      // "16 colors paletted": 4-bit indices
    kPixelFormatPalette8 = 5,      // "256 colors paletted": one index byte
    kPixelFormatGray1 = 7,         // 1-bit gray levels
    kPixelFormatGray2 = 8,         // 2-bit gray levels
    kPixelFormatGray4 = 9,         // 4-bit gray levels
    kPixelFormatGray8 = 10,        // gray byte
    kPixelFormatGray16 = 11,       // gray word
    kPixelFormatGrayAlpha8 = 12,   // gray, alpha bytes
    kPixelFormatGrayAlpha16 = 13,  // gray, alpha words
    kPixelFormatRgb444 = 14,       // value: red bits 8-11, green 4-7, blue 0-3
    kPixelFormatArgb4444 = 15,     // as 14, alpha bits 12-15
    kPixelFormatRgb555 = 16,       // value: red bits 10-14, green 5-9, blue 0-4
    kPixelFormatArgb1555 = 17,     // as 16, alpha bit 15
    kPixelFormatRgb565 = 18,       // value: red bits 11-15, green 5-10, blue 0-4
    kPixelFormatBgr24 = 19,        // "24 bit BGR": red, green, blue bytes
    kPixelFormatRgb24 = 20,        // "24 bit RGB": blue, green, red bytes
    kPixelFormatRgb32 = 21,        // "32 bit RGB": blue, green, red, unused bytes
    kPixelFormatArgb32 = 22,       // "32 bit ARGB": blue, green, red, alpha bytes
    kPixelFormatCmyk32 = 23,       // "32 bit CMYK": cyan, magenta, yellow, black bytes
    kPixelFormatBgr48 = 24,        // "48 bit BGR": red, green, blue words
    kPixelFormatRgb48 = 25,        // "48 bit RGB": blue, green, red words
    kPixelFormatRgb64 = 26,        // "64 bit RGB": blue, green, red, unused words
    kPixelFormatArgb64 = 27,       // "64 bit ARGB": blue, green, red, alpha words
    kPixelFormatCmyk64 = 28,       // "64 bit CMYK": cyan, magenta, yellow, black words
};

// Colour models.
enum ColorModel : int {
    ColorModelNone = 0,
    ColorModelPaletted = 1,
    ColorModelGray = 2,
    ColorModelAlphaGray = 3,
    ColorModelRgb = 4,
    ColorModelBgr = 5,
    ColorModelArgb = 6,
    ColorModelCmyk = 7,
    ColorModelLab = 8,
};

// Colour spaces of a pixel-type code (bits 16-20).
enum LcmsColorSpace : int {
    LcmsSpaceGray = 3,
    LcmsSpaceRgb = 4,
    LcmsSpaceCmy = 5,
    LcmsSpaceCmyk = 6,
    LcmsSpaceYCbCr = 7,
    LcmsSpaceYuv = 8,
    LcmsSpaceXyz = 9,
    LcmsSpaceLab = 10,
};

// Field accessors of a pixel-type code.
constexpr int LcmsBytes(uint32_t code) { return static_cast<int>(code & 7); }
constexpr int LcmsChannels(uint32_t code) { return static_cast<int>((code >> 3) & 15); }
constexpr int LcmsExtra(uint32_t code) { return static_cast<int>((code >> 7) & 7); }
constexpr bool LcmsSwapped(uint32_t code) { return (code >> 10) & 1; }
constexpr bool LcmsBigEndian(uint32_t code) { return (code >> 11) & 1; }
constexpr bool LcmsFlavour(uint32_t code) { return (code >> 13) & 1; }
constexpr bool LcmsExtraFirst(uint32_t code) { return (code >> 14) & 1; }
constexpr int LcmsSpace(uint32_t code) { return static_cast<int>((code >> 16) & 31); }

// One row of the predefined-format table.
struct PixelFormatTableRow {
    int bitsPerPixel;
    int bitsPerChannel;
    int channels;      // including alpha
    int colorChannels;
    bool alpha;
    int colorModel;
    const char* name;         // null for the empty rows
    const char* displayName;  // null when the name is also the display name
};

// Rows 0-28 are the predefined formats; row 29 is all zero and stands for a
// format described by its code.
extern const PixelFormatTableRow PixelFormatTable[30];

// The pixel-type code of each predefined index (0 for the table-only ones).
constexpr uint32_t LcmsTypeMap(int index)
{
    switch (index) {
    case kPixelFormatGray8: return 0x30009;    // gray, 1 channel, 1 byte
    case kPixelFormatBgr24: return 0x40019;    // RGB, 3 channels, 1 byte
    case kPixelFormatRgb24: return 0x40419;    // as 19, swapped order
    case kPixelFormatArgb32: return 0x44499;   // RGB + 1 extra, 1 byte, swapped, extra first
    case kPixelFormatBgr48: return 0x4001a;    // RGB, 3 channels, 2 bytes
    case kPixelFormatRgb48: return 0x4041a;    // as 24, swapped order
    default: return 0;
    }
}

// The predefined formats that carry a code.
inline constexpr PixelFormatIndex kPixelFormatsWithCode[] = {kPixelFormatGray8,  kPixelFormatBgr24, kPixelFormatRgb24,
                                                             kPixelFormatArgb32, kPixelFormatBgr48, kPixelFormatRgb48};

// Name of the colour space of a code: "Gray", "RGB", "CMY", "CMYK", "RGB"
// (YCbCr), "YUV", "XYZ", "Lab", else "Unknown".
const char* ColorSpaceName(uint32_t code);

class PixelFormat {
public:
    static constexpr int kCustomIndex = 29;

    // Index 0: an empty, invalid format.
    constexpr PixelFormat() = default;

    // A number of 30 or more is a pixel-type code (a custom format); 0-29 is
    // a predefined index. A negative number gives an invalid format.
    constexpr PixelFormat(int number)
    {
        if (number >= 30) {
            m_tableOnly = 0;
            m_code = static_cast<uint32_t>(number);
            m_index = kCustomIndex;
        } else if (number >= 0) {
            m_code = LcmsTypeMap(number);
            m_tableOnly = m_code == 0 ? 1 : 0;
            m_index = number;
        }
    }

    static constexpr PixelFormat FromLcmsType(uint32_t code)
    {
        PixelFormat format;
        format.m_tableOnly = 0;
        format.m_code = code;
        format.m_index = kCustomIndex;
        return format;
    }

    // The number that the constructor takes back: the code of a custom
    // format, else the index.
    int GetCode() const { return m_index == kCustomIndex ? static_cast<int>(m_code) : m_index; }

    int GetIndex() const { return m_index; }
    uint32_t GetLcmsType() const { return m_code; }
    bool IsTableOnly() const { return m_tableOnly != 0; }
    // Described by its code alone. (The number 29 gives the empty table row
    // 29 instead: table-only and invalid.)
    bool IsCustom() const { return !m_tableOnly && m_index == kCustomIndex; }

    int GetBitsPerPixel() const;
    int GetBytesPerPixel() const;
    int GetBitsPerChannel() const;
    int GetChannelCount() const;
    int GetColorChannelCount() const;
    // Alpha (extra) channels: channels less colour channels.
    int GetExtraChannelCount() const { return GetChannelCount() - GetColorChannelCount(); }
    bool HasAlpha() const;
    bool IsPaletted() const;
    int GetColorModel() const;
    // As GetColorModel, but a custom format gets the alpha variant of its
    // model only when withAlpha is set.
    int GetColorModelWithAlpha(bool withAlpha) const;
    bool IsValid() const;

    // Asymmetric: a table-only format compares by index; otherwise the other
    // must carry a code and the codes must match, so a predefined format with
    // a code equals the custom format with the same code.
    bool operator==(const PixelFormat& other) const;
    bool operator!=(const PixelFormat& other) const { return !(*this == other); }

    bool IsIndex(int index) const { return !IsCustom() && m_index == index; }
    bool IsNotIndex(int index) const { return !IsIndex(index); }

    // True when a plain byte copy turns a pixel of this format into one of
    // the other: the formats differ at most by an alpha channel of the same
    // depth (15/14, 17/16, 22/21, 27/26) or are the same code.
    bool EqualsIgnoringAlpha(const PixelFormat& other) const;

    // The format of the same colour model with 16-bit channels when bits is
    // 16, else with 8-bit channels; index 0 when there is none.
    PixelFormat WithBitsPerChannel(int bits) const;
    static PixelFormat FromBitsPerPixel(int bits, bool alpha);

    // "RGB/8"-style text, or the table (display) name.
    string GetDescription(bool tableName) const;

    // Converts count pixels of this format at source into the output format
    // at destination (see convertrow.h). Alpha is carried whenever both
    // formats have the same non-zero number of extra channels; carryExtra
    // is accepted for the callers' sake and does not change that. Without
    // the fallback flag a pair that no fast path covers leaves the
    // destination unchanged and gives false. useProfile lets the source
    // colour profile, when one is set, act as the input profile.
    bool ConvertRow(const void* source, void* destination, const PixelFormat& output,
                    bool carryExtra, int count, bool fallback, bool useProfile) const;

private:
    const PixelFormatTableRow& Row() const;

    int m_tableOnly = 1;
    uint32_t m_code = 0;
    int m_index = 0;
};

// Custom formats of the JPEG and TIFF codecs.
inline constexpr PixelFormat PixelFormatCmyk8 = PixelFormat::FromLcmsType(0x60021);
inline constexpr PixelFormat PixelFormatCmyk16 = PixelFormat::FromLcmsType(0x60022);
// CIE Lab with 8 and 16 bits per channel; a and b are stored offset by half
// the range (128 or 0x8000 means 0).
inline constexpr PixelFormat PixelFormatLab8 = PixelFormat::FromLcmsType(0xA0019);
inline constexpr PixelFormat PixelFormatLab16 = PixelFormat::FromLcmsType(0xA001A);
