// The job's accessors over real document images: rows of small odd-sized
// pictures (8 and 16 bits, gray, RGB, ARGB) that ImageMagick writes, read in
// every working format against a naive reference, with clamped edges at
// both ends and bottom-up jobs; rows written into a memory target and into
// TIFF and BMP files, which ImageMagick reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/amimage.h"
#include "common/resizeaccessors.h"
#include "common/tests/testjob.h"
#include "formats/bmpcodec.h"
#include "formats/codecregistry.h"
#include "formats/pngcodec.h"
#include "formats/qelimagecodec.h"
#include "formats/tests/codectesting.h"
#include "formats/tifcodec.h"
#include "foundation/memfile.h"
#include "foundation/qelimage.h"
#include "foundation/wxqelfile.h"

namespace {

// Checks the source and destination accessors of a resize job against pictures with known samples.
// The fixture writes six small pictures as PNG once for the suite and registers the codecs before
// each test; a test then loads a picture as a document image, wires it into a TestJob, with an
// encoder and a scan line where needed, and moves rows through the accessors. Working rows hold
// 16-bit samples, gray or in blue, green, red order with alpha last, whatever the depth of the
// picture. Reads are compared with Expected, writes with the target's memory or with the saved
// file as ImageMagick reads it.
constexpr int kWidth = 5;
constexpr int kHeight = 3;

// A picture of samples in R, G, B, A order (gray: one sample).
struct Picture {
    const char* name;
    int channels;  // 1, 3 or 4
    int depth;     // 8 or 16
    // Rows run from the top, with the channels of a pixel side by side. An 8-bit sample takes a
    // whole element too, with a value from 0 to 255.
    std::vector<uint16_t> samples;

    // The green sample of pixel (2, 1) in an RGB picture is at (1 * 5 + 2) * 3 + 1 = 22. Nothing
    // is checked here, so the coordinates must lie inside the picture.
    uint16_t At(int x, int y, int c) const
    {
        return samples[(static_cast<size_t>(y) * kWidth + x) * channels + c];
    }
    // The sample widened to 16 bits.
    uint16_t Wide(int x, int y, int c) const { return depth == 16 ? At(x, y, c) : At(x, y, c) * 257; }
};

Picture MakePicture(const char* name, int channels, int depth)
{
    Picture picture{name, channels, depth, {}};
    // Both depths share one formula and differ in how much of it they keep: red at (1, 0) is 7919
    // + 4099 = 12018, or 0x2EF2, of which an 8-bit picture keeps 0xF2.
    const uint32_t mask = depth == 16 ? 0xFFFF : 0xFF;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c)
                picture.samples.push_back(static_cast<uint16_t>((x * 7919u + y * 104729u + c * 15485863u + 4099u) & mask));
    // Full scale and a sample whose low byte would round up.
    picture.samples[0] = static_cast<uint16_t>(mask);
    // In a gray picture this is pixel (1, 0), in the others the green of pixel (0, 0).
    picture.samples[1] = depth == 16 ? 0x80FF : 0x80;
    return picture;
}

// Writes the picture as PNG through ImageMagick.
bool WritePng(const Picture& picture, const std::string& folder, std::string& path)
{
    std::string raw;
    // The low byte goes first, to agree with the "-endian LSB" given to ImageMagick below.
    for (uint16_t s : picture.samples) {
        raw += static_cast<char>(s & 0xFF);
        if (picture.depth == 16)
            raw += static_cast<char>(s >> 8);
    }
    const std::string rawPath = folder + "/" + picture.name + ".raw";
    WriteBytes(rawPath, raw);
    path = folder + "/" + picture.name + ".png";
    const std::string layout = picture.channels == 1 ? "gray" : picture.channels == 3 ? "rgb" : "rgba";
    std::string output;
    // The colour type and depth are forced, because ImageMagick may otherwise pick a smaller PNG
    // layout that holds the same pixels. For gray this takes options that stand before the path;
    // for colour it is a prefix that belongs to the file name and so has to go inside the same
    // quotes.
    if (picture.channels == 1)
        output = "-define png:color-type=0 -define png:bit-depth=" + std::to_string(picture.depth) + " ";
    else
        output = std::string(picture.channels == 3 ? (picture.depth == 8 ? "PNG24:" : "PNG48:")
                                                   : (picture.depth == 8 ? "PNG32:" : "PNG64:"));
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    return RunImageMagick("-size " + size + " -depth " + std::to_string(picture.depth) + " -endian LSB " + layout +
                          ":" + Quoted(rawPath) + " " + (picture.channels == 1 ? output + Quoted(path)
                                                                                : Quoted(output + path))) == 0;
}

// The samples of a pixel in the memory order of a 16-bit working format.
std::vector<uint16_t> Expected(const Picture& picture, int workingFormat, int x, int y)
{
    // Clamping the coordinates gives the repeated edges: column -3 reads column 0, and column 6
    // reads column 4.
    x = std::min(std::max(x, 0), kWidth - 1);
    y = std::min(std::max(y, 0), kHeight - 1);
    // The picture keeps red first while the working formats keep blue first, hence the channel
    // order 2, 1, 0. Alpha stays last.
    switch (workingFormat) {
    case 11:
        return {picture.Wide(x, y, 0)};
    case 25:
        return {picture.Wide(x, y, 2), picture.Wide(x, y, 1), picture.Wide(x, y, 0)};
    case 27:
        return {picture.Wide(x, y, 2), picture.Wide(x, y, 1), picture.Wide(x, y, 0), picture.Wide(x, y, 3)};
    // The empty result makes the caller's loop over samples compare nothing, so the failure has to
    // be recorded here.
    default:
        ADD_FAILURE() << "no reference for format " << workingFormat;
        return {};
    }
}

// The row is a plain byte buffer, so the sample is copied out instead of being read through a cast
// pointer. With six bytes a pixel, sample 1 of pixel 2 starts at byte 2 * 6 + 1 * 2 = 14.
uint16_t SampleAt(const std::vector<uint8_t>& row, int bytesPerPixel, int pixel, int sample)
{
    uint16_t value;
    std::memcpy(&value, row.data() + pixel * bytesPerPixel + sample * 2, 2);
    return value;
}

// The pictures and their files are made once and shared by the tests as static members, since each
// one costs a run of ImageMagick. The codecs are registered and shut down around each test.
class ResizeAccessors : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<TempFolder>();
        s_pictures = {MakePicture("gray8", 1, 8), MakePicture("gray16", 1, 16), MakePicture("rgb8", 3, 8),
                      MakePicture("rgb16", 3, 16), MakePicture("rgba8", 4, 8), MakePicture("rgba16", 4, 16)};
        for (const Picture& picture : s_pictures) {
            std::string path;
            // After one failed write the rest are skipped, yet a path is still added for each
            // picture, so s_paths and s_pictures keep matching indexes.
            s_written = s_written && WritePng(picture, s_folder->Path(), path);
            s_paths.push_back(path);
        }
    }
    static void TearDownTestSuite()
    {
        s_paths.clear();
        s_folder.reset();
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to load a
        // file that was not written.
        ASSERT_TRUE(s_written);
        RegisterCodec(&CreatePngCodec);
        RegisterCodec(&CreateTifCodec);
        RegisterCodec(&CreateBmpCodec);
        RegisterCodec(&CreateQelImageCodec);
    }
    void TearDown() override { ShutdownCodecs(); }

    // Finds a picture by name and, if asked, the path at the same index. An unknown name records a
    // failure and falls back to the first picture, as a reference has to be returned.
    static const Picture& PictureNamed(const std::string& name, std::string* path = nullptr)
    {
        for (size_t i = 0; i < s_pictures.size(); ++i) {
            if (name != s_pictures[i].name)
                continue;
            if (path)
                *path = s_paths[i];
            return s_pictures[i];
        }
        ADD_FAILURE() << name;
        return s_pictures.front();
    }
    // The document image of a picture, loaded in the working format.
    static std::unique_ptr<DocumentImage> Load(const std::string& name, int workingFormat)
    {
        std::string path;
        PictureNamed(name, &path);
        std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
        // Failures here do not stop the test. The image may come back null, or not loaded, with
        // the failure already recorded.
        EXPECT_TRUE(image && image->IsOk()) << path;
        if (image) {
            EXPECT_TRUE(image->Load(PixelFormat(workingFormat), false)) << path;
        }
        return image;
    }

    static std::unique_ptr<TempFolder> s_folder;
    static std::vector<Picture> s_pictures;
    static std::vector<std::string> s_paths;
    static bool s_written;
};

std::unique_ptr<TempFolder> ResizeAccessors::s_folder;
std::vector<Picture> ResizeAccessors::s_pictures;
std::vector<std::string> ResizeAccessors::s_paths;
// Starts as true because SetUpTestSuite combines the results into it with a logical and.
bool ResizeAccessors::s_written = true;

struct SourceCase {
    const char* picture;
    int sourceFormat;   // the document image's working format
    int workingFormat;  // the accessor's
};

// Every layout: gray, three colours in both memory orders, padded, with
// alpha, at 8 and 16 bits. "24 bit BGR" and "24 bit RGB" of the same picture
// must give the same rows, as must their 16-bit twins.
const SourceCase kSourceCases[] = {
    {"gray8", 10, 11}, {"gray16", 11, 11}, {"rgb8", 19, 25}, {"rgb8", 20, 25},  {"rgb8", 21, 25},
    {"rgb16", 24, 25}, {"rgb16", 25, 25},  {"rgb16", 26, 25}, {"rgba8", 22, 27}, {"rgba16", 27, 27},
};

// The spans cover the full row, both edges at once, a single inner pixel, columns wholly to the
// right (6 and 7), columns wholly to the left (-5 and -4), and a run that starts on the last
// column and leaves the picture. Rows go from -1 to kHeight, so the top and bottom edges repeat as
// well.
TEST_F(ResizeAccessors, SourceRowsMatchTheReferenceWithEdgesRepeated)
{
    struct Span {
        int x, count;
    } spans[] = {{0, kWidth}, {-3, kWidth + 6}, {2, 1}, {kWidth + 1, 2}, {-5, 2}, {kWidth - 1, 3}};
    for (bool bottomUp : {false, true}) {
        for (const SourceCase& c : kSourceCases) {
            SCOPED_TRACE(std::string(c.picture) + " in " + std::to_string(c.sourceFormat) +
                         (bottomUp ? " bottom-up" : ""));
            std::unique_ptr<DocumentImage> image = Load(c.picture, c.sourceFormat);
            ASSERT_TRUE(image);
            const Picture& picture = PictureNamed(c.picture);
            // This encoder is not opened; it is in the job so that the source accessor sees a
            // bottom-up codec. The top-down pass has no encoder at all.
            std::unique_ptr<FormatEncoder> bmp(bottomUp ? FindCodecByExtension("bmp")->CreateEncoder() : nullptr);
            TestJob job;
            job.sourceImage = image.get();
            job.encoder = bmp.get();
            ImageAccessorSourceImage source(job);
            ASSERT_EQ(source.GetPixelFormat().GetIndex(), c.workingFormat);
            ASSERT_EQ(source.GetWidth(), kWidth);
            ASSERT_EQ(source.GetHeight(), kHeight);
            const int b = source.GetBytesPerPixel();
            for (int y = -1; y <= kHeight; ++y) {
                const int clamped = std::min(std::max(y, 0), kHeight - 1);
                // The clamp comes before the flip, so a bottom-up job repeats the file's last row
                // above its first one: row -1 becomes 0 and then file row 2.
                const int fileRow = bottomUp ? kHeight - 1 - clamped : clamped;
                for (const Span& span : spans) {
                    // The filler makes bytes that ReadRow leaves unwritten show up as wrong
                    // samples.
                    std::vector<uint8_t> row(static_cast<size_t>(span.count) * b, 0xCD);
                    ASSERT_TRUE(source.ReadRow(span.x, y, span.count, row.data(), &job));
                    for (int j = 0; j < span.count; ++j) {
                        const std::vector<uint16_t> want = Expected(picture, c.workingFormat, span.x + j, fileRow);
                        for (size_t s = 0; s < want.size(); ++s)
                            ASSERT_EQ(SampleAt(row, b, j, static_cast<int>(s)), want[s])
                                << "row " << y << " column " << span.x + j << " sample " << s;
                    }
                }
            }
        }
    }
}

TEST_F(ResizeAccessors, ANarrowSourceRepeatsItsFirstAndLastPixel)
{
    std::unique_ptr<DocumentImage> image = Load("gray8", 10);
    image->GetTransform().SetRelativeCrop(FloatRect(0.2f, 0, 0.4f, 1));  // columns 1 and 2
    // The crop was changed after loading, so the line cache is reset before anything is read
    // through it.
    image->ResetLineCache();
    TestJob job;
    job.sourceImage = image.get();
    ImageAccessorSourceImage source(job);
    ASSERT_EQ(source.GetWidth(), 2);
    std::vector<uint8_t> row(10);
    ASSERT_TRUE(source.ReadRow(-3, 1, 5, row.data(), &job));
    const Picture& picture = PictureNamed("gray8");
    // Reading starts at -3, so the five pixels are view columns -3 to 1. Those left of the crop
    // repeat picture column 1, the first one inside it, and not column 0, which the picture has
    // but the crop leaves out.
    const int columns[] = {1, 1, 1, 1, 2};
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(SampleAt(row, 2, j, 0), picture.Wide(columns[j], 1, 0)) << j;
}

TEST_F(ResizeAccessors, SourceRowsFollowTheDocumentsOrientation)
{
    std::unique_ptr<DocumentImage> image = Load("rgb8", 20);
    image->GetTransform().Rotate(1, false);
    image->ResetLineCache();
    TestJob job;
    job.sourceImage = image.get();
    ImageAccessorSourceImage source(job);
    // The quarter turn swaps the sides, so the view is 3 wide and 5 high. View pixel (0, 0) is
    // then source pixel (0, 2), the bottom left corner.
    ASSERT_EQ(source.GetWidth(), kHeight);
    ASSERT_EQ(source.GetHeight(), kWidth);
    // A quarter turn clockwise: view pixel (X, Y) is source pixel
    // (Y, height - 1 - X).
    const Picture& picture = PictureNamed("rgb8");
    std::vector<uint8_t> row(static_cast<size_t>(kHeight) * 6);
    for (int y = 0; y < kWidth; ++y) {
        ASSERT_TRUE(source.ReadRow(0, y, kHeight, row.data(), &job));
        for (int x = 0; x < kHeight; ++x)
            EXPECT_EQ(SampleAt(row, 6, x, 2), picture.Wide(y, kHeight - 1 - x, 0)) << x << "," << y;
    }
    // Writing into the source does nothing.
    EXPECT_TRUE(source.WriteRow(0, 0, 1, row.data(), &job));
}

TEST_F(ResizeAccessors, ASourceThatIsNotLoadedReadsNothing)
{
    std::string path;
    PictureNamed("rgb8", &path);
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    TestJob job;
    job.sourceImage = image.get();
    // The image exists but Load was not called on it, so the accessor can be built while reading
    // has to report failure.
    ImageAccessorSourceImage source(job);
    std::vector<uint8_t> row(64);
    EXPECT_FALSE(source.ReadRow(0, 0, 2, row.data(), &job));

    // A job without any source image must give a width of 0 and a failed read.
    TestJob empty;
    ImageAccessorSourceImage none(empty);
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_FALSE(none.ReadRow(0, 0, 1, row.data(), &empty));
}

// A memory job's destination: an in-memory encoder over the target image,
// rows written through scan lines over the target's rows.
struct MemoryTarget {
    // The pixels that the file, the encoder and the scan line work on. It is declared first and
    // therefore destroyed last, after the members that point into it.
    QelImage image;
    MemFile* file = nullptr;
    FormatEncoder* encoder = nullptr;
    std::unique_ptr<ScanLine> line;

    MemoryTarget(int width, int height, int format) : image(width, height, PixelFormat(format))
    {
        // The file lies directly over the image's pixels, so what the encoder writes appears in
        // the image without a copy. The cast comes before the multiplication, which is thus done
        // in 64 bits.
        file = MemFile::CreateOnBuffer(image.GetPixels(),
                                       static_cast<uint64_t>(image.GetBytesPerRow()) * image.GetHeight());
        encoder = FindCodecByExtension("qelimage")->CreateEncoder();
        ImageInfo info;
        info.Set(width, height, PixelFormat(format), 99, 99);
        EXPECT_TRUE(encoder->Open(file, info, 1.0, 1.0));
        // The scan line begins at the first row of the same pixels, so converted samples land in
        // the image itself.
        line = std::make_unique<ScanLine>(width, PixelFormat(format), image.GetPixels(), nullptr);
    }
    ~MemoryTarget()
    {
        // The encoder is closed and deleted here, while the image it writes into still exists.
        encoder->Close();
        DeleteEncoder(&encoder);
    }
};

// 16-bit samples of a three-colour working row (blue, green, red order) and
// the bytes each narrows to.
const uint16_t kWideRow[] = {0xFFFF, 0x80FF, 0x00FF, 0x0100, 0x1234, 0xFEDC};
// These are the high bytes, cut off and not rounded: 0x80FF becomes 0x80 and 0x00FF becomes 0x00.
const uint8_t kNarrowRow[] = {0xFF, 0x80, 0x00, 0x01, 0x12, 0xFE};

// The same working row goes to a target with blue first and to one with red first. Its first pixel
// must arrive as FF 80 00 in format 20 and as 00 80 FF in format 19.
TEST_F(ResizeAccessors, MemoryTargetsReceiveTheHighBytesInTheirOwnOrder)
{
    struct Case {
        int target;
        bool redFirst;
    } cases[] = {{20, false}, {19, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::unique_ptr<DocumentImage> image = Load("rgb8", 19);
        MemoryTarget target(2, 2, c.target);
        TestJob job;
        job.sourceImage = image.get();
        job.encoder = target.encoder;
        job.scanLine = target.line.get();
        job.target = &target.image;
        ImageAccessorDestEncoder destination(job, &target.image);
        ASSERT_EQ(destination.GetPixelFormat().GetIndex(), 25);
        ASSERT_EQ(destination.GetWidth(), 2);
        ASSERT_EQ(destination.GetHeight(), 2);
        for (int y = 0; y < 2; ++y)
            ASSERT_TRUE(destination.WriteRow(0, y, 2, kWideRow, &job));
        EXPECT_TRUE(job.succeeded);
        for (int y = 0; y < 2; ++y) {
            // Rows are found by the image's own bytes per row, which need not equal the six bytes
            // that two pixels use.
            const uint8_t* row = target.image.GetPixels() + y * target.image.GetBytesPerRow();
            for (int p = 0; p < 2; ++p) {
                const uint8_t* blueGreenRed = kNarrowRow + p * 3;
                const uint8_t* pixel = row + p * 3;
                EXPECT_EQ(pixel[c.redFirst ? 0 : 2], blueGreenRed[2]);
                EXPECT_EQ(pixel[1], blueGreenRed[1]);
                EXPECT_EQ(pixel[c.redFirst ? 2 : 0], blueGreenRed[0]);
            }
        }

        // Reading back widens by 257 and repeats the edges.
        std::vector<uint8_t> back(4 * 6);
        // Columns -1 to 2 are asked of a target two pixels wide, hence pixels 0, 0, 1, 1. The low
        // bytes were lost in writing, so 0x80FF comes back as 0x80 * 257 = 0x8080.
        ASSERT_TRUE(destination.ReadRow(-1, 1, 4, back.data(), &job));
        const int pixels[] = {0, 0, 1, 1};
        for (int j = 0; j < 4; ++j)
            for (int s = 0; s < 3; ++s)
                EXPECT_EQ(SampleAt(back, 6, j, s), kNarrowRow[pixels[j] * 3 + s] * 257) << j << " " << s;
    }
}

TEST_F(ResizeAccessors, AWriteAfterTheLastRowStopsTheJobAsFailed)
{
    std::unique_ptr<DocumentImage> image = Load("rgb8", 20);
    // The target has a single row, so the write to row 1 below is already past its end.
    MemoryTarget target(2, 1, 20);
    TestJob job;
    job.sourceImage = image.get();
    job.encoder = target.encoder;
    job.scanLine = target.line.get();
    job.target = &target.image;
    ImageAccessorDestEncoder destination(job, &target.image);
    // A row wider than the scan line is cut to it.
    std::vector<uint16_t> wide(3 * 40, 0x4000);
    EXPECT_TRUE(destination.WriteRow(0, 0, 40, wide.data(), &job));
    EXPECT_TRUE(job.succeeded);
    EXPECT_FALSE(destination.WriteRow(0, 1, 2, kWideRow, &job));
    EXPECT_FALSE(job.succeeded);
    EXPECT_TRUE(job.stopped);
    // Once a write failed, a method writing on until its next poll reaches
    // neither the scan lines nor the encoder.
    const uint8_t before = target.image.GetPixels()[0];
    EXPECT_FALSE(destination.WriteRow(0, 0, 2, kWideRow, &job));
    // The value is still 1 from the failed write. Had the last call reached the scan line, it
    // would be 0.
    EXPECT_EQ(job.lastScanLineRow, 1);
    // The byte came from 0x4000 in the first write; the first sample of kWideRow would have turned
    // it into 0xFF.
    EXPECT_EQ(target.image.GetPixels()[0], before);

    // No scan line: failed as well.
    TestJob lineless;
    lineless.sourceImage = image.get();
    lineless.encoder = target.encoder;
    ImageAccessorDestSave save(lineless);
    EXPECT_FALSE(save.WriteRow(0, 0, 2, kWideRow, &lineless));
    EXPECT_TRUE(lineless.stopped);
    // A file job has no target to read back.
    std::vector<uint8_t> back(12);
    EXPECT_FALSE(save.ReadRow(0, 0, 2, back.data(), &lineless));
}

// Writes the source picture through both accessors into a file of the
// codec (its writer choosing the pixel format), as a save job does.
void SaveThroughAccessors(DocumentImage& image, const char* extension, const std::string& path)
{
    // No codec name is spelled out here: the extension selects the encoder, and with it the pixel
    // format and row order of the file.
    FormatEncoder* encoder = FindCodecByExtension(extension)->CreateEncoder();
    ImageInfo info;
    info.Set(kWidth, kHeight, image.GetWorkingPixelFormat(), 72, 72);
    EXPECT_TRUE(encoder->Open(new wxQelFile(path.c_str(), QelFile::kModeCreate), info, 1.0, 1.0));
    // The line can be built only after Open, because it takes the pixel format the encoder settled
    // on, which may differ from the one asked for. It gets no target pixels, unlike the line of a
    // memory job.
    ScanLine line(kWidth, encoder->GetImageInfo()->GetPixelFormat(), nullptr, nullptr);
    TestJob job;
    job.sourceImage = &image;
    job.encoder = encoder;
    job.scanLine = &line;
    {
        // The inner scope ends the accessors before the encoder they use is closed and deleted.
        ImageAccessorSourceImage source(job);
        ImageAccessorDestSave destination(job);
        std::vector<uint8_t> row(static_cast<size_t>(kWidth) * source.GetBytesPerPixel());
        for (int y = 0; y < kHeight; ++y) {
            // With a bottom-up encoder in the job, the source hands out the picture's bottom row
            // as row 0, so both codecs can be fed in ascending order.
            EXPECT_TRUE(source.ReadRow(0, y, kWidth, row.data(), &job));
            EXPECT_TRUE(destination.WriteRow(0, y, kWidth, row.data(), &job));
        }
    }
    // The result is checked because an error may surface only when the file is finished.
    EXPECT_TRUE(encoder->Close());
    DeleteEncoder(&encoder);
    EXPECT_TRUE(job.succeeded);
}

// Exact equality can be asked for at 8 bits too, because widening by 257 and keeping the high byte
// gives back the same value: 0x80 becomes 0x8080 and then 0x80 again.
TEST_F(ResizeAccessors, FilesWrittenThroughTheAccessorsHoldThePicture)
{
    struct Case {
        const char* picture;
        int sourceFormat;
        const char* extension;
        int depth;
    } cases[] = {
        {"rgb16", 25, "tif", 16},  // the writer takes red first: a 16-bit swap
        {"rgb16", 24, "tif", 16},
        {"rgb8", 19, "tif", 8},
        {"rgb8", 19, "bmp", 8},    // bottom-up, blue first
        {"rgb8", 20, "bmp", 8},
        {"gray16", 11, "tif", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.sourceFormat) + " " + c.extension);
        std::unique_ptr<DocumentImage> image = Load(c.picture, c.sourceFormat);
        const std::string path = s_folder->File(std::string("saved.") + c.extension);
        SaveThroughAccessors(*image, c.extension, path);
        const Picture& picture = PictureNamed(c.picture);
        const std::string pixels = MagickPixels(path, picture.channels == 1 ? "gray" : "rgb", c.depth);
        // Stops before the loop if the size is off, as the indexes below rely on it. For "rgb16"
        // this is 45 samples of two bytes, 90 in all.
        ASSERT_EQ(pixels.size(), picture.samples.size() * (c.depth / 8));
        for (size_t i = 0; i < picture.samples.size(); ++i) {
            // ImageMagick's 16-bit samples are put together low byte first. The bytes go through
            // uint8_t because char may be signed, and a low byte of 0x80 or more would then set
            // the upper bits as well.
            const uint16_t got = c.depth == 16 ? static_cast<uint16_t>(static_cast<uint8_t>(pixels[2 * i]) |
                                                                       static_cast<uint8_t>(pixels[2 * i + 1]) << 8)
                                               : static_cast<uint8_t>(pixels[i]);
            ASSERT_EQ(got, picture.samples[i]) << "sample " << i;
        }
    }
}

} // namespace
