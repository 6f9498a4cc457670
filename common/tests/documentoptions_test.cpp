// Document command texts read back into documents through the option
// tables: a document's own text gives the same document again, and every
// option that cannot be read is named.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/cmdline.h>

#include "common/amimage.h"
#include "common/documentoptions.h"
#include "common/filterdoc.h"
#include "common/tests/registryfixture.h"
#include "common/tests/sourceimagetesting.h"
#include "formats/codecregistry.h"
#include "formats/tifcodec.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/units.h"

namespace {

// Each test gets a 40 x 30 source file in a temporary folder and a codec list holding nothing but
// the TIFF codec. Texts go through Parse, which builds the option table, and then through Apply,
// which hands the parsed options to a document.
class DocumentOptions : public RegisteredMethods {
protected:
    void SetUp() override
    {
        RegisteredMethods::SetUp();
        // Codecs left by an earlier test are dropped first, so that the TIFF codec is the only one
        // registered.
        ShutdownCodecs();
        RegisterCodec(&CreateTifCodec);
        ASSERT_TRUE(folder.IsValid());
        path = folder.File("source.tif");
        ASSERT_TRUE(WriteRgbTiff(path, 40, 30));
    }
    void TearDown() override
    {
        ShutdownCodecs();
        RegisteredMethods::TearDown();
    }

    std::unique_ptr<FilterDoc> OpenDocument()
    {
        auto document = std::make_unique<FilterDoc>();
        EXPECT_TRUE(document->OpenFile(wxString::FromUTF8(path)));
        return document;
    }

    // Parses the text with the document options and the source option "-i"
    // of the command text; false when the parser refuses it.
    bool Parse(wxCmdLineParser& parser, const wxString& text)
    {
        entries = DocumentOptionEntries();
        // The source entry goes in front because SetDesc gets no length and reads up to the
        // closing entry; anything appended behind that one would not be seen. Without it the
        // parser would refuse a document's own text, which begins with -i.
        entries.insert(entries.begin(),
                       {wxCMD_LINE_OPTION, "i", nullptr, "source", wxCMD_LINE_VAL_STRING, 0});
        parser.SetDesc(entries.data());
        parser.SetCmdLine(text);
        // Parse returns 0 for success, a negative number for a help request and a positive one for
        // a syntax error; false keeps it from showing the usage text.
        return parser.Parse(false) == 0;
    }

    bool Apply(FilterDoc& document, const wxString& text, wxString& message)
    {
        wxCmdLineParser parser;
        if (!Parse(parser, text)) {
            message = "refused by the parser";
            return false;
        }
        return ApplyDocumentOptions(parser, document, 0, message);
    }

    TempFolder folder;
    std::string path;
    std::vector<wxCmdLineEntryDesc> entries;
};

TEST_F(DocumentOptions, ADocumentsOwnTextGivesTheSameDocument)
{
    std::unique_ptr<FilterDoc> original = OpenDocument();
    DocumentImage* image = original->GetSourceImage();
    image->GetTransform().SetRelativeCrop(FloatRect(0.125f, 0.25f, 0.5f, 0.625f));
    // One quarter turn plus a mirror, so the text needs both a rotate and a flip option.
    image->GetTransform().Rotate(1, true);
    original->SetWidth(kUnitPercent, 200);
    original->SetHeight(kUnitPixels, 90);
    original->SetValue(kSlotDensityX, kUnitPixelsPerInch, 300);
    original->SetValue(kSlotDensityY, kUnitPixelsPerInch, 300);
    std::unique_ptr<Filter> method = Create("lanczos");
    ASSERT_TRUE(method);
    const std::vector<amMethodPreset*> presets = method->GetListedPresets();
    ASSERT_GE(presets.size(), 2u);
    method->CopyValuesFrom(*presets[1]);
    original->SetFilter(method.get());
    const wxString text = original->GetCommandLine();
    // A text that left out the turn, the mirror or the crop would still come back equal from the
    // round trip below, so their presence is checked first.
    ASSERT_NE(text.Find("--rotate"), wxNOT_FOUND) << text;
    ASSERT_NE(text.Find("--fliphorz"), wxNOT_FOUND) << text;
    ASSERT_NE(text.Find("--crop"), wxNOT_FOUND) << text;

    std::unique_ptr<FilterDoc> copy = OpenDocument();
    wxString message;
    ASSERT_TRUE(Apply(*copy, text, message)) << message << " in " << text;
    EXPECT_EQ(copy->GetCommandLine(), text);
    uint32_t width = 0;
    uint32_t height = 0;
    copy->GetOutputPixelSize(width, height);
    // The crop of 20 x 19 pixels turned: 19 wide, 20 high.
    EXPECT_EQ(copy->GetSourceImage()->GetCroppedSize(), CropSize(19, 20));
    // The height of the crop is 0.625 x 30 = 18.75, taken as 19 pixels, and the turn makes it the
    // width: 200 % of 19 is 38. The height was asked for in pixels, so it stays 90.
    EXPECT_EQ(width, 38u);
    EXPECT_EQ(height, 90u);
}

TEST_F(DocumentOptions, MethodsAreFoundByKeyOrNameAndSettingsGoToThePresentMethod)
{
    std::unique_ptr<FilterDoc> document = OpenDocument();
    wxString message;
    ASSERT_TRUE(Apply(*document, "-m Lanczos", message)) << message;
    ASSERT_NE(document->GetFilter(), nullptr);
    EXPECT_EQ(document->GetFilter()->GetKey(), "lanczos");
    const wxString settings = Create("bicubic")->GetListedPresets().back()->GetSettingsText(false);
    ASSERT_TRUE(Apply(*document, "-m bicubic -s \"" + settings + "\"", message)) << message;
    EXPECT_EQ(document->GetFilter()->GetKey(), "bicubic");
    EXPECT_EQ(document->GetFilter()->GetSettingsText(false), settings);
    // Settings alone go to the method left by the previous call, bicubic.
    EXPECT_TRUE(Apply(*document, "-s \"" + settings + "\"", message)) << message;

    // No option at all changes nothing.
    wxCmdLineParser parser;
    ASSERT_TRUE(Parse(parser, ""));
    EXPECT_FALSE(HasDocumentOptions(parser));
    for (const char* one : {"--fliphorz", "--rotate=90", "-w 50%", "-res 300dpi", "-m nn"}) {
        wxCmdLineParser some;
        ASSERT_TRUE(Parse(some, one));
        EXPECT_TRUE(HasDocumentOptions(some)) << one;
    }
}

TEST_F(DocumentOptions, AnOptionThatCannotBeReadIsNamed)
{
    // 45 is a number but no quarter turn, and 0;0;2;1 has four numbers but a width of twice the
    // image. Some messages quote the value, others the option.
    struct Case {
        const char* text;
        const char* named;
    } cases[] = {
        {"--rotate=45", "45"},
        {"--rotate=ninety", "ninety"},
        {"--crop=\"0;0;2;1\"", "0;0;2;1"},
        {"--crop=0;0;0.5", "0;0;0.5"},
        {"-w abc", "-w"},
        {"-res lots", "-res"},
        {"-m nosuch", "nosuch"},
        {"-m lanczos -s \"-zz 3\"", "-zz 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<FilterDoc> document = OpenDocument();
        wxString message;
        EXPECT_FALSE(Apply(*document, c.text, message));
        // The parser's fixed message contains none of these names, so a text refused there fails
        // here.
        EXPECT_NE(message.Find(c.named), wxNOT_FOUND) << message;
    }
    // Settings without any method.
    std::unique_ptr<FilterDoc> document = OpenDocument();
    wxString message;
    EXPECT_FALSE(Apply(*document, "-s \"-ra 3\"", message));
    // The options before the unreadable one stay applied.
    EXPECT_FALSE(Apply(*document, "--fliphorz -w abc", message));
    EXPECT_TRUE(document->GetSourceImage()->GetTransform().IsFlipped());
}

} // namespace
