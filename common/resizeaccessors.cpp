/*
 * Carries pixel rows between a resize method and the images, as 16-bit samples in one working
 * format. On a read, ReadRow clamps the row number, ReadRow16 turns it over for a bottom-up
 * encoder and finds its bytes, and WidenSpan converts them and fills the edges. On a write,
 * WriteRow narrows the row into the job's scan line and hands that line to the encoder.
 * RouteBetween picks the conversion for both directions. The constructors take the encoder and
 * source format from the job once, so the image must be loaded and the encoder made before an
 * accessor is built.
 */
#include "common/resizeaccessors.h"

#include <algorithm>
#include <cstring>

#include "common/amimage.h"
#include "common/resizejob.h"
#include "formats/formatencoder.h"
#include "formats/imageinfo.h"
#include "formats/scanline.h"
#include "foundation/qelimage.h"

namespace {

// The working format when the source's format has no 16-bit twin.
constexpr int kFallbackWorkingFormat = 27;
constexpr int kWideSampleBytes = 2;
// Multiplying by 257 puts the byte in both halves of the sample (0x80 becomes 0x8080), so the >>8
// in Narrow8 gives the same byte back.
constexpr int kNarrowToWide = 257;

bool SameLayout(const PixelFormat& a, const PixelFormat& b)
{
    return a.GetIndex() == b.GetIndex() && a.GetLcmsType() == b.GetLcmsType();
}

// Whether a three-colour format holds red first in memory: "24 bit BGR" and
// "48 bit BGR" (the value 0xBBGGRR), and RGB codes without the swap bit.
bool RedFirst(const PixelFormat& format)
{
    if (format.IsCustom()) {
        const uint32_t code = format.GetLcmsType();
        return LcmsSpace(code) == LcmsSpaceRgb && !LcmsSwapped(code);
    }
    return format.IsIndex(19) || format.IsIndex(24);
}

// Red and blue change places between the two formats.
bool SwapsRedAndBlue(const PixelFormat& a, const PixelFormat& b)
{
    // The test for three channels also ensures that samples 0 and 2 exist before they are
    // exchanged.
    return a.GetColorChannelCount() == 3 && b.GetColorChannelCount() == 3 && RedFirst(a) != RedFirst(b);
}

PixelFormat WorkingFormatOf(const ResizeJob& job)
{
    const DocumentImage* image = job.GetSourceImage();
    if (!image)
        return PixelFormat(kFallbackWorkingFormat);
    PixelFormat source = image->GetWorkingPixelFormat();
    if (!source.IsValid())
        source = image->GetPixelFormat();
    const PixelFormat wide = source.WithBitsPerChannel(16);
    return wide.IsValid() ? wide : PixelFormat(kFallbackWorkingFormat);
}

inline void Store16(uint8_t* out, int sample, uint16_t value)
{
    // Copied bytewise because a row buffer need not be aligned for uint16_t; the sample keeps the
    // machine's byte order.
    std::memcpy(out + sample * kWideSampleBytes, &value, kWideSampleBytes);
}

inline uint16_t Load16(const uint8_t* in, int sample)
{
    uint16_t value;
    std::memcpy(&value, in + sample * kWideSampleBytes, kWideSampleBytes);
    return value;
}

// Samples 0 and 2 of every pixel of 16-bit samples change places.
void SwapWideRedBlue(uint8_t* row, int count, int samplesPerPixel)
{
    for (int p = 0; p < count; ++p) {
        uint8_t* pixel = row + static_cast<size_t>(p) * samplesPerPixel * kWideSampleBytes;
        const uint16_t first = Load16(pixel, 0);
        Store16(pixel, 0, Load16(pixel, 2));
        Store16(pixel, 2, first);
    }
}

void Widen8(const uint8_t* in, uint8_t* out, int count, int samplesPerPixel, bool swap)
{
    const int samples = count * samplesPerPixel;
    for (int s = 0; s < samples; ++s)
        Store16(out, s, static_cast<uint16_t>(in[s] * kNarrowToWide));
    if (swap)
        SwapWideRedBlue(out, count, samplesPerPixel);
}

void Narrow8(const uint8_t* in, uint8_t* out, int count, int samplesPerPixel, bool swap)
{
    for (int p = 0; p < count; ++p) {
        const uint8_t* from = in + static_cast<size_t>(p) * samplesPerPixel * kWideSampleBytes;
        uint8_t* to = out + static_cast<size_t>(p) * samplesPerPixel;
        for (int s = 0; s < samplesPerPixel; ++s)
            to[s] = static_cast<uint8_t>(Load16(from, s) >> 8);
        if (swap)
            std::swap(to[0], to[2]);
    }
}

void Copy16(const uint8_t* in, uint8_t* out, int count, int samplesPerPixel, bool swap)
{
    std::memmove(out, in, static_cast<size_t>(count) * samplesPerPixel * kWideSampleBytes);
    if (swap)
        SwapWideRedBlue(out, count, samplesPerPixel);
}

// How a row of one format becomes a row of the other: 8-bit samples to or
// from their 16-bit twin, 16-bit samples copied, or anything else.
enum class Route { Widen8, Copy16, Other };

// narrow is the format other than the working one; wide the working one.
Route RouteBetween(const PixelFormat& narrow, const PixelFormat& wide)
{
    // The sample loops only fit when the format's 16-bit twin is the working format itself and its
    // pixels start on whole bytes.
    if (!SameLayout(narrow.WithBitsPerChannel(16), wide) || narrow.GetBitsPerPixel() % 8 != 0)
        return Route::Other;
    const int narrowBytes = narrow.GetBytesPerPixel();
    const int wideBytes = wide.GetBytesPerPixel();
    // The byte sizes prove that both formats hold the same number of samples: 3 bytes against 6
    // pass, while 4 against 6 would shift every pixel after the first and so go to Other.
    if (narrow.GetBitsPerChannel() == 8 && wideBytes == 2 * narrowBytes)
        return Route::Widen8;
    if (narrow.GetBitsPerChannel() == 16 && wideBytes == narrowBytes)
        return Route::Copy16;
    return Route::Other;
}

} // namespace

ImageAccessorBase::ImageAccessorBase(ResizeJob& job) : m_job(job), m_encoder(job.GetEncoder())
{
    m_pixelFormat = WorkingFormatOf(job);
}

ImageAccessorBase::~ImageAccessorBase() = default;

bool ImageAccessorBase::ReadRow(int x, int y, int count, void* out, const void* key)
{
    const int height = GetHeight();
    if (height < 1)
        return false;
    // With a height of 100, row -3 reads row 0 and row 120 reads row 99. Columns are left alone
    // here, since WidenSpan repeats the edge pixels itself.
    y = std::min(std::max(y, 0), height - 1);
    return ReadRow16(x, y, count, out, key);
}

bool ImageAccessorBase::IsBottomUp() const
{
    return m_encoder && m_encoder->IsBottomUp();
}

bool ImageAccessorBase::ConvertOther(const void* source, void* destination, const PixelFormat& input,
                                     const PixelFormat& output, int count)
{
    // Depth and layout only: the source image has already applied any
    // colour profile.
    return m_converter.ConvertPixelRow(source, destination, input, output, false, count, nullptr);
}

bool ImageAccessorBase::WidenSpan(const uint8_t* row, const PixelFormat& format, int rowWidth, int x, int count,
                                  void* out)
{
    if (count <= 0)
        return true;
    if (!row || rowWidth < 1)
        return false;
    const int wideBytes = GetBytesPerPixel();
    auto* bytes = static_cast<uint8_t*>(out);

    // The span inside the row; an empty one stands for its nearer edge
    // pixel.
    const int64_t end = static_cast<int64_t>(x) + count;
    // In a row 10 pixels wide, x = -2 with count 5 gives first 0, last 3 and offset 2: three
    // pixels are converted to places 2 to 4, and places 0 and 1 are filled afterwards. The end is
    // summed in 64 bits so that a large x cannot overflow.
    int first = static_cast<int>(std::max<int64_t>(x, 0));
    int last = static_cast<int>(std::min<int64_t>(end, rowWidth));
    int64_t offset = static_cast<int64_t>(first) - x;
    // For a span wholly outside, such as x = 12 in a row of 10, pixel 9 is converted to place 0
    // and the last loop repeats it. At least one pixel is therefore converted, which the edge
    // loops rely on.
    if (first >= last) {
        first = x < 0 ? 0 : rowWidth - 1;
        last = first + 1;
        offset = 0;
    }
    const int64_t placed = last - first;
    uint8_t* target = bytes + offset * wideBytes;

    const Route route = RouteBetween(format, m_pixelFormat);
    const int samplesPerPixel = wideBytes / kWideSampleBytes;
    // Used by the two sample routes; on the other route the converter is given both formats
    // instead.
    const bool swap = SwapsRedAndBlue(format, m_pixelFormat);
    if (route == Route::Widen8) {
        Widen8(row + static_cast<size_t>(first) * format.GetBytesPerPixel(), target, static_cast<int>(placed),
               samplesPerPixel, swap);
    } else if (route == Route::Copy16) {
        Copy16(row + static_cast<size_t>(first) * format.GetBytesPerPixel(), target, static_cast<int>(placed),
               samplesPerPixel, swap);
    } else if (format.GetBitsPerPixel() % 8 == 0) {
        if (!ConvertOther(row + static_cast<size_t>(first) * format.GetBytesPerPixel(), target, format,
                          m_pixelFormat, static_cast<int>(placed)))
            return false;
    } else {
        // Packed pixels cannot be addressed by byte: convert the row up to
        // the span's end and take the span from it.
        m_scratch.resize(static_cast<size_t>(last) * wideBytes);
        // At 1 bit per pixel, a span of pixels 13 to 20 begins inside the second byte, so 21
        // pixels are converted from the row's start and the last 8 are kept.
        if (!ConvertOther(row, m_scratch.data(), format, m_pixelFormat, last))
            return false;
        std::memcpy(target, m_scratch.data() + static_cast<size_t>(first) * wideBytes,
                    static_cast<size_t>(placed) * wideBytes);
    }

    // Edge pixels repeat outwards.
    for (int64_t j = 0; j < offset; ++j)
        std::memcpy(bytes + j * wideBytes, target, static_cast<size_t>(wideBytes));
    const uint8_t* lastPixel = target + (placed - 1) * wideBytes;
    for (int64_t j = offset + placed; j < count; ++j)
        std::memcpy(bytes + j * wideBytes, lastPixel, static_cast<size_t>(wideBytes));
    return true;
}

bool ImageAccessorBase::NarrowPixels(const void* data, void* out, const PixelFormat& format, int count)
{
    if (count <= 0)
        return true;
    // The route is named for reading, so the arguments keep the same order here and Widen8 leads
    // to Narrow8, its inverse.
    const Route route = RouteBetween(format, m_pixelFormat);
    const int samplesPerPixel = GetBytesPerPixel() / kWideSampleBytes;
    const bool swap = SwapsRedAndBlue(format, m_pixelFormat);
    const auto* in = static_cast<const uint8_t*>(data);
    auto* to = static_cast<uint8_t*>(out);
    if (route == Route::Widen8) {
        Narrow8(in, to, count, samplesPerPixel, swap);
        return true;
    }
    if (route == Route::Copy16) {
        Copy16(in, to, count, samplesPerPixel, swap);
        return true;
    }
    return ConvertOther(data, out, m_pixelFormat, format, count);
}

ImageAccessorSourceImage::ImageAccessorSourceImage(ResizeJob& job)
    : ImageAccessorBase(job), m_image(job.GetSourceImage())
{
    if (m_image) {
        // The same choice as in WorkingFormatOf, so that the rows are described by the format from
        // which the working format was derived. Without an image the size stays 0 and reads fail.
        m_sourceFormat = m_image->GetWorkingPixelFormat();
        if (!m_sourceFormat.IsValid())
            m_sourceFormat = m_image->GetPixelFormat();
        const CropSize size = m_image->GetCroppedSize();
        m_width = size.width;
        m_height = size.height;
    }
}

ImageAccessorSourceImage::~ImageAccessorSourceImage() = default;

bool ImageAccessorSourceImage::ReadRow16(int x, int y, int count, void* out, const void*)
{
    // Row numbers are checked again because ReadRow16 can be called without the clamping in
    // ReadRow.
    if (!m_image || m_width < 1 || m_height < 1 || y < 0 || y >= m_height)
        return false;
    // With 100 rows, row 0 reads image row 99. WriteRow does not turn rows over, so this is where
    // a bottom-up file gets its order.
    if (IsBottomUp())
        y = m_height - 1 - y;
    const uint8_t* row = m_image->GetPixels(0, y, m_width);
    return WidenSpan(row, m_sourceFormat, m_width, x, count, out);
}

bool ImageAccessorSourceImage::WriteRow(int, int, int, const void*, const void*)
{
    return true;
}

ImageAccessorDestEncoder::ImageAccessorDestEncoder(ResizeJob& job, QelImage* targetImage)
    : ImageAccessorBase(job), m_target(targetImage)
{
}

ImageAccessorDestEncoder::~ImageAccessorDestEncoder() = default;

int ImageAccessorDestEncoder::GetWidth() const
{
    const ImageInfo* info = GetEncoder() ? GetEncoder()->GetImageInfo() : nullptr;
    return info ? info->GetWidth() : 0;
}

int ImageAccessorDestEncoder::GetHeight() const
{
    const ImageInfo* info = GetEncoder() ? GetEncoder()->GetImageInfo() : nullptr;
    return info ? info->GetHeight() : 0;
}

bool ImageAccessorDestEncoder::ReadRow16(int x, int y, int count, void* out, const void*)
{
    if (!m_target || m_target->IsEmpty())
        return false;
    // Turned over by the encoder's height but checked against the target's, so the check has to
    // follow. Without a description the height is 0 and the row becomes negative, which the check
    // refuses.
    if (IsBottomUp())
        y = GetHeight() - 1 - y;
    if (y < 0 || y >= m_target->GetHeight())
        return false;
    const uint8_t* row = m_target->GetPixels() + static_cast<int64_t>(y) * m_target->GetBytesPerRow();
    return WidenSpan(row, m_target->GetFormat(), m_target->GetWidth(), x, count, out);
}

bool ImageAccessorDestEncoder::Fail()
{
    // The flag blocks later writes by this accessor, while the stop reaches the method through
    // CheckAbort and makes DoProcess report failure even if the method claims success.
    m_bWriteFailed = true;
    GetJob().StopWithFailure();
    return false;
}

bool ImageAccessorDestEncoder::WriteRow(int, int y, int count, const void* data, const void*)
{
    // A method may write on until its next poll: after a failure nothing
    // more reaches the scan lines or the encoder.
    if (m_bWriteFailed)
        return false;
    // Must be fetched for each row: in a memory job GetScanLine points the line at row y of the
    // target, so the narrowed pixels land directly in the image.
    ScanLine* line = GetJob().GetScanLine(y);
    if (!line || !line->GetData() || !GetEncoder())
        return Fail();
    // Pixels beyond the scan line's width are dropped, as they would run past its buffer.
    const int pixels = std::min(count, static_cast<int>(line->GetWidth()));
    if (!NarrowPixels(data, line->GetData(), line->GetPixelFormat(), pixels))
        return Fail();
    // The encoder is not told y; its own row count is what ReceivedEveryRow later compares with
    // the output height, so a skipped row makes the job fail.
    if (!GetEncoder()->WriteLine(*line))
        return Fail();
    return true;
}
