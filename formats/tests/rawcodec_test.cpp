// Camera raw reading. No raw file comes with the system, so the tests write
// small DNG files with libtiff: a colour filter array image turned by its
// Orientation tag, a monochrome linear image, and damaged copies. The rows
// are compared with LibRaw's own development of the same file.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <libraw/libraw.h>

#include "formats/codecregistry.h"
#include "formats/gifcodec.h"
#include "formats/imageinfo.h"
#include "formats/metadata/knexiv.h"
#include "formats/rawcodec.h"
#include "formats/scanline.h"
#include "formats/tests/codectesting.h"
#include "foundation/memfile.h"
#include "foundation/tests/memfilebytes.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/wxqelfile.h"

namespace {

// The sensor is 64 x 48 and brighter to the right; Orientation 6 says the
// picture stands upright after a quarter turn clockwise.
constexpr int kSensorWidth = 64;
constexpr int kSensorHeight = 48;

const char kXmpPacket[] =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
    " xmlns:dc='http://purl.org/dc/elements/1.1/' tiff:Orientation='6'>"
    "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Synthetic</rdf:li></rdf:Alt></dc:title>"
    "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";

// samples 1 without a pattern: a monochrome linear image; samples 1 with
// the pattern: a colour filter array (red, green / green, blue).
bool WriteDng(const std::string& path, int samples, bool colourFilter)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSensorWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSensorHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, colourFilter ? PHOTOMETRIC_CFA : 34892 /* LinearRaw */);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kSensorHeight);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, 6);
    TIFFSetField(tif, TIFFTAG_MAKE, "Testmaker");
    TIFFSetField(tif, TIFFTAG_MODEL, "Synthetic");
    TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<uint32_t>(sizeof kXmpPacket - 1), kXmpPacket);
    static const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Testmaker Synthetic");
    if (colourFilter) {
        static const uint16_t repeat[2] = {2, 2};
        static const uint8_t pattern[4] = {0, 1, 1, 2};
        static const uint8_t planes[3] = {0, 1, 2};
        TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
        TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
        TIFFSetField(tif, TIFFTAG_CFAPLANECOLOR, 3, planes);
        TIFFSetField(tif, TIFFTAG_CFALAYOUT, 1);
        static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        static const float neutral[3] = {1, 1, 1};
        TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, identity);
        TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
        TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    }
    const std::vector<uint32_t> white(samples, 65535);
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, samples, white.data());
    std::vector<uint16_t> row(static_cast<size_t>(kSensorWidth) * samples);
    bool ok = true;
    for (int y = 0; y < kSensorHeight && ok; ++y) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<uint16_t>(2000 + (i / samples) * 800 + (y % 2) * 100);
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

// Sets the value of a one-value entry of the first directory (libtiff
// writes little-endian files here).
void PatchEntry(std::string& bytes, uint16_t tag, uint32_t value)
{
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16); };
    ASSERT_EQ(bytes.substr(0, 2), "II");
    const size_t directory = u32(4);
    const uint16_t count = u16(directory);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + 12 * static_cast<size_t>(i);
        if (u16(entry) == tag) {
            for (int k = 0; k < 4; ++k)
                bytes[entry + 8 + k] = static_cast<char>((value >> (8 * k)) & 0xff);
            return;
        }
    }
    FAIL() << "no entry " << tag;
}

struct Developed {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;
};

// LibRaw on its own, with the options the reader uses.
Developed DevelopWithLibRaw(const std::string& path)
{
    Developed result;
    LibRaw raw;
    if (raw.open_file(path.c_str()) != LIBRAW_SUCCESS)
        return result;
    raw.imgdata.params.output_bps = 16;
    if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS)
        return result;
    libraw_processed_image_t* image = raw.dcraw_make_mem_image();
    if (image && image->colors == 3 && image->bits == 16) {
        result.width = image->width;
        result.height = image->height;
        result.data.assign(image->data, image->data + image->data_size);
    }
    LibRaw::dcraw_clear_mem(image);
    return result;
}

class RawCodecTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        m_dng = m_folder.File("sensor.dng");
        ASSERT_TRUE(WriteDng(m_dng, 1, true));
        ShutdownCodecs();
        RegisterCodec(&CreateRawCodec);
        RegisterCodec(&CreateGifCodec);
    }
    void TearDown() override
    {
        DeleteDecoder(&m_decoder);
        if (m_file)
            m_file->Close();
        ShutdownCodecs();
    }

    FormatDecoder* ReaderFor(const std::string& path)
    {
        auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
        EXPECT_TRUE(file->IsOpen()) << path;
        m_file = file;
        RawCodec codec;
        m_decoder = codec.CreateDecoderFor(m_file);
        return m_decoder;
    }

    TempFolder m_folder;
    std::string m_dng;
    QelFile* m_file = nullptr;
    FormatDecoder* m_decoder = nullptr;
};

double MeanOfRow(const ScanLine& line)
{
    const auto* samples = reinterpret_cast<const uint16_t*>(line.GetDataConst());
    double sum = 0;
    for (int i = 0; i < line.GetWidth() * 3; ++i)
        sum += samples[i];
    return sum / (line.GetWidth() * 3);
}

} // namespace

TEST_F(RawCodecTest, DevelopsUpright16BitRgbWithLibRawsRows)
{
    const Developed reference = DevelopWithLibRaw(m_dng);
    ASSERT_EQ(reference.width, kSensorHeight);
    ASSERT_EQ(reference.height, kSensorWidth);

    auto* file = new wxQelFile(m_dng.c_str(), QelFile::kModeRead);
    m_file = file;
    FormatCodec* codec = DetectCodec(m_file);
    ASSERT_TRUE(codec);
    EXPECT_EQ(std::string(codec->GetDescription().c_str()), "Raw");
    m_decoder = codec->CreateDecoderFor(m_file);
    ASSERT_TRUE(m_decoder->Open());
    const ImageInfo& info = *m_decoder->GetImageInfo();
    EXPECT_TRUE(info.GetPixelFormat().IsIndex(24)) << "48 bit BGR";
    EXPECT_EQ(info.GetWidth(), kSensorHeight);
    EXPECT_EQ(info.GetHeight(), kSensorWidth);
    EXPECT_EQ(info.GetHorizontalDpi(), 96.0);
    EXPECT_EQ(info.GetVerticalDpi(), 96.0);

    // The image is developed by the first row; a later row cannot come first.
    ScanLine line;
    ASSERT_TRUE(line.CreateFor(info));
    EXPECT_FALSE(m_decoder->ReadLine(3, line));

    const size_t rowBytes = static_cast<size_t>(info.GetWidth()) * 6;
    double firstMean = 0, lastMean = 0;
    for (int y = 0; y < info.GetHeight(); ++y) {
        ASSERT_TRUE(m_decoder->ReadNextLine(line)) << "row " << y;
        ASSERT_EQ(std::memcmp(line.GetDataConst(), reference.data.data() + rowBytes * y, rowBytes), 0) << "row " << y;
        if (y == 0)
            firstMean = MeanOfRow(line);
        lastMean = MeanOfRow(line);
    }
    EXPECT_FALSE(m_decoder->ReadNextLine(line));
    // Turned a quarter clockwise, the bright right edge of the sensor is at
    // the bottom.
    EXPECT_LT(firstMean * 2, lastMean);
}

TEST_F(RawCodecTest, MetadataComesWithoutOrientation)
{
    // The fixture carries Orientation in its Exif and XMP data.
    {
        auto* file = new wxQelFile(m_dng.c_str(), QelFile::kModeRead);
        knExiv direct;
        ASSERT_TRUE(direct.ReadFromFile(file));
        file->Close();
        const knExivData& data = *direct.GetData();
        ASSERT_NE(data.exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")), data.exif.end());
        ASSERT_NE(data.xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")), data.xmp.end());
    }

    auto* file = new wxQelFile(m_dng.c_str(), QelFile::kModeRead);
    m_file = file;
    ImageInfo header;
    ASSERT_TRUE(ReadImageInfoFromFile(m_file, header, FormatDecoder::kModeHeader, ""));
    EXPECT_EQ(header.GetMetadata(), nullptr);

    ImageInfo info;
    ASSERT_TRUE(ReadImageInfoFromFile(m_file, info, FormatDecoder::kModeMetadata, ""));
    ASSERT_NE(info.GetMetadata(), nullptr);
    const knExivData& data = *info.GetMetadata()->GetData();
    for (const Exiv2::Exifdatum& entry : data.exif)
        EXPECT_EQ(entry.key().find("Orientation"), std::string::npos) << entry.key();
    for (const Exiv2::Xmpdatum& entry : data.xmp)
        EXPECT_EQ(entry.key().find("Orientation"), std::string::npos) << entry.key();
    // Everything else stays.
    auto make = data.exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
    ASSERT_NE(make, data.exif.end());
    EXPECT_EQ(make->toString(), "Testmaker");
    EXPECT_NE(data.xmp.findKey(Exiv2::XmpKey("Xmp.dc.title")), data.xmp.end());
}

// Files that LibRaw opens but whose development is not 16-bit RGB of the
// announced size, or fails: the first row is refused.
TEST_F(RawCodecTest, DevelopmentsThatDoNotFitAreRefused)
{
    const std::string mono = m_folder.File("mono.dng");
    ASSERT_TRUE(WriteDng(mono, 1, false));
    std::string bytes = ReadBytes(m_dng);
    // The pixel data said to start 100 bytes before the end of the file.
    PatchEntry(bytes, TIFFTAG_STRIPOFFSETS, static_cast<uint32_t>(bytes.size() - 100));
    const std::string cutData = m_folder.File("cutdata.dng");
    WriteBytes(cutData, bytes);

    for (const std::string& path : {mono, cutData}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(ReaderFor(path)->Open());
        ScanLine line;
        ASSERT_TRUE(line.CreateFor(*m_decoder->GetImageInfo()));
        EXPECT_FALSE(m_decoder->ReadNextLine(line));
        EXPECT_FALSE(m_decoder->ReadNextLine(line));
        DeleteDecoder(&m_decoder);
        m_file->Close();
        m_file = nullptr;
    }
}

TEST_F(RawCodecTest, OtherFilesAreNotClaimed)
{
    const std::string dngBytes = ReadBytes(m_dng);
    const std::string cut = m_folder.File("cut.dng");
    ASSERT_EQ(0, CutCopy(m_dng, dngBytes.size() / 2, cut));
    const std::string empty = m_folder.File("empty.dng");
    WriteBytes(empty, "");
    struct Made {
        const char* name;
        const char* arguments;
    };
    const Made made[] = {
        {"photo.jpg", "-size 32x24 gradient:red-blue"},
        {"photo.png", "-size 32x24 gradient:red-blue"},
        {"photo8.tif", "-size 32x24 gradient:red-blue"},
        {"photo16.tif", "-size 32x24 gradient:red-blue -depth 16"},
        {"photo.gif", "-size 32x24 gradient:red-blue"},
    };
    std::vector<std::string> paths = {cut, empty};
    for (const Made& m : made) {
        paths.push_back(m_folder.File(m.name));
        ASSERT_EQ(0, RunTool("/usr/bin/convert " + std::string(m.arguments) + " '" + paths.back() + "'"));
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReaderFor(path)->ProbeHeader());
        EXPECT_FALSE(m_decoder->Open());
        DeleteDecoder(&m_decoder);
        m_file->Close();
        m_file = nullptr;
    }

    // LibRaw reads by name: a stream without one is not read.
    MemFile* memory = MemFileWith(dngBytes);
    RawCodec codec;
    FormatDecoder* decoder = codec.CreateDecoderFor(memory);
    EXPECT_FALSE(decoder->ProbeHeader());
    DeleteDecoder(&decoder);
    memory->Close();
}
