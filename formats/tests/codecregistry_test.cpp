#include <gtest/gtest.h>

#include <string>

#include "formats/codecregistry.h"
#include "formats/tests/fakecodecs.h"
#include "foundation/memfile.h"
#include "foundation/tests/memfilebytes.h"

namespace {

// Stand-ins for the system's codecs, with their names, extensions and
// abilities, registered in the application's order.
const FakeFormat kRaw{"Raw", "cr2;crw;dcr;dcs;dng;drf;erf;kdc;mos;mrw;nef;nrw;orf;pef;ptx;raf;raw;rw2", "    ",
                      nullptr, true, false};
const FakeFormat kTif{"TIFF - Tagged Image File Format", "tif;tiff", "TIFF", "II*"};
const FakeFormat kPng{"PNG - Portable Network Graphics", "png;ping", "PNGf", "\x89PNG"};
const FakeFormat kJpg{"JPEG - JFIF Compliant", "jpg;jpeg;jpe;jfif;jif", "JPEG", "\xFF\xD8\xFF", true, true, false,
                      {PixelFormat(19)}, false};
const FakeFormat kBmp{"BMP - Windows Bitmap", "bmp;dib", "BMP ", "BM"};
const FakeFormat kTga{"TGA - Truevision Targa", "tga;targa;tpic;vda;icb;vst", "TPIC", "TRUEVISION", true, true, false,
                      {PixelFormat(19)}, false};
const FakeFormat kGif{"GIF - Graphics Interchange Format", "gif", "GIFf", "GIF8", true, false};
// Its reader would take any stream: detection must never ask it.
const FakeFormat kMemory{"QelImage", "qelimage", "QELI", "", true, true, true};

void RegisterSystemCodecs()
{
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kRaw); });
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kTif); });
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kPng); });
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kJpg); });
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kBmp); });
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kTga); });
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kGif); });
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kMemory); });
}

class CodecRegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ShutdownCodecs();
        FakeStats::Reset();
    }
    void TearDown() override
    {
        if (m_file)
            m_file->Close();
        ShutdownCodecs();
    }

    QelFile* StreamWith(const std::string& bytes, int64_t position)
    {
        if (m_file)
            m_file->Close();
        m_file = MemFileWith(bytes);
        m_file->Seek(position, QelFile::kFromStart);
        return m_file;
    }

    QelFile* m_file = nullptr;
};

std::string Description(const FormatCodec* codec)
{
    return codec ? codec->GetDescription().c_str() : "(none)";
}

std::string Joined(const QelStringList& list)
{
    std::string text;
    for (uint64_t i = 0; i < list.Count(); ++i)
        text += (i ? "," : "") + std::string(list[i].c_str());
    return text;
}

// Written out by hand from the filter rules: each visible codec's patterns
// joined by ";", each entry "description (patterns)|patterns" with the first
// pattern repeated when there are several.
const std::string kRawPatterns = "*.cr2;*.crw;*.dcr;*.dcs;*.dng;*.drf;*.erf;*.kdc;*.mos;*.mrw;*.nef;*.nrw;"
                                 "*.orf;*.pef;*.ptx;*.raf;*.raw;*.rw2";
const std::string kAllPatterns = kRawPatterns +
                                 ";*.tif;*.tiff;*.png;*.ping;*.jpg;*.jpeg;*.jpe;*.jfif;*.jif;*.bmp;*.dib;"
                                 "*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst;*.gif";
const std::string kTifEntry = "TIFF - Tagged Image File Format (*.tif;*.tiff)|*.tif;*.tiff;*.tif";
const std::string kPngEntry = "PNG - Portable Network Graphics (*.png;*.ping)|*.png;*.ping;*.png";
const std::string kJpgEntry =
    "JPEG - JFIF Compliant (*.jpg;*.jpeg;*.jpe;*.jfif;*.jif)|*.jpg;*.jpeg;*.jpe;*.jfif;*.jif;*.jpg";
const std::string kBmpEntry = "BMP - Windows Bitmap (*.bmp;*.dib)|*.bmp;*.dib;*.bmp";
const std::string kTgaEntry =
    "TGA - Truevision Targa (*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst)|*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst;*.tga";
const std::string kGifEntry = "GIF - Graphics Interchange Format (*.gif)|*.gif";

} // namespace

TEST_F(CodecRegistryTest, FileDialogFilters)
{
    RegisterSystemCodecs();

    const std::string open = "All Formats (" + kAllPatterns + ")|" + kAllPatterns + "|Raw (" + kRawPatterns + ")|" +
                             kRawPatterns + ";*.cr2|" + kTifEntry + "|" + kPngEntry + "|" + kJpgEntry + "|" +
                             kBmpEntry + "|" + kTgaEntry + "|" + kGifEntry + "|All Files (*.*)|*.*";
    EXPECT_EQ(std::string(BuildOpenFileFilter("", false).c_str()), open);

    const std::string save = kTifEntry + "|" + kPngEntry + "|" + kJpgEntry + "|" + kBmpEntry + "|" + kTgaEntry;
    EXPECT_EQ(std::string(BuildSaveFileFilter().c_str()), save);

    const std::string firstOnly = "Images: *.cr2;*.tif;*.png;*.jpg;*.bmp;*.tga;*.gif|"
                                  "*.cr2;*.tif;*.png;*.jpg;*.bmp;*.tga;*.gif|"
                                  "Raw (*.cr2)|*.cr2|TIFF - Tagged Image File Format (*.tif)|*.tif|"
                                  "PNG - Portable Network Graphics (*.png)|*.png|JPEG - JFIF Compliant (*.jpg)|*.jpg|"
                                  "BMP - Windows Bitmap (*.bmp)|*.bmp|TGA - Truevision Targa (*.tga)|*.tga|"
                                  "GIF - Graphics Interchange Format (*.gif)|*.gif|All Files (*.*)|*.*";
    EXPECT_EQ(std::string(BuildOpenFileFilter("Images: %s", true).c_str()), firstOnly);
}

TEST_F(CodecRegistryTest, FiltersListPatternsOfEveryVisibleCodec)
{
    static const FakeFormat exportOnly{"Export", "exp", "EXPO", "EX", false, true};
    static const FakeFormat tif{"TIFF", "tif;tiff", "TIFF", "II*"};
    // Nothing registered yet.
    EXPECT_STREQ(BuildOpenFileFilter("", false).c_str(), "All Formats ()||All Files (*.*)|*.*");
    EXPECT_STREQ(BuildSaveFileFilter().c_str(), "");

    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(exportOnly); });
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kMemory); });
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(tif); });
    // The write-only codec adds its pattern to "All Formats" but no entry.
    EXPECT_STREQ(BuildOpenFileFilter("", false).c_str(),
                 "All Formats (*.exp;*.tif;*.tiff)|*.exp;*.tif;*.tiff|"
                 "TIFF (*.tif;*.tiff)|*.tif;*.tiff;*.tif|All Files (*.*)|*.*");
    EXPECT_STREQ(BuildSaveFileFilter().c_str(), "Export (*.exp)|*.exp|TIFF (*.tif;*.tiff)|*.tif;*.tiff;*.tif");
}

TEST_F(CodecRegistryTest, WritableFormatsAreCountedWithoutReadOnlyAndHiddenCodecs)
{
    RegisterSystemCodecs();
    struct Case {
        const char* extension;
        int index;
    };
    const Case cases[] = {{"tif", 0}, {"TIFF", 0}, {"png", 1}, {"jpeg", 2}, {"dib", 3}, {"tga", 4},
                          {"gif", -1}, {"nef", -1}, {"qelimage", -1}, {"xyz", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindWritableFormatIndex(c.extension), c.index) << c.extension;

    EXPECT_EQ(Joined(GetWritableExtensions(0)), "tif,tiff");
    EXPECT_EQ(Joined(GetWritableExtensions(2)), "jpg,jpeg,jpe,jfif,jif");
    EXPECT_EQ(Joined(GetWritableExtensions(4)), "tga,targa,tpic,vda,icb,vst");
    // Out of range: the first writable codec, not the first registered
    // one (Raw cannot be written).
    EXPECT_EQ(Joined(GetWritableExtensions(5)), "tif,tiff");
    EXPECT_EQ(Joined(GetWritableExtensions(-1)), "tif,tiff");
}

TEST_F(CodecRegistryTest, NoWritableCodecGivesNoExtensions)
{
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kRaw); });
    EXPECT_EQ(GetWritableExtensions(0).Count(), 0u);
    EXPECT_EQ(GetWritableExtensions(3).Count(), 0u);
}

TEST_F(CodecRegistryTest, LookupsByExtensionIgnoreCaseAndTakeTheFirstClaim)
{
    static const FakeFormat secondJpeg{"Second JPEG", "jpg;jpx", "JPX ", "XX"};
    RegisterSystemCodecs();
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(secondJpeg); });

    struct Case {
        const char* extension;
        const char* codec;
    };
    const Case cases[] = {
        {"jpg", "JPEG - JFIF Compliant"}, {"JPG", "JPEG - JFIF Compliant"}, {"JfIf", "JPEG - JFIF Compliant"},
        {"jpx", "Second JPEG"},           {"RW2", "Raw"},                   {"qelimage", "QelImage"},
        {".jpg", "(none)"},               {"jp", "(none)"},                 {"", "(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Description(FindCodecByExtension(c.extension)), c.codec) << c.extension;
    EXPECT_EQ(Description(FindCodecByExtension(nullptr)), "(none)");

    FormatEncoder* encoder = CreateEncoderForExtension("PNG");
    ASSERT_NE(encoder, nullptr);
    DeleteEncoder(&encoder);
    EXPECT_EQ(CreateEncoderForExtension("gif"), nullptr);

    EXPECT_FALSE(SupportsLargeImages("jpg"));
    EXPECT_FALSE(SupportsLargeImages("tga"));
    EXPECT_TRUE(SupportsLargeImages("tif"));
    EXPECT_FALSE(SupportsLargeImages("gif"));
    EXPECT_FALSE(SupportsLargeImages("xyz"));
}

TEST_F(CodecRegistryTest, DetectionSniffsTheContentAndKeepsThePosition)
{
    RegisterSystemCodecs();
    struct Case {
        std::string content;  // after two bytes of something else
        const char* codec;
    };
    const Case cases[] = {
        {FakeFileBytes("II*", 1, 1, 10, "a"), "TIFF - Tagged Image File Format"},
        {FakeFileBytes("\x89PNG", 1, 1, 10, "a"), "PNG - Portable Network Graphics"},
        {FakeFileBytes("\xFF\xD8\xFF", 1, 1, 10, "a"), "JPEG - JFIF Compliant"},
        {FakeFileBytes("BM", 1, 1, 10, "a"), "BMP - Windows Bitmap"},
        {FakeFileBytes("TRUEVISION", 1, 1, 10, "a"), "TGA - Truevision Targa"},
        {FakeFileBytes("GIF8", 1, 1, 10, "a"), "GIF - Graphics Interchange Format"},
        // The extension a name might carry plays no part; garbage and an
        // empty rest find nothing (the hidden codec is never asked).
        {"garbage, not an image", "(none)"},
        {"", "(none)"},
    };
    for (const Case& c : cases) {
        QelFile* file = StreamWith("zz" + c.content, 2);
        EXPECT_EQ(Description(DetectCodec(file)), c.codec) << c.codec;
        EXPECT_EQ(file->Tell(), 2) << c.codec;
    }
    EXPECT_EQ(DetectCodec(nullptr), nullptr);
}

TEST_F(CodecRegistryTest, DetectionTriesTheCodecsInRegistrationOrder)
{
    static const FakeFormat broad{"Broad", "brd", "BRD ", "B"};
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(broad); });
    RegisterCodec([]() -> FormatCodec* { return new FakeCodec(kBmp); });
    // "BM" starts with "B": the codec registered first answers.
    EXPECT_EQ(Description(DetectCodec(StreamWith("BM", 0))), "Broad");

    FormatDecoder* decoder = OpenDecoderForFile(m_file);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->GetState(), FormatBase::kStateOpened);
    EXPECT_EQ(decoder->GetFile(), m_file);
    DeleteDecoder(&decoder);
    EXPECT_EQ(OpenDecoderForFile(StreamWith("nothing", 0)), nullptr);
}

TEST_F(CodecRegistryTest, ReadImageInfoFromFileByContentOrByExtension)
{
    RegisterSystemCodecs();
    const std::string bmp = "zz" + FakeFileBytes("BM", 3, 2, 10, "abcdef");
    struct Case {
        const char* extension;
        bool found;
    };
    const Case cases[] = {{"", true}, {"BMP", true}, {"png", false}, {"xyz", false}};
    for (const Case& c : cases) {
        QelFile* file = StreamWith(bmp, 2);
        ImageInfo info;
        EXPECT_EQ(ReadImageInfoFromFile(file, info, FormatDecoder::kModeHeader, c.extension), c.found)
            << c.extension;
        EXPECT_EQ(file->Tell(), 2) << c.extension;
        if (c.found) {
            EXPECT_EQ(info.GetWidth(), 3);
            EXPECT_EQ(info.GetHeight(), 2);
            EXPECT_TRUE(info.GetPixelFormat() == PixelFormat(10));
            EXPECT_DOUBLE_EQ(info.GetHorizontalDpi(), 96.0);
        }
    }
    ImageInfo info;
    EXPECT_FALSE(ReadImageInfoFromFile(StreamWith("garbage", 0), info, FormatDecoder::kModeHeader, ""));
    EXPECT_EQ(m_file->Tell(), 0);
}

TEST_F(CodecRegistryTest, OwningFormsCloseReadersAndLeaveFinishingToTheWritersOwner)
{
    RegisterSystemCodecs();
    {
        DecoderPtr decoder = MakeDecoderForFile(StreamWith(FakeFileBytes("BM", 3, 2, 10, "abcdef"), 0));
        ASSERT_NE(decoder, nullptr);
        EXPECT_TRUE(decoder->Open());
        FakeStats::Reset();
    }
    // Gone with the pointer: closed, so its library state was released.
    EXPECT_EQ(FakeStats::Get().decoderReleases, 1);
    EXPECT_EQ(MakeDecoderForFile(StreamWith("garbage", 0)), nullptr);
    EXPECT_EQ(MakeEncoderForExtension("gif"), nullptr);

    const FormatCodec* bmp = FindCodecByExtension("bmp");
    ASSERT_NE(bmp, nullptr);
    DecoderPtr reader = bmp->MakeDecoderFor(StreamWith(FakeFileBytes("BM", 1, 1, 10, "a"), 0));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetState(), FormatBase::kStateOpened);
    reader.reset();

    FakeStats::Reset();
    ImageInfo info;
    info.Set(1, 1, PixelFormat(19), 96, 96);
    EncoderPtr writer = MakeEncoderForExtension("BMP");
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->Open(MemFile::CreateEmpty(), info, 1, 1));
    EXPECT_EQ(FakeStats::Get().finishedFiles, 0);
    EXPECT_TRUE(writer->Close());
    EXPECT_EQ(FakeStats::Get().finishedFiles, 1);
    writer.reset();
    EXPECT_EQ(FakeStats::Get().finishedFiles, 1);
    // A writer that was never opened goes without being closed.
    EXPECT_NE(bmp->MakeEncoder(), nullptr);
}

TEST_F(CodecRegistryTest, ShutdownDeletesTheCodecsFromTheLast)
{
    RegisterSystemCodecs();
    EXPECT_EQ(GetCodecCount(), 8u);
    ShutdownCodecs();
    EXPECT_EQ(GetCodecCount(), 0u);
    const std::vector<std::string> expected = {"QelImage",
                                               "GIF - Graphics Interchange Format",
                                               "TGA - Truevision Targa",
                                               "BMP - Windows Bitmap",
                                               "JPEG - JFIF Compliant",
                                               "PNG - Portable Network Graphics",
                                               "TIFF - Tagged Image File Format",
                                               "Raw"};
    EXPECT_EQ(FakeStats::Get().destroyedCodecs, expected);
    EXPECT_EQ(FindCodecByExtension("jpg"), nullptr);
}
