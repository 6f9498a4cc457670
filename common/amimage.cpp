/*
 * Holds the view set on a source image (crop, aspect lock, mirror, quarter turns) and loads that
 * image's description and decoded pixels. ImageTransform derives pixel and relative rectangles
 * from the view and marks each change with a number from one process-wide counter. DocumentImage
 * reads a basic description first, which sizes the transform and lets an image cache be chosen;
 * metadata follows on demand, and Load gets the pixels from the cache. Format and colour profile
 * belong to a reader, so they can change without another decode. The loading methods hold the
 * image's lock and call one another, so that lock must be re-entrant.
 */
#include "common/amimage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <wx/log.h>

#include "cache/memcache.h"
#include "common/amimagereader.h"
#include "formats/codecregistry.h"
#include "foundation/hash.h"
#include "foundation/numbertext.h"
#include "foundation/qelfile.h"
#include "foundation/translate.h"

namespace {

// Paletted sources are described and served in "24 bit RGB".
constexpr int kPalettedWorkingFormat = kPixelFormatRgb24;

// Every change of a transform takes a value no transform had before, so
// that lines cached for one view are never taken for another.
std::atomic<uint64_t> g_transformGenerations{0};

// The % operator keeps the sign of the dividend, so one anticlockwise turn gives -1 % 4 = -1,
// which becomes 3 clockwise turns. The modulus must be positive.
int PositiveModulo(int value, int modulus)
{
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int RoundHalfUp(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// Locale-independent number text with at most 7 decimals, trailing zeros
// dropped.
string CropNumber(double value)
{
    return string(FormatNumberText(1, 0, 7, true, value).utf8_str().data());
}

} // namespace

// ---- ImageTransform ---------------------------------------------------------------

ImageTransform::ImageTransform()
{
    Reset();
}

void ImageTransform::Reset()
{
    m_aspect = -1;
    m_selection = DoubleRect(0, 0, 1, 1);
    m_relativeCrop = ImageRect();
    m_relativeCrop.x = 0;
    m_relativeCrop.y = 0;
    m_relativeCrop.width = 1;
    m_relativeCrop.height = 1;
    m_pixelCrop = IntRect(0, 0, 0, 0);
    m_bFlip = false;
    m_rotation = 0;
    m_sourceWidth = 0;
    m_sourceHeight = 0;
    Changed();
}

// The atomic increment hands out the new value in one step, so two transforms changed on different
// threads cannot get the same number. The first value given is 1. A new setter that alters the
// view must end here, or lines cached for the old view would still match.
void ImageTransform::Changed()
{
    m_generation = ++g_transformGenerations;
}

// Reset has to come first because it clears the size and pixel crop that are set after it. It has
// also taken the new generation already.
void ImageTransform::ResetToSize(uint32_t width, uint32_t height)
{
    Reset();
    m_sourceWidth = width;
    m_sourceHeight = height;
    m_pixelCrop = IntRect(0, 0, static_cast<int>(width), static_cast<int>(height));
}

// The relative crop is kept as given, while the pixel crop derived from it is rounded and clamped,
// so the two can differ slightly. The source size must be set before, since without one the pixel
// crop becomes empty.
void ImageTransform::SetRelativeCrop(const FloatRect& rect)
{
    m_relativeCrop = rect;
    const double w = m_sourceWidth, h = m_sourceHeight;
    IntRect crop(RoundHalfUp(w * rect.x), RoundHalfUp(h * rect.y), RoundHalfUp(w * rect.width),
                 RoundHalfUp(h * rect.height));
    // Inside the source, at least one pixel.
    if (m_sourceWidth > 0 && m_sourceHeight > 0) {
        const int sw = static_cast<int>(m_sourceWidth), sh = static_cast<int>(m_sourceHeight);
        // Position is clamped before size because the room left depends on it. With a source 1000
        // wide, x = 0.9 and width = 0.5 give 900 and 500, and the width is cut to 100. Holding x
        // at sw - 1 or less leaves room for one pixel, so the lower bound of the width clamp never
        // exceeds the upper one.
        crop.x = std::clamp(crop.x, 0, sw - 1);
        crop.y = std::clamp(crop.y, 0, sh - 1);
        crop.width = std::clamp(crop.width, 1, sw - crop.x);
        crop.height = std::clamp(crop.height, 1, sh - crop.y);
    } else {
        crop = IntRect(0, 0, 0, 0);
    }
    m_pixelCrop = crop;
    Changed();
}

// The mirror applies to the source before the turn and the stored angle is not adjusted for it.
// Toggling it on a view turned by 90 degrees therefore shows as a vertical mirror of that view.
void ImageTransform::Rotate(int quarterTurns, bool toggleFlip)
{
    if (toggleFlip)
        m_bFlip = !m_bFlip;
    m_rotation += static_cast<float>(PositiveModulo(quarterTurns, 4) * 90);
    // Brings the sum back into 0..270: at 270 degrees, -1 turn adds 270, and 540 / 90 = 6 turns
    // modulo 4 leaves 180.
    m_rotation = static_cast<float>(GetQuarterTurns() * 90);
    Changed();
}

int ImageTransform::GetQuarterTurns() const
{
    return PositiveModulo(static_cast<int>(std::floor(m_rotation / 90.0 + 0.5)), 4);
}

int ImageTransform::GetOrientation() const
{
    return (m_bFlip ? 4 : 0) + GetQuarterTurns();
}

void ImageTransform::SetAspect(double aspect)
{
    m_aspect = aspect;
    Changed();
}

void ImageTransform::SetSelection(const DoubleRect& selection)
{
    m_selection = selection;
    Changed();
}

namespace {

// The part of a crop that the aspect lock leaves: relative width and height
// within the crop, and the selection's centre.
struct AspectPart {
    double width;
    double height;
    double centreX;
    double centreY;
};

// Fits the wanted aspect into a crop by comparing it with the crop's own. For a 400 x 200 crop, a
// full selection and aspect 1, ratio is 2 and l is 0.5, so the part is 0.5 x 1, or 200 x 200
// pixels. Aspect 4 gives l = 2 and a part of 1 x 0.5, or 400 x 100 pixels. The aspect must be
// above 0, which both callers check.
AspectPart ComputeAspectPart(double aspect, bool oddTurns, const DoubleRect& selection, const IntRect& pixelCrop)
{
    // The longer relative side of the selection sets the scale for both directions, so the part
    // can reach beyond the selection, and beyond the crop when the selection lies near an edge.
    // The callers clamp it for that reason.
    const double s = std::max(selection.width, selection.height);
    double e = aspect;
    // The aspect is meant for the turned view, but the crop is measured on the unturned source.
    // After an odd number of turns an aspect of 2 there is 0.5 here.
    if (oddTurns)
        e = 1 / e;
    const double ratio = pixelCrop.height == 0 ? 1.0 : static_cast<double>(pixelCrop.width) / pixelCrop.height;
    const double l = e / ratio;
    AspectPart part;
    if (l > 1) {
        part.width = s;
        part.height = s / l;
    } else {
        part.width = l * s;
        part.height = s;
    }
    part.centreX = selection.x + selection.width / 2;
    part.centreY = selection.y + selection.height / 2;
    return part;
}

} // namespace

IntRect ImageTransform::GetAspectCropRect() const
{
    if (m_aspect <= 0)
        return m_pixelCrop;
    const AspectPart part = ComputeAspectPart(m_aspect, GetQuarterTurns() % 2 == 1, m_selection, m_pixelCrop);
    const IntRect& c = m_pixelCrop;
    IntRect r;
    r.width = RoundHalfUp(c.width * part.width);
    r.height = RoundHalfUp(c.height * part.height);
    r.x = c.x + RoundHalfUp((part.centreX - part.width / 2) * c.width);
    r.y = c.y + RoundHalfUp((part.centreY - part.height / 2) * c.height);
    // At least one pixel, never more than the crop, and inside it.
    r.width = std::max(1, std::min(r.width, std::max(1, c.width)));
    r.height = std::max(1, std::min(r.height, std::max(1, c.height)));
    // The position is limited after the size is final, since the limit depends on it. In a 400
    // wide crop, a full-width part centred at 0.875 would start at (0.875 - 0.5) * 400 = 150 and
    // is pulled back to the crop's left edge.
    r.x = std::clamp(r.x, c.x, std::max(c.x, c.x + c.width - r.width));
    r.y = std::clamp(r.y, c.y, std::max(c.y, c.y + c.height - r.height));
    return r;
}

ImageRect ImageTransform::GetAspectCropRelative() const
{
    if (m_aspect <= 0)
        return m_relativeCrop;
    // The proportions still come from the pixel crop, because fractions of width and height have
    // different units unless the source is square.
    const AspectPart part = ComputeAspectPart(m_aspect, GetQuarterTurns() % 2 == 1, m_selection, m_pixelCrop);
    const ImageRect& c = m_relativeCrop;
    double width = c.width * part.width;
    double height = c.height * part.height;
    double x = c.x + (part.centreX - part.width / 2) * c.width;
    double y = c.y + (part.centreY - part.height / 2) * c.height;
    width = std::min<double>(width, c.width);
    height = std::min<double>(height, c.height);
    x = std::clamp<double>(x, c.x, c.x + c.width - width);
    y = std::clamp<double>(y, c.y, c.y + c.height - height);
    return ImageRect(DoubleRect(x, y, width, height));
}

CropSize ImageTransform::GetOrientedCropSize(bool aspectLimited) const
{
    const IntRect r = aspectLimited ? GetAspectCropRect() : m_pixelCrop;
    if (GetQuarterTurns() % 2 == 1)
        return CropSize(r.height, r.width);
    return CropSize(r.width, r.height);
}

DoubleRect ImageTransform::OrientRelativeRect(const DoubleRect& rect, bool inverse) const
{
    DoubleRect r = rect;
    auto mirror = [&]() { r.x = 1 - (r.x + r.width); };
    // One clockwise turn: the distance from the bottom becomes the new x and the old x becomes the
    // new y. The rectangle (0, 0, 0.25, 0.5) at the top left becomes (0.5, 0, 0.5, 0.25) at the
    // top right.
    auto turn = [&]() { r = DoubleRect(1 - (r.y + r.height), r.x, r.height, r.width); };
    const int turns = GetQuarterTurns();
    if (!inverse) {
        if (m_bFlip)
            mirror();
        for (int i = 0; i < turns; ++i)
            turn();
    } else {
        // Undoing runs the steps in reverse order: the remaining turns of a full circle first,
        // then the mirror. One turn is undone by three more, and the outer modulo makes no turns
        // cost no steps instead of four.
        for (int i = 0; i < (4 - turns) % 4; ++i)
            turn();
        if (m_bFlip)
            mirror();
    }
    return r;
}

// The crop is not part of the hash, so transforms that differ just in their crop hash alike. The
// selection is left out without a lock because it then has no effect on the view.
uint32_t ImageTransform::GetHash() const
{
    uint32_t hash = 0;
    hash = HashCombine(hash, &m_rotation, sizeof m_rotation);
    const uint8_t flip = m_bFlip ? 1 : 0;
    hash = HashCombine(hash, &flip, 1);
    hash = HashCombine(hash, &m_aspect, sizeof m_aspect);
    if (m_aspect > 0) {
        const double selection[4] = {m_selection.x, m_selection.y, m_selection.width, m_selection.height};
        hash = HashCombine(hash, selection, sizeof selection);
    }
    return hash;
}

// The plain copy also takes over the other transform's generation, which Changed then replaces
// with one of this transform's own.
void ImageTransform::Assign(const ImageTransform& other)
{
    if (this == &other)
        return;
    *this = other;
    Changed();
}

// The aspect lock and the selection are not written, so the crop in the text is the one before the
// lock narrows it.
string ImageTransform::ToCommandLine() const
{
    string text;
    if (m_relativeCrop.IsDefined()) {
        text += "--crop=\"";
        text += CropNumber(m_relativeCrop.x);
        text += ";";
        text += CropNumber(m_relativeCrop.y);
        text += ";";
        text += CropNumber(m_relativeCrop.width);
        text += ";";
        text += CropNumber(m_relativeCrop.height);
        text += "\" ";
    }
    if (m_bFlip)
        text += "--fliphorz ";
    if (GetQuarterTurns() != 0) {
        text += "--rotate=\"";
        text += string(FormatNumberC(m_rotation, 2).utf8_str().data());
        text += "\" ";
    }
    return text;
}

// ---- DocumentImage: description and loading ------------------------------------------

DocumentImage::DocumentImage() : m_work(std::make_unique<Reader>()), m_draw(std::make_unique<Reader>())
{
    m_work->lines = std::make_unique<LineCache>();
    m_draw->lines = std::make_unique<LineCache>();
}

// Defined here because the header just forward-declares Reader, and unique_ptr needs the complete
// type to delete it.
DocumentImage::~DocumentImage() = default;

// The result is never null; callers test IsOk. A null or empty path takes the failure route too.
std::unique_ptr<DocumentImage> DocumentImage::Create(const char* path, const char* sourceKind)
{
    auto image = std::make_unique<DocumentImage>();
    image->m_path = path ? path : "";
    image->m_sourceKind = sourceKind ? sourceKind : "";
    if (!image->m_path.IsEmpty() && image->ReadInfo(true)) {
        SelectImageCache(*image);
        return image;
    }
    if (image->m_sourceKind.IsEmpty())
        wxLogError("%s", FormatTranslated(TranslateText("Could not open file '%s'."), image->m_path.c_str()));
    else
        wxLogError("%s", TranslateText("Could not open document."));
    // The image that failed still holds its path and would pass IsOk, so a fresh one without a
    // path is returned in its place.
    return std::make_unique<DocumentImage>();
}

bool DocumentImage::ReadInfo(bool reset)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    // Once both reads are done this also ends a call with reset, leaving the transform untouched.
    // ClearReadFlags must come first to force a new read.
    if (m_bInfoRead && m_bDetailsRead)
        return true;
    // Set before the file is opened, so once the basic description is there, a failed detailed
    // read is not tried again by later calls.
    if (!reset)
        m_bDetailsRead = true;
    QelFile* file = OpenSourceFile(m_path);
    if (!file)
        return false;
    ImageInfo info;
    bool ok = ReadImageInfoFromFile(file, info, reset ? FormatDecoder::kModeHeader : FormatDecoder::kModeMetadata, m_sourceKind);
    m_fileSize = file->GetSize();
    file->Close();
    if (ok && (info.GetWidth() <= 0 || info.GetHeight() <= 0 || !info.GetPixelFormat().IsValid()))
        ok = false;
    // Metadata that cannot be read counts as success, as the basic description stays usable. A
    // failed basic read is an error.
    if (!ok)
        return !reset;

    if (reset) {
        // A new basic description makes earlier details stale, so the next call without reset
        // reads them again. The file's own format is saved before a paletted one is replaced in
        // info.
        m_bDetailsRead = false;
        m_filePixelFormat = info.GetPixelFormat();
        if (m_filePixelFormat.IsPaletted())
            info.SetPixelFormat(PixelFormat(kPalettedWorkingFormat));
        m_info = info;
        m_transform.ResetToSize(static_cast<uint32_t>(info.GetWidth()), static_cast<uint32_t>(info.GetHeight()));
        m_bInfoRead = true;
    } else {
        // The detailed read replaces the whole description, so these values are carried across it.
        // The transform was built for this size, and the format may be the working one that
        // replaced a palette.
        const int32_t width = m_info.GetWidth(), height = m_info.GetHeight();
        const PixelFormat format = m_info.GetPixelFormat();
        const double dpiX = m_info.GetHorizontalDpi(), dpiY = m_info.GetVerticalDpi();
        m_info = info;
        m_info.Set(width, height, format, dpiX, dpiY);
    }
    return true;
}

void DocumentImage::ClearReadFlags()
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    m_bInfoRead = false;
    m_bDetailsRead = false;
}

void DocumentImage::SetFormatFor(Reader& reader, const PixelFormat& format)
{
    const PixelFormat resolved = format.IsValid() ? format : m_info.GetPixelFormat();
    if (reader.format.IsValid() && SamePixelFormat(resolved, reader.format))
        return;
    reader.format = resolved;
}

void DocumentImage::SetWorkingPixelFormat(const PixelFormat& format)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    SetFormatFor(*m_work, format);
}

PixelFormat DocumentImage::GetWorkingPixelFormat() const
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    return m_work->format;
}

bool DocumentImage::IsLoaded() const
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    return m_source != nullptr;
}

// Needs the lock held, as Load and ReloadIntoCache do. Format and profile are set before the test
// for loaded pixels, so a later call can switch the conversion without decoding again.
bool DocumentImage::LoadFor(Reader& reader, const PixelFormat& format, bool useProfile, bool force)
{
    if (!IsOk()) {
        m_source.reset();
        return false;
    }
    SetFormatFor(reader, format);
    reader.useProfile = useProfile;
    const IccProfile* profile = useProfile ? m_info.GetIccProfile() : nullptr;
    reader.SetSourceProfile(profile ? profile->GetData() : nullptr, profile ? profile->GetSize() : 0);
    // A loaded image keeps the pixels it has until it is reloaded, also when
    // the image cache has moved on to another file since.
    if (m_source && !force)
        return true;
    if (!m_cache)
        SelectImageCache(*this);
    // Open works on a local reference and m_source takes the result afterwards. A failure leaves
    // it null, which is what IsLoaded reports.
    SourceRef source = m_source;
    const bool ok = m_cache->Open(*this, force, source);
    m_source = ok ? source : nullptr;
    return ok;
}

bool DocumentImage::Load(const PixelFormat& format, bool useProfile)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    // An unspecified format only makes sure that the source is decoded once
    // a working format is set: a job reading in its own format and colour
    // conversion is not switched by a view that just asks whether the image
    // is ready.
    if (!format.IsValid() && m_work->format.IsValid())
        return LoadFor(*m_work, m_work->format, m_work->useProfile, false);
    return LoadFor(*m_work, format, useProfile, false);
}

bool DocumentImage::ReloadIntoCache()
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    if (LoadFor(*m_work, m_work->format, m_work->useProfile, true))
        return true;
    Empty();
    return false;
}

// The caller must hold the lock. A file size of -1 means unknown, as distinct from a file of 0
// bytes. The source kind and both readers are kept.
void DocumentImage::Empty()
{
    m_path = "";
    m_info = ImageInfo();
    m_filePixelFormat = PixelFormat();
    m_fileSize = -1;
    m_bInfoRead = false;
    m_bDetailsRead = false;
    m_transform.Reset();
    m_cache = nullptr;
    m_source.reset();
}

int64_t DocumentImage::GetFileSize()
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    // ReadInfo takes the same lock again on this thread.
    if (m_fileSize == -1 && !ReadInfo(true))
        return 0;
    return m_fileSize < 0 ? 0 : m_fileSize;
}

CropSize DocumentImage::GetCroppedSize() const
{
    if (!IsOk())
        return CropSize();
    return m_transform.GetOrientedCropSize(true);
}

CropSize DocumentImage::GetCropRectSize() const
{
    if (!IsOk())
        return CropSize();
    return m_transform.GetOrientedCropSize(false);
}

ImageInfo DocumentImage::GetCroppedImageInfo(bool aspectLimited)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    // The result is ignored on purpose of the fallback: if the details cannot be read, the basic
    // description is still there to copy. The size is changed in the copy, so m_info keeps that of
    // the full source.
    ReadInfo(false);
    ImageInfo info(m_info);
    const CropSize size = m_transform.GetOrientedCropSize(aspectLimited);
    info.SetSize(size.width, size.height);
    return info;
}

// Being const, this cannot trigger a read and uses the description as it stands.
BasicImageInfo DocumentImage::GetCroppedBasicInfo(bool aspectLimited) const
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    BasicImageInfo info(m_info);
    const CropSize size = m_transform.GetOrientedCropSize(aspectLimited);
    info.SetSize(size.width, size.height);
    return info;
}

PixelFormat DocumentImage::GetDrawPixelFormat(const PixelFormat& wanted) const
{
    const PixelFormat& format = m_info.GetPixelFormat();
    if (format.IsValid() && format.HasAlpha())
        return PixelFormat(kDrawAlphaFormat);
    return wanted;
}

void DocumentImage::Assign(const DocumentImage& other)
{
    if (this == &other)
        return;
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    QelThreadLocker holdOther(other.m_lock, __LINE__, __FILE__);
    // With equal paths nothing is copied, not even a different crop or rotation; those have to be
    // assigned through the transform itself.
    if (m_path == other.m_path)
        return;
    m_path = other.m_path;
    // This takes a new generation, so lines cached here for the previous image do not match the
    // new view.
    m_transform.Assign(other.m_transform);
    m_cache = other.m_cache;
    m_info = other.m_info;
    m_filePixelFormat = other.m_filePixelFormat;
    m_fileSize = other.m_fileSize;
    m_bInfoRead = other.m_bInfoRead;
    m_bDetailsRead = other.m_bDetailsRead;
    m_sourceKind = other.m_sourceKind;
    // Shares the decoded pixels instead of decoding again; they live until the last holder lets
    // go.
    m_source = other.m_source;
}

void DocumentImage::SetImageCache(ImageCache* cache)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    // Without this, LoadFor would find a source present and go on serving pixels from the former
    // cache.
    if (cache != m_cache)
        m_source.reset();
    m_cache = cache;
}

DocumentImage& GetEmptyDocumentImage()
{
    // Built on the first call, which C++ makes thread-safe for a local static. Callers share this
    // one mutable object, so a change made through the reference is seen by the others.
    static DocumentImage empty;
    return empty;
}
