#include "foundation/pixelformat.h"

const PixelFormatTableRow PixelFormatTable[30] = {
    // bpp, bpc, channels, colours, alpha, model, name, display name
    {0, 0, 0, 0, false, ColorModelNone, nullptr, nullptr},
    {0, 0, 0, 0, false, ColorModelNone, nullptr, nullptr},
    {1, 1, 1, 1, false, ColorModelPaletted, "2 colors paletted", "2 colors"},
    {2, 2, 1, 1, false, ColorModelPaletted, "4 colors paletted", "4 colors"},
    {4, 4, 1, 1, false, ColorModelPaletted, "16 colors paletted", "16 colors"},
    {8, 8, 1, 1, false, ColorModelPaletted, "256 colors paletted", "256 colors"},
    {0, 0, 0, 1, false, ColorModelNone, nullptr, nullptr},
    {1, 1, 1, 1, false, ColorModelGray, "1 bit grayscale", nullptr},
    {2, 2, 1, 1, false, ColorModelGray, "2 bit grayscale", nullptr},
    {4, 4, 1, 1, false, ColorModelGray, "4 bit grayscale", nullptr},
    {8, 8, 1, 1, false, ColorModelGray, "8 bit grayscale", nullptr},
    {16, 16, 1, 1, false, ColorModelGray, "16 bit grayscale", nullptr},
    {16, 8, 2, 1, true, ColorModelAlphaGray, "8 bit alpha-grayscale", nullptr},
    {32, 16, 2, 1, true, ColorModelAlphaGray, "16 bit alpha-grayscale", nullptr},
    {16, 4, 3, 3, false, ColorModelRgb, "12 bit RGB (444)", nullptr},
    {16, 4, 4, 3, true, ColorModelArgb, "16 bit ARGB (4444)", nullptr},
    {16, 5, 3, 3, false, ColorModelRgb, "15 bit RGB (555)", nullptr},
    {16, 5, 4, 3, true, ColorModelArgb, "16 bit ARGB (1555)", nullptr},
    {16, 5, 3, 3, false, ColorModelRgb, "16 bit RGB (565)", nullptr},
    {24, 8, 3, 3, false, ColorModelBgr, "24 bit BGR", "24 bit RGB"},
    {24, 8, 3, 3, false, ColorModelRgb, "24 bit RGB", nullptr},
    {32, 8, 3, 3, false, ColorModelRgb, "32 bit RGB", "24 bit RGB"},
    {32, 8, 4, 3, true, ColorModelArgb, "32 bit ARGB", nullptr},
    {32, 8, 4, 4, false, ColorModelCmyk, "32 bit CMYK", "CMYK"},
    {48, 16, 3, 3, false, ColorModelBgr, "48 bit BGR", "48 bit RGB"},
    {48, 16, 3, 3, false, ColorModelRgb, "48 bit RGB", nullptr},
    {64, 16, 3, 3, false, ColorModelRgb, "64 bit RGB", "48 bit RGB"},
    {64, 16, 4, 3, true, ColorModelArgb, "64 bit ARGB", nullptr},
    {64, 16, 4, 4, false, ColorModelCmyk, "64 bit CMYK", nullptr},
    {0, 0, 0, 0, false, ColorModelNone, nullptr, nullptr},
};

namespace {

// Colour model of a code's colour space, without and with alpha.
const int kLcmsColorModelTable[11][2] = {
    {ColorModelNone, ColorModelNone},
    {ColorModelNone, ColorModelNone},
    {ColorModelNone, ColorModelNone},
    {ColorModelGray, ColorModelAlphaGray},
    {ColorModelRgb, ColorModelArgb},
    {ColorModelCmyk, ColorModelCmyk},
    {ColorModelCmyk, ColorModelCmyk},
    {ColorModelNone, ColorModelNone},
    {ColorModelNone, ColorModelNone},
    {ColorModelNone, ColorModelNone},
    {ColorModelLab, ColorModelLab},
};

int ModelFromCode(uint32_t code, bool alphaVariant)
{
    int space = LcmsSpace(code);
    if (space > LcmsSpaceLab)
        return ColorModelNone;
    return kLcmsColorModelTable[space][alphaVariant ? 1 : 0];
}

}  // namespace

const char* ColorSpaceName(uint32_t code)
{
    switch (LcmsSpace(code)) {
    case LcmsSpaceGray: return "Gray";
    case LcmsSpaceRgb: return "RGB";
    case LcmsSpaceCmy: return "CMY";
    case LcmsSpaceCmyk: return "CMYK";
    case LcmsSpaceYCbCr: return "RGB";
    case LcmsSpaceYuv: return "YUV";
    case LcmsSpaceXyz: return "XYZ";
    case LcmsSpaceLab: return "Lab";
    default: return "Unknown";
    }
}

const PixelFormatTableRow& PixelFormat::Row() const
{
    int index = m_index >= 0 && m_index <= kCustomIndex ? m_index : 0;
    return PixelFormatTable[index];
}

int PixelFormat::GetBitsPerPixel() const
{
    if (!IsCustom())
        return Row().bitsPerPixel;
    return LcmsBytes(m_code) * 8 * (LcmsChannels(m_code) + LcmsExtra(m_code));
}

int PixelFormat::GetBytesPerPixel() const
{
    if (!IsCustom())
        return (Row().bitsPerPixel + 7) / 8;
    return static_cast<uint8_t>(LcmsBytes(m_code) * (LcmsChannels(m_code) + LcmsExtra(m_code)));
}

int PixelFormat::GetBitsPerChannel() const
{
    return IsCustom() ? 8 * LcmsBytes(m_code) : Row().bitsPerChannel;
}

int PixelFormat::GetChannelCount() const
{
    return IsCustom() ? LcmsChannels(m_code) + LcmsExtra(m_code) : Row().channels;
}

int PixelFormat::GetColorChannelCount() const
{
    return IsCustom() ? LcmsChannels(m_code) : Row().colorChannels;
}

bool PixelFormat::HasAlpha() const
{
    return IsCustom() ? LcmsExtra(m_code) != 0 : Row().alpha;
}

bool PixelFormat::IsPaletted() const
{
    return m_tableOnly && m_index >= kPixelFormatPalette1 && m_index <= kPixelFormatPalette8;
}

int PixelFormat::GetColorModel() const
{
    return IsCustom() ? ModelFromCode(m_code, LcmsExtra(m_code) != 0) : Row().colorModel;
}

int PixelFormat::GetColorModelWithAlpha(bool withAlpha) const
{
    return IsCustom() ? ModelFromCode(m_code, withAlpha && LcmsExtra(m_code) != 0)
                      : Row().colorModel;
}

bool PixelFormat::IsValid() const
{
    if (m_index < 0 || m_index > kCustomIndex)
        return false;
    return GetBitsPerChannel() != 0;
}

bool PixelFormat::operator==(const PixelFormat& other) const
{
    if (m_tableOnly)
        return m_index == other.m_index;
    return !other.m_tableOnly && m_code == other.m_code;
}

bool PixelFormat::EqualsIgnoringAlpha(const PixelFormat& other) const
{
    // A custom format matches only the same layout; reducing its index 29 by
    // an alpha channel would make it look like format 28.
    if (IsCustom() || other.IsCustom())
        return m_code != 0 && m_code == other.m_code;
    int mine = m_index - (HasAlpha() ? 1 : 0);
    int theirs = other.m_index - (other.HasAlpha() ? 1 : 0);
    // Equal depth per channel: without it 8-bit alpha-gray would pair with
    // 16-bit gray, which shares its pixel size but not its layout.
    return mine == theirs && GetBitsPerChannel() == other.GetBitsPerChannel();
}

PixelFormat PixelFormat::WithBitsPerChannel(int bits) const
{
    bool wide = bits == 16;
    if (IsCustom()) {
        uint32_t bytes = static_cast<uint32_t>((bits + 7) / 8) & 7;
        return FromLcmsType((m_code & ~7u) | bytes);
    }
    int channels = GetChannelCount();
    switch (GetColorModel()) {
    case ColorModelGray:
        if (channels == 1)
            return PixelFormat(wide ? kPixelFormatGray16 : kPixelFormatGray8);
        break;
    case ColorModelAlphaGray:
        if (channels == 2)
            return PixelFormat(wide ? kPixelFormatGrayAlpha16 : kPixelFormatGrayAlpha8);
        break;
    case ColorModelRgb:
    case ColorModelBgr:
        if (channels == 3)
            return PixelFormat(wide ? kPixelFormatRgb48 : kPixelFormatRgb24);
        if (channels == 4)
            return PixelFormat(wide ? kPixelFormatRgb64 : kPixelFormatRgb32);
        break;
    case ColorModelArgb:
        if (channels == 4)
            return PixelFormat(wide ? kPixelFormatArgb64 : kPixelFormatArgb32);
        break;
    case ColorModelCmyk:
        if (channels == 4)
            return PixelFormat(wide ? kPixelFormatCmyk64 : kPixelFormatCmyk32);
        break;
    default:
        break;
    }
    return PixelFormat(kPixelFormatNone);
}

PixelFormat PixelFormat::FromBitsPerPixel(int bits, bool alpha)
{
    switch (bits) {
    case 1: return PixelFormat(kPixelFormatGray1);
    case 2: return PixelFormat(kPixelFormatGray2);
    case 4: return PixelFormat(kPixelFormatGray4);
    case 8: return PixelFormat(kPixelFormatGray8);
    case 16: return PixelFormat(alpha ? kPixelFormatArgb1555 : kPixelFormatRgb555);
    case 24: return PixelFormat(kPixelFormatRgb24);
    case 32: return PixelFormat(alpha ? kPixelFormatArgb32 : kPixelFormatRgb32);
    case 48: return PixelFormat(kPixelFormatRgb48);
    case 64: return PixelFormat(alpha ? kPixelFormatArgb64 : kPixelFormatRgb64);
    default: return PixelFormat(kPixelFormatNone);
    }
}

string PixelFormat::GetDescription(bool tableName) const
{
    const char* base = nullptr;
    if (IsCustom()) {
        base = ColorSpaceName(m_code);
    } else if (!tableName) {
        switch (GetColorModel()) {
        case ColorModelGray: base = "Gray"; break;
        case ColorModelRgb:
        case ColorModelBgr: base = "RGB"; break;
        case ColorModelCmyk: base = "CMYK"; break;
        case ColorModelLab: base = "Lab"; break;
        default: break;
        }
    }
    if (base) {
        string text(base);
        text += "/";
        text.AppendNumber(GetBitsPerChannel());
        return text;
    }
    const PixelFormatTableRow& row = Row();
    const char* name = row.name;
    if (!tableName && row.displayName)
        name = row.displayName;
    return string(name ? name : "");
}
