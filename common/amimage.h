// The source image of one document: the file it comes from, the
// description of that image, and the crop and orientation the user applied.
// Everything downstream sees the source only through it, in document
// coordinates: the crop (limited to a locked aspect ratio when one is set),
// mirrored first when flipped and then turned clockwise in quarter turns.
//
// Pixels are served in a working pixel format through a line cache of the
// document image's own. Drawing into display images (DrawScaled,
// CopyToImage) reads through a second line cache in the drawing format, so
// that painting on the GUI thread never changes the format or the lines a
// resize job is reading on its thread. Loading and every line access hold
// the document image's lock. A pointer from GetPixels stays valid until the
// next line access of the same reader (the working one).
#pragma once

#include <cstdint>
#include <memory>

#include "formats/imageinfo.h"
#include "foundation/geometry.h"
#include "foundation/imagerect.h"
#include "foundation/pixelformat.h"
#include "foundation/qelstring.h"
#include "foundation/qelthread.h"

class ImageCache;
class LineCache;
class QelImage;
class SourceLines;
struct LineRequest;

// Orientation codes: mirror x 4 + quarter turns clockwise.
enum OrientationCode : int {
    kOrientNormal = 0,
    kOrientTurnRight = 1,
    kOrientTurn180 = 2,
    kOrientTurnLeft = 3,
    kOrientMirror = 4,
    kOrientMirrorTurnRight = 5,
    kOrientMirrorTurn180 = 6,  // a vertical mirror
    kOrientMirrorTurnLeft = 7, // a transposition
};

// Width and height of a (cropped, oriented) view.
struct CropSize {
    int width = 0;
    int height = 0;

    CropSize() = default;
    CropSize(int w, int h) : width(w), height(h) {}
    bool operator==(const CropSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const CropSize& o) const { return !(*this == o); }
};

// The crop and orientation of a document's source: a plain value.
class ImageTransform {
public:
    // A reset transform for a source of size 0.
    ImageTransform();

    // Aspect lock off (-1), selection and relative crop (0, 0, 1, 1) with
    // the crop undefined, no flip, no rotation, source size 0, pixel crop
    // (0, 0, 0, 0).
    void Reset();
    // Reset, with the given source size and the whole of it as pixel crop.
    void ResetToSize(uint32_t width, uint32_t height);

    // Stores the rectangle (fractions of the unoriented source) as the
    // defined relative crop and derives the pixel crop from it, clamped to
    // the source with at least 1 x 1 pixels.
    void SetRelativeCrop(const FloatRect& rect);
    // Toggles the mirror when asked, then turns clockwise by the quarter
    // turns (negative turns anticlockwise); the rotation stays a multiple of
    // 90 degrees in 0..270.
    void Rotate(int quarterTurns, bool toggleFlip);

    int GetQuarterTurns() const;
    // Mirror x 4 + quarter turns (OrientationCode).
    int GetOrientation() const;

    // The crop limited to the aspect lock, in source pixels; the pixel crop
    // without a lock.
    IntRect GetAspectCropRect() const;
    // The same in fractions of the source, without rounding.
    ImageRect GetAspectCropRelative() const;
    // Size of the aspect-limited crop or of the pixel crop, exchanged for
    // odd quarter turns.
    CropSize GetOrientedCropSize(bool aspectLimited) const;
    // Maps a rectangle in fractions of the unoriented source into fractions
    // of the oriented view, or back with the inverse flag.
    DoubleRect OrientRelativeRect(const DoubleRect& rect, bool inverse) const;

    // Over rotation, flip, aspect lock and (with a lock) the selection.
    uint32_t GetHash() const;
    void Assign(const ImageTransform& other);
    // "--crop=\"x;y;w;h\" ", "--fliphorz ", "--rotate=\"%.2f\" ", each only
    // when it applies; empty for an uncropped, unturned image.
    string ToCommandLine() const;

    double GetAspect() const { return m_aspect; }
    // Width / height of the wanted output in document orientation; 0 or
    // less switches the lock off.
    void SetAspect(double aspect);
    const DoubleRect& GetSelection() const { return m_selection; }
    // In fractions of the pixel crop; the aspect-limited crop is centred on
    // it.
    void SetSelection(const DoubleRect& selection);
    const ImageRect& GetRelativeCrop() const { return m_relativeCrop; }
    const IntRect& GetPixelCrop() const { return m_pixelCrop; }
    bool IsFlipped() const { return m_bFlip; }
    float GetRotation() const { return m_rotation; }
    uint32_t GetSourceWidth() const { return m_sourceWidth; }
    uint32_t GetSourceHeight() const { return m_sourceHeight; }

    // Grows with every change of the view, so that cached lines of an
    // earlier view are never served.
    uint64_t GetGeneration() const { return m_generation; }

private:
    void Changed();

    double m_aspect = -1;
    DoubleRect m_selection;
    ImageRect m_relativeCrop;
    IntRect m_pixelCrop;
    bool m_bFlip = false;
    float m_rotation = 0;
    uint32_t m_sourceWidth = 0;
    uint32_t m_sourceHeight = 0;
    uint64_t m_generation = 0;
};

class DocumentImage {
public:
    // An empty document image (no path).
    DocumentImage();
    ~DocumentImage();
    DocumentImage(const DocumentImage&) = delete;
    DocumentImage& operator=(const DocumentImage&) = delete;

    // A new document image for the file, described and with its image cache
    // chosen; on failure an empty one (IsOk false), after logging "Could not
    // open file '%s'." ("Could not open document." for a given source kind).
    static std::unique_ptr<DocumentImage> Create(const char* path, const char* sourceKind = "");

    // Reads the description: with reset the basic one (size, format,
    // resolution; the transform is reset to the whole image), without it
    // the detailed one with metadata, keeping size, format and resolution.
    bool ReadInfo(bool reset);
    // Clears both read flags, so that the next ReadInfo reads the file
    // again.
    void ClearReadFlags();
    // Decodes the source (or finds it decoded) and serves lines in the
    // format (an empty or invalid one: the source's own, unless a working
    // format is set already). useProfile makes the embedded ICC profile the
    // input profile of the conversion. Once loaded, the image keeps its
    // pixels until ReloadIntoCache. False for an image without a path or a
    // source that cannot be decoded; no pixel is served then.
    bool Load(const PixelFormat& format, bool useProfile);
    // An empty or invalid format means the source's own.
    void SetWorkingPixelFormat(const PixelFormat& format);
    PixelFormat GetWorkingPixelFormat() const;
    // Whether the last Load succeeded (pixels can be read).
    bool IsLoaded() const;

    bool IsOk() const { return !m_path.IsEmpty(); }
    const string& GetPath() const { return m_path; }
    const string& GetSourceKind() const { return m_sourceKind; }
    int GetWidth() const { return m_info.GetWidth(); }
    int GetHeight() const { return m_info.GetHeight(); }
    // Of the description: paletted sources read as predefined format 20.
    const PixelFormat& GetPixelFormat() const { return m_info.GetPixelFormat(); }
    // As stored in the file, paletted formats kept.
    const PixelFormat& GetFilePixelFormat() const { return m_filePixelFormat; }
    ImageTransform& GetTransform() { return m_transform; }
    const ImageTransform& GetTransform() const { return m_transform; }
    const ImageInfo& GetInfo() const { return m_info; }
    // Reads the basic description first while the size is unknown; 0 when
    // that fails.
    int64_t GetFileSize();

    // Oriented size of the aspect-limited crop / of the pixel crop; 0 x 0
    // for an image without a path.
    CropSize GetCroppedSize() const;
    CropSize GetCropRectSize() const;
    // The detailed description with the size replaced by the chosen
    // oriented crop size (the output's description and metadata).
    ImageInfo GetCroppedImageInfo(bool aspectLimited);
    BasicImageInfo GetCroppedBasicInfo(bool aspectLimited) const;
    // Predefined format 22 when the source has alpha, else the wanted one.
    PixelFormat GetDrawPixelFormat(const PixelFormat& wanted) const;

    // Count pixels of line y from pixel x of the view, in the working
    // format; the byte that holds pixel x for formats below 8 bits. Null
    // when nothing is loaded or the span lies outside the view.
    const uint8_t* GetPixels(int x, int y, int count);
    // Fills count pixels of line y of the view from pixel x into the
    // destination in the working format (for formats below 8 bits the
    // destination is the byte holding pixel x, at bit (x x bits) mod 8;
    // other bits of that byte are kept). False when nothing was written.
    bool ReadOrientedPixels(int x, int y, int count, uint8_t* destination);

    // Single pixels of the view in the working format; coordinates outside
    // the view wrap (kQelImageWrapEdges) or clamp. 0 for an empty view.
    uint32_t GetPixelValue(int x, int y, unsigned flags);
    uint64_t GetPixelValue64(int x, int y, unsigned flags);
    uint32_t GetPixelArgb(int x, int y, unsigned flags);
    // x and y in 1/4096 pixel; the kernel is chosen by the flags' low byte.
    uint32_t SampleBicubic(int x, int y, unsigned flags);
    // False (coordinates unchanged) for an empty view.
    bool ClampCoordinates(int& x, int& y, unsigned flags) const;

    // Draws the source rectangle (document coordinates) scaled onto width
    // x height pixels of the destination at (x, y). False when the source
    // could not be loaded.
    bool DrawScaled(const FloatRect& source, QelImage& destination, int x, int y, int width, int height,
                    unsigned flags);
    // Copies the source rectangle 1:1 to (x, y) of the destination.
    bool CopyToImage(const IntRect& source, QelImage& destination, int x, int y, unsigned flags);

    // Empties the cached lines (after a change of the view).
    void ResetLineCache();
    // Decodes the file again. On failure the image becomes empty (no path,
    // nothing loaded).
    bool ReloadIntoCache();

    // Copies path, kind, description, transform, read state and the decoded
    // source unless both paths are equal; working formats and lines are not
    // copied.
    void Assign(const DocumentImage& other);

    ImageCache* GetImageCache() const { return m_cache; }
    // Chooses the image cache (SelectImageCache does this from the size); a
    // new one drops the pixels loaded from the old one.
    void SetImageCache(ImageCache* cache);

private:
    friend class LineCache;
    // One reader of the lines: its format, its colour conversion and its
    // line cache (amimage.cpp).
    struct Reader;

    bool LoadFor(Reader& reader, const PixelFormat& format, bool useProfile, bool force);
    void SetFormatFor(Reader& reader, const PixelFormat& format);
    void PrepareLines(Reader& reader, bool force);
    // Fills a span of a line cache of this image (its reader's format).
    bool FillLines(LineCache& lines, const LineRequest& span, uint8_t* destination);
    bool ReadOrientedPixelsFor(Reader& reader, int x, int y, int count, uint8_t* destination);
    const uint8_t* GetPixelsFor(Reader& reader, int x, int y, int count);
    uint32_t PixelValueFor(Reader& reader, int x, int y, unsigned flags);
    uint64_t PixelValue64For(Reader& reader, int x, int y, unsigned flags);
    uint32_t PixelArgbFor(Reader& reader, int x, int y, unsigned flags);
    uint32_t SampleBicubicFor(Reader& reader, int x, int y, unsigned flags);
    void Empty();

    string m_path;
    ImageTransform m_transform;
    ImageCache* m_cache = nullptr;
    ImageInfo m_info;
    PixelFormat m_filePixelFormat;
    int64_t m_fileSize = -1;
    bool m_bInfoRead = false;
    bool m_bDetailsRead = false;
    string m_sourceKind;

    // The decoded pixels this image reads, shared with the image cache.
    std::shared_ptr<const SourceLines> m_source;
    std::unique_ptr<Reader> m_work;
    std::unique_ptr<Reader> m_draw;
    mutable QelThreadLock m_lock{"di:l"};
};

// The process-wide empty document image (no path).
DocumentImage& GetEmptyDocumentImage();
