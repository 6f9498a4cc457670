// Helpers of the TIFF tests: the convert they run (always /usr/bin/convert:
// another convert on the PATH may change what it writes), TIFF files built
// with libtiff itself, reading and writing raw TIFF fields without the code
// under test, Photoshop resources, and decoding through the TIFF codec.
#pragma once

#include <tiffio.h>
#include <zlib.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/codecmessages.h"
#include "formats/formatdecoder.h"
#include "formats/imageinfo.h"
#include "formats/metadata/knmetadata.h"
#include "formats/scanline.h"
#include "formats/tifcodec.h"
#include "formats/tiffreader.h"
#include "foundation/pixelformat.h"
#include "foundation/wxqelfile.h"

// Makes TIFF input for tests, takes TIFF bytes apart and gathers what a decoder returns for them.
// There are two ways to make a file: WriteTiffFixture lets libtiff write one to a path, while
// HandBuiltTiff::Build returns the bytes as a string, which the caller has to store before
// DecodeTiff can open them by path. The raw functions work on a whole file held in a string:
// FirstRawDirectory finds the byte order and directory offset from the header, and
// ParseRawDirectory turns the entries into numbers with RawLoad. The byte order is not remembered
// between calls, so each raw function that depends on it takes it as an argument or reads it from
// the header.
inline const char* kConvert = "/usr/bin/convert";

// A TIFF file written by libtiff: one strip holding `data`.
struct TiffFixture {
    uint32_t width = 1;
    uint32_t height = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t bitsPerSample = 8;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t planar = PLANARCONFIG_CONTIG;  // separate: `data` holds the planes one after the other
    std::vector<uint16_t> extraSamples;  // written when not empty
    uint16_t resolutionUnit = RESUNIT_INCH;
    float xResolution = 72;
    float yResolution = 72;
    bool bigEndian = false;
    // The bytes for the Photoshop tag, for example one or more PhotoshopResource results joined
    // together; no tag is written when empty.
    std::string photoshop;
    // Multi-byte samples are given in the machine's own byte order; libtiff swaps them when the
    // file's order differs.
    std::string data;
};

// Returns false when the file can't be opened or a strip can't be written; the results of setting
// the tags are not part of it. With separate planes `samplesPerPixel` must not be 0, because the
// data size is divided by it.
inline bool WriteTiffFixture(const std::string& path, const TiffFixture& f)
{
    // In libtiff's mode string the second letter picks the byte order of the new file: b for
    // big-endian, l for little-endian.
    TIFF* tiff = TIFFOpen(path.c_str(), f.bigEndian ? "wb" : "wl");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, f.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, f.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, f.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, f.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, f.photometric);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, f.sampleFormat);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, f.planar);
    // All rows go into one strip, so a contiguous image has exactly one strip and a separate one
    // has one per plane. The strip numbers in the write loop below rely on this.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, f.height);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, f.resolutionUnit);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, f.xResolution);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, f.yResolution);
    // Has to come after the samples per pixel, since libtiff refuses more extra samples than the
    // pixel has samples.
    if (!f.extraSamples.empty())
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(f.extraSamples.size()), f.extraSamples.data());
    if (!f.photoshop.empty())
        TIFFSetField(tiff, TIFFTAG_PHOTOSHOP, static_cast<uint32_t>(f.photoshop.size()), f.photoshop.data());
    // libtiff takes a non-const buffer and may swap its bytes in place, so it gets a copy and the
    // fixture stays usable for another file.
    std::string data = f.data;
    const uint32_t strips = f.planar == PLANARCONFIG_SEPARATE ? f.samplesPerPixel : 1;
    // Planes are of equal size: 12 bytes of data with 3 separate planes give strips of 4 bytes,
    // starting at 0, 4 and 8.
    const size_t stripBytes = data.size() / strips;
    bool ok = true;
    for (uint32_t strip = 0; strip < strips && ok; ++strip)
        ok = TIFFWriteEncodedStrip(tiff, strip, &data[stripBytes * strip], static_cast<tmsize_t>(stripBytes)) >= 0;
    TIFFClose(tiff);
    return ok;
}

// Raw reading of a TIFF file's directories.
struct RawEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;       // the value field as a 32-bit number
    // With it a test can patch the entry through RawStore: the type is at position + 2, the count
    // at + 4 and the value field at + 8.
    size_t position = 0;      // of the entry in the file
};

struct RawDirectory {
    uint32_t offset = 0;
    std::vector<RawEntry> entries;
    uint32_t next = 0;
    // Returns the first entry with the tag, or null. The pointer leads into `entries`, so the
    // directory must outlive it and must not be changed meanwhile; don't call this on a temporary
    // and keep the result.
    const RawEntry* Find(uint16_t tag) const
    {
        for (const RawEntry& e : entries) {
            if (e.tag == tag)
                return &e;
        }
        return nullptr;
    }
};

// Reads the most significant byte first in either order: the bytes 01 02 give 0x0102 big-endian
// and 0x0201 little-endian. A read that passes the end gives 0, which can't be told from a stored
// 0.
inline uint32_t RawLoad(const std::string& bytes, size_t at, int size, bool bigEndian)
{
    uint32_t v = 0;
    if (at + static_cast<size_t>(size) > bytes.size())
        return 0;
    for (int i = 0; i < size; ++i) {
        uint8_t b = static_cast<uint8_t>(bytes[at + static_cast<size_t>(bigEndian ? i : size - 1 - i)]);
        v = v << 8 | b;
    }
    return v;
}

// Overwrites `size` bytes in place with the low bytes of `v`: 0x01020304 stored with size 2
// big-endian writes 03 04. Nothing is checked or grown here, so the range must already lie within
// `bytes`.
inline void RawStore(std::string& bytes, size_t at, uint32_t v, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<size_t>(bigEndian ? size - 1 - i : i)] = static_cast<char>(v >> (8 * i));
}

inline std::string Big32(uint32_t v)
{
    std::string s(4, '\0');
    RawStore(s, 0, v, 4, true);
    return s;
}

// One Photoshop image resource as TIFF files carry it in their Photoshop
// tag: signature, id, empty name, size, data (padded to an even length).
inline std::string PhotoshopResource(uint16_t id, const std::string& data)
{
    std::string r = "8BIM";
    r += static_cast<char>(id >> 8);
    r += static_cast<char>(id);
    // An empty name is a zero length byte plus one more zero that makes the name field even.
    r += std::string(2, '\0');
    // The size field holds the true length without the padding byte: 3 bytes of data are recorded
    // as 3, though the whole resource takes 4 + 2 + 2 + 4 + 3 + 1 = 16 bytes.
    r += Big32(static_cast<uint32_t>(data.size()));
    r += data;
    if (data.size() % 2)
        r += '\0';
    return r;
}

// Only the first byte decides; whatever doesn't start with M is read as little-endian.
inline bool IsBigEndianTiff(const std::string& bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'M';
}

// The value field of a short entry holds its value in the first bytes.
inline uint32_t RawShortValue(const RawEntry& e, bool bigEndian)
{
    // The value field was loaded as one 32-bit number, so its first two bytes are the high half in
    // a big-endian file and the low half in a little-endian one. A short 8 loads as 0x00080000 or
    // 0x00000008.
    return bigEndian ? e.value >> 16 : (e.value & 0xFFFF);
}

// A directory is a 2-byte count, 12 bytes per entry and a 4-byte offset of the next directory. At
// offset 8 with 3 entries, the entries start at 10, 22 and 34 and the next offset is at 46.
inline RawDirectory ParseRawDirectory(const std::string& bytes, uint32_t offset, bool bigEndian)
{
    RawDirectory directory;
    directory.offset = offset;
    const uint32_t count = RawLoad(bytes, offset, 2, bigEndian);
    for (uint32_t i = 0; i < count; ++i) {
        size_t at = offset + 2 + 12 * static_cast<size_t>(i);
        // In a file cut short, the entries that fit whole are kept, so `entries` may hold fewer
        // than the stored count.
        if (at + 12 > bytes.size())
            break;
        RawEntry e;
        e.tag = static_cast<uint16_t>(RawLoad(bytes, at, 2, bigEndian));
        e.type = static_cast<uint16_t>(RawLoad(bytes, at + 2, 2, bigEndian));
        e.count = RawLoad(bytes, at + 4, 4, bigEndian);
        e.value = RawLoad(bytes, at + 8, 4, bigEndian);
        e.position = at;
        directory.entries.push_back(e);
    }
    // Placed by the stored count, not by the entries kept; it becomes 0, as for a last directory,
    // when it lies past the end.
    directory.next = RawLoad(bytes, offset + 2 + 12 * static_cast<size_t>(count), 4, bigEndian);
    return directory;
}

// The header holds the directory's offset in bytes 4 to 7. With fewer than 8 bytes the offset
// loads as 0 and the result has no entries, as no 12-byte entry fits.
inline RawDirectory FirstRawDirectory(const std::string& bytes)
{
    const bool big = IsBigEndianTiff(bytes);
    return ParseRawDirectory(bytes, RawLoad(bytes, 4, 4, big), big);
}

// A file decoded through the TIFF codec, rows converted to `target` (the
// file's own format when it is the predefined index 0).
struct DecodedTiff {
    bool opened = false;
    // True when no row failed, which includes an image without rows; false when the file didn't
    // open.
    bool rowsRead = false;
    PixelFormat fileFormat;
    bool readWhole = false;
    int32_t width = 0;
    int32_t height = 0;
    double horizontalDpi = 0;
    double verticalDpi = 0;
    int alphaCode = 0;
    int orientation = 0;  // of the metadata; 0 without one
    std::string message;  // the last codec message
    std::string pixels;
};

// When opening fails, only `message` is filled in and the other fields keep their defaults.
inline DecodedTiff DecodeTiff(const std::string& path, const PixelFormat& target = PixelFormat(0))
{
    DecodedTiff result;
    auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    TifCodec codec;
    FormatDecoder* decoder = codec.CreateDecoderFor(file);
    // Clears what an earlier decode left, so that the message read after Open belongs to this
    // file.
    ClearLastCodecMessage();
    result.opened = decoder && decoder->Open();
    result.message = GetLastCodecMessage().c_str();
    if (result.opened) {
        const ImageInfo& info = *decoder->GetImageInfo();
        result.fileFormat = info.GetPixelFormat();
        result.readWhole = static_cast<TifDecoder*>(decoder)->IsReadWhole();
        result.width = info.GetWidth();
        result.height = info.GetHeight();
        result.horizontalDpi = info.GetHorizontalDpi();
        result.verticalDpi = info.GetVerticalDpi();
        result.alphaCode = info.GetAlphaCode();
        int16_t orientation = 0;
        if (info.GetMetadata() && info.GetMetadata()->GetExifShort(TIFFTAG_ORIENTATION, orientation))
            result.orientation = orientation;
        // Index 0 stands for "no conversion", so a test can't ask for that format itself as a
        // target.
        const PixelFormat format = target.IsIndex(0) ? info.GetPixelFormat() : target;
        ScanLine line(info.GetWidth(), format, nullptr, info.GetPalette());
        result.rowsRead = true;
        for (int32_t y = 0; y < info.GetHeight() && result.rowsRead; ++y) {
            result.rowsRead = decoder->ReadNextLine(line);
            // The row is appended before the loop looks at `rowsRead`, so after a failure `pixels`
            // also ends with the line buffer of the failed row.
            result.pixels.append(reinterpret_cast<const char*>(line.GetDataConst()),
                                 static_cast<size_t>(line.GetByteSize()));
        }
        result.message = GetLastCodecMessage().c_str();
    }
    // The decoder was created on this file, so it is deleted while the file is still open. `info`
    // refers to the decoder's data and must not be used after this.
    DeleteDecoder(&decoder);
    file->Close();
    return result;
}

// A little-endian TIFF put together by hand, its directory and arrays at
// the front and the Deflate-compressed strips or tiles after them, so that
// a copy cut anywhere in the data keeps its directory. `pixels` holds the
// image's 8-bit samples interleaved, row after row.
struct HandBuiltTiff {
    uint32_t width = 1;
    uint32_t height = 1;
    uint16_t samples = 3;
    uint16_t photometric = PHOTOMETRIC_RGB;
    bool planes = false;       // separate planes, each in strips
    // Must not be 0 when strips are used, as the loop over the rows advances by it.
    uint32_t rowsPerStrip = 1;
    uint32_t tileSize = 0;     // square tiles of this size instead of strips
    bool shareFirst = false;   // every strip or tile points at the first one's data
    std::string pixels;

    // Works in passes: cut the pixels into chunks, compress them, list the entries, lay out the
    // offsets, then write everything in that same order. Offsets can be filled in only once the
    // compressed sizes are known.
    std::string Build() const
    {
        // The chunks' uncompressed bytes.
        std::vector<std::string> chunks;
        // Samples that `pixels` does not give are 0.
        auto sample = [&](uint32_t x, uint32_t y, uint32_t c) -> char {
            const size_t at = (static_cast<size_t>(y) * width + x) * samples + c;
            // The check on x matters for tiles that pass the right edge: without it the index
            // would run on into the next row's pixels.
            if (x >= width || y >= height || at >= pixels.size())
                return 0;
            return pixels[at];
        };
        // With shared data only the first chunk is made; the others count.
        uint32_t count = 0;
        if (tileSize > 0) {
            for (uint32_t ty = 0; ty < height; ty += tileSize)
                for (uint32_t tx = 0; tx < width; tx += tileSize) {
                    // Counts before skipping, so `count` is the full number of tiles even if only
                    // one is built: a 20 x 10 image with tiles of 16 has 2.
                    if (count++ > 0 && shareFirst)
                        continue;
                    std::string chunk;
                    // Tiles are always stored whole, so the loops run past the image's edges and
                    // the rest is filled with zeros. Samples stay interleaved here, so `planes` is
                    // for strips only.
                    for (uint32_t y = ty; y < ty + tileSize; ++y)
                        for (uint32_t x = tx; x < tx + tileSize; ++x)
                            for (uint32_t c = 0; c < samples; ++c)
                                chunk += sample(x, y, c);
                    chunks.push_back(chunk);
                }
        } else {
            const uint32_t planeCount = planes ? samples : 1;
            // All strips of one plane come before those of the next: 3 planes of 4 rows with 2
            // rows per strip give 6 strips, the first two for plane 0.
            for (uint32_t plane = 0; plane < planeCount; ++plane)
                for (uint32_t top = 0; top < height; top += rowsPerStrip) {
                    if (count++ > 0 && shareFirst)
                        continue;
                    std::string chunk;
                    // Unlike a tile, the last strip is not padded: 5 rows with 2 per strip make
                    // strips of 2, 2 and 1 rows.
                    for (uint32_t y = top; y < top + rowsPerStrip && y < height; ++y)
                        for (uint32_t x = 0; x < width; ++x)
                            for (uint32_t c = 0; c < samples; ++c)
                                if (!planes || c == plane)
                                    chunk += sample(x, y, c);
                    chunks.push_back(chunk);
                }
        }
        std::vector<std::string> packed;
        for (const std::string& chunk : chunks) {
            if (shareFirst && !packed.empty())
                break;
            // The buffer starts at zlib's upper bound; compress2 then sets `length` to the bytes
            // really used, and the string is cut to that.
            uLongf length = compressBound(static_cast<uLong>(chunk.size()));
            std::string out(length, '\0');
            compress2(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(chunk.data()),
                      static_cast<uLong>(chunk.size()), 9);
            out.resize(length);
            packed.push_back(out);
        }

        struct Entry {
            uint16_t tag, type;
            uint32_t count;
            std::string data;  // the value bytes
        };
        // Writes low byte first by shifting, whatever the machine's byte order: 42 becomes 2A 00.
        auto shorts = [](std::vector<uint32_t> values) {
            std::string d;
            for (uint32_t v : values)
                d += std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
            return d;
        };
        auto longs = [](std::vector<uint32_t> values) {
            std::string d;
            for (uint32_t v : values)
                d += std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                                 static_cast<char>(v >> 24)};
            return d;
        };
        std::vector<Entry> entries = {
            {256, TIFF_LONG, 1, longs({width})},
            {257, TIFF_LONG, 1, longs({height})},
            {258, TIFF_SHORT, samples, shorts(std::vector<uint32_t>(samples, 8))},
            {259, TIFF_SHORT, 1, shorts({COMPRESSION_ADOBE_DEFLATE})},
            {262, TIFF_SHORT, 1, shorts({photometric})},
            {277, TIFF_SHORT, 1, shorts({samples})},
            {284, TIFF_SHORT, 1, shorts({planes ? 2u : 1u})},
        };
        const uint16_t offsetsTag = tileSize ? 324 : 273;
        const uint16_t countsTag = tileSize ? 325 : 279;
        if (tileSize) {
            entries.push_back({322, TIFF_LONG, 1, longs({tileSize})});
            entries.push_back({323, TIFF_LONG, 1, longs({tileSize})});
        } else {
            entries.push_back({278, TIFF_LONG, 1, longs({rowsPerStrip})});
        }
        // Placeholders of the right size; filled below.
        entries.push_back({offsetsTag, TIFF_LONG, count, std::string(4 * count, '\0')});
        entries.push_back({countsTag, TIFF_LONG, count, std::string(4 * count, '\0')});
        // TIFF wants a directory's entries in ascending tag order, and the tile or strip tags were
        // appended out of order.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

        // With strips there are 10 entries, so the directory takes 2 + 120 + 4 = 126 bytes and the
        // arrays begin at 8 + 126 = 134.
        const uint32_t directoryBytes = 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
        uint32_t extra = 8 + directoryBytes;
        std::vector<uint32_t> places(entries.size(), 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            // Up to 4 value bytes sit in the entry itself; longer ones go behind the directory.
            // Three bits-per-sample shorts take 6 bytes and move out, while the offset of a single
            // strip stays inside.
            if (entries[i].data.size() > 4) {
                places[i] = extra;
                extra += static_cast<uint32_t>(entries[i].data.size());
            }
        }
        std::vector<uint32_t> offsets, counts;
        uint32_t at = extra;
        for (const std::string& p : packed) {
            offsets.push_back(at);
            counts.push_back(static_cast<uint32_t>(p.size()));
            at += static_cast<uint32_t>(p.size());
        }
        // Only shared data leaves the lists short: the remaining strips or tiles repeat the first
        // one's offset and size.
        while (offsets.size() < count) {
            offsets.push_back(offsets[0]);
            counts.push_back(counts[0]);
        }
        for (Entry& e : entries) {
            if (e.tag == offsetsTag)
                e.data = longs(offsets);
            if (e.tag == countsTag)
                e.data = longs(counts);
        }

        std::string file = "II" + shorts({42}) + longs({8});
        file += shorts({static_cast<uint32_t>(entries.size())});
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            file += shorts({e.tag, e.type}) + longs({e.count});
            // The same test on the size as in the layout above; the filled-in arrays kept their
            // placeholder sizes, so `places` still holds.
            if (e.data.size() > 4)
                file += longs({places[i]});
            else
                file += e.data + std::string(4 - e.data.size(), '\0');
        }
        // A next-directory offset of 0 ends the chain, so the file has a single image.
        file += longs({0});
        // The arrays must follow in entry order and the packed data after them, since `places` and
        // `offsets` were added up that way.
        for (const Entry& e : entries)
            if (e.data.size() > 4)
                file += e.data;
        for (const std::string& p : packed)
            file += p;
        return file;
    }
};
