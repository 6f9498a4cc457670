// Metadata read from JPEG files made at test time with ImageMagick and
// exiftool, updated for a new size and written back.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "formats/imageinfo.h"
#include "formats/metadata/knexiv.h"
#include "formats/metadata/qelfileio.h"
#include "formats/tests/codectesting.h"
#include "foundation/memfile.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/wxqelfile.h"

namespace {

class MetadataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsValid());
        photo = folder.File("photo.jpg");
        const std::string thumb = folder.File("thumb.jpg");
        ASSERT_EQ(0, RunTool("/usr/bin/convert -size 64x48 gradient:red-blue '" + photo + "'"));
        ASSERT_EQ(0, RunTool("/usr/bin/convert -size 16x12 xc:green '" + thumb + "'"));
        ASSERT_EQ(0, RunTool("exiftool -q -overwrite_original"
                         " -IFD0:XResolution=72 -IFD0:YResolution=72 -IFD0:ResolutionUnit=cm"
                         " -IFD0:Make=TestCam -IFD0:Model=Model-1"
                         " -ExifIFD:ExifImageWidth=64 -ExifIFD:ExifImageHeight=48"
                         " -ExifIFD:DateTimeOriginal='2024:05:06 07:08:09'"
                         " -IFD1:ResolutionUnit=inches"
                         " -GPS:GPSLatitude=48.5 -GPS:GPSLatitudeRef=N"
                         " -IPTC:Keywords=alpha -IPTC:Keywords=beta -IPTC:City=Lyon"
                         " -XMP-dc:Title=Hello -XMP-tiff:XResolution=72 -XMP-exif:ExifImageWidth=64"
                         " '-ThumbnailImage<=" + thumb + "' '" + photo + "'"));
        ASSERT_FALSE(ExifTool(photo, "ThumbnailLength").empty()) << "fixture has no thumbnail";
    }

    TempFolder folder;
    std::string photo;
};

std::string ExifValue(const knExiv& holder, const char* key)
{
    const Exiv2::ExifData& exif = const_cast<knExiv&>(holder).GetData()->exif;
    auto position = exif.findKey(Exiv2::ExifKey(key));
    return position == exif.end() ? "<absent>" : position->toString();
}

std::string XmpValue(const knExiv& holder, const char* key)
{
    const Exiv2::XmpData& xmp = const_cast<knExiv&>(holder).GetData()->xmp;
    auto position = xmp.findKey(Exiv2::XmpKey(key));
    return position == xmp.end() ? "<absent>" : position->toString();
}

std::unique_ptr<knExiv> ReadHolder(const std::string& path)
{
    auto holder = std::make_unique<knExiv>();
    wxQelFile* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    EXPECT_TRUE(file->IsOpen());
    holder->ReadFromFile(file);
    file->Close();
    return holder;
}

} // namespace

TEST_F(MetadataTest, ReadsExifIptcAndXmpAndRestoresTheStreamPosition)
{
    auto* file = new wxQelFile(photo.c_str(), QelFile::kModeRead);
    ASSERT_TRUE(file->IsOpen());
    ASSERT_EQ(file->Seek(123, QelFile::kFromStart), 123);

    knExiv holder;
    EXPECT_TRUE(holder.ReadFromFile(file));
    EXPECT_EQ(file->Tell(), 123);  // a decoder reading alongside is undisturbed
    file->Close();

    EXPECT_TRUE(holder.HasExif());
    EXPECT_TRUE(holder.HasIptc());
    EXPECT_TRUE(holder.HasXmp());
    EXPECT_TRUE(holder.HasAny());

    float resolution = 0;
    ASSERT_TRUE(holder.GetExifFloat(0x011A, resolution));
    EXPECT_FLOAT_EQ(resolution, 72.0f);
    int16_t unit = 0;
    ASSERT_TRUE(holder.GetExifShort(0x0128, unit));
    EXPECT_EQ(unit, 3);  // IFD0's centimetres come before the thumbnail's inches
    int16_t missing = 7;
    EXPECT_FALSE(holder.GetExifShort(0x9999, missing));
    EXPECT_EQ(missing, 7);
}

TEST_F(MetadataTest, UpdateForImageSetsTheNewSizeAndResolutionAndDropsTheThumbnail)
{
    std::unique_ptr<knExiv> holder = ReadHolder(photo);
    ImageInfo info;
    info.Set(640, 480, PixelFormat(19), 300, 150);
    holder->UpdateForImage(info);

    EXPECT_EQ(ExifValue(*holder, "Exif.Image.XResolution"), "3000000/10000");
    EXPECT_EQ(ExifValue(*holder, "Exif.Image.YResolution"), "1500000/10000");
    EXPECT_EQ(ExifValue(*holder, "Exif.Image.ResolutionUnit"), "2");
    EXPECT_EQ(ExifValue(*holder, "Exif.Photo.PixelXDimension"), "640");
    EXPECT_EQ(ExifValue(*holder, "Exif.Photo.PixelYDimension"), "480");
    for (const Exiv2::Exifdatum& datum : holder->GetData()->exif)
        EXPECT_NE(datum.groupName(), "Thumbnail") << datum.key();

    EXPECT_EQ(XmpValue(*holder, "Xmp.tiff.XResolution"), "3000000/10000");
    EXPECT_EQ(XmpValue(*holder, "Xmp.exif.PixelXDimension"), "640");
    // Entries the source did not have are not added.
    EXPECT_EQ(XmpValue(*holder, "Xmp.tiff.YResolution"), "<absent>");
    EXPECT_EQ(XmpValue(*holder, "Xmp.exif.PixelYDimension"), "<absent>");
}

TEST_F(MetadataTest, UpdateDoesNotAddPixelDimensionsToASourceWithoutThem)
{
    ASSERT_EQ(0, RunTool("exiftool -q -overwrite_original -ExifIFD:ExifImageWidth= -ExifIFD:ExifImageHeight= '" +
                     photo + "'"));
    std::unique_ptr<knExiv> holder = ReadHolder(photo);
    ImageInfo info;
    info.Set(100000, 7, PixelFormat(19), 72, 72);
    holder->UpdateForImage(info);
    EXPECT_EQ(ExifValue(*holder, "Exif.Photo.PixelXDimension"), "<absent>");
    EXPECT_EQ(ExifValue(*holder, "Exif.Image.XResolution"), "720000/10000");
}

TEST_F(MetadataTest, WriteToFileCarriesEveryFieldButTheNewSizeAndThumbnail)
{
    std::unique_ptr<knExiv> holder = ReadHolder(photo);
    ImageInfo info;
    info.Set(640, 480, PixelFormat(19), 300, 300);
    holder->UpdateForImage(info);

    const std::string output = folder.File("out.jpg");
    ASSERT_EQ(0, RunTool("/usr/bin/convert -size 640x480 xc:gray '" + output + "'"));
    ASSERT_TRUE(holder->WriteToFile(output.c_str()));

    const std::map<std::string, std::string> kept = {
        {"IFD0:Make", "TestCam"},
        {"IFD0:Model", "Model-1"},
        {"ExifIFD:DateTimeOriginal", "2024:05:06 07:08:09"},
        {"GPS:GPSLatitude", "48.5"},
        {"GPS:GPSLatitudeRef", "N"},
        {"IPTC:Keywords", "alpha, beta"},
        {"IPTC:City", "Lyon"},
        {"XMP-dc:Title", "Hello"},
    };
    for (const auto& [tag, value] : kept)
        EXPECT_EQ(ExifTool(output, tag), value) << tag;
    EXPECT_EQ(ExifTool(output, "IFD0:XResolution"), "300");
    EXPECT_EQ(ExifTool(output, "IFD0:ResolutionUnit"), "2");
    EXPECT_EQ(ExifTool(output, "ExifIFD:ExifImageWidth"), "640");
    EXPECT_EQ(ExifTool(output, "XMP-tiff:XResolution"), "300");
    EXPECT_EQ(ExifTool(output, "ThumbnailLength"), "");
}

TEST_F(MetadataTest, CloneCopiesAndFailuresAreQuiet)
{
    std::unique_ptr<knExiv> holder = ReadHolder(photo);
    std::unique_ptr<knMetadata> clone(CloneMetadata(holder.get()));
    ASSERT_NE(clone, nullptr);
    holder->GetData()->exif.clear();
    EXPECT_FALSE(holder->HasExif());
    EXPECT_TRUE(clone->HasExif());  // a deep copy
    EXPECT_TRUE(clone->HasIptc());
    EXPECT_EQ(CloneMetadata(nullptr), nullptr);

    // Nothing readable: false, no crash.
    MemFile* garbage = MemFile::CreateEmpty();
    garbage->Write("not an image at all", 19);
    knExiv empty;
    EXPECT_FALSE(empty.ReadFromFile(garbage));
    garbage->Close();
    EXPECT_FALSE(empty.WriteToFile(folder.File("missing.jpg").c_str()));
    EXPECT_FALSE(empty.WriteToFile(nullptr));
}

TEST(QelFileIo, ReadsThroughTheStreamAndStopsAtTheEnd)
{
    MemFile* file = MemFile::CreateEmpty();
    file->Write("abcdef", 6);
    file->Seek(2, QelFile::kFromStart);
    {
        QelFileIo io(file);
        EXPECT_EQ(io.tell(), 0);
        EXPECT_EQ(io.size(), 6u);
        EXPECT_EQ(io.getb(), 'a');
        EXPECT_EQ(io.seek(5, Exiv2::BasicIo::beg), 0);
        EXPECT_EQ(io.getb(), 'f');
        EXPECT_EQ(io.getb(), -1);  // one byte past the end
        EXPECT_TRUE(io.eof());
        EXPECT_NE(io.seek(99, Exiv2::BasicIo::beg), 0);

        // A count taken from a corrupt file allocates no more than remains.
        io.seek(4, Exiv2::BasicIo::beg);
        Exiv2::DataBuf buffer = io.read(0x7FFFFFFF);
        EXPECT_EQ(buffer.size_, 2);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.pData_), 2), "ef");

        const Exiv2::byte* mapped = io.mmap();
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(mapped[3], 'd');
    }  // unmaps and restores the position
    EXPECT_EQ(file->Tell(), 2);
    file->Close();
}
