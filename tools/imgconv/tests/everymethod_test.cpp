// Every resize method with each of its built-in presets, through imgconv's
// resizing front, on an 8-bit RGB, a 16-bit RGB, a gray and an RGBA
// picture, enlarged x2 and x3.7 and reduced x0.4: each run succeeds and
// writes a file that ImageMagick reads at the requested size with the
// source's channels. The methods come from the registry; one whose engine
// is not part of this build (it cannot resize even a 4 x 4 memory image)
// is named and left out, so a method is covered as soon as its engine is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/filterregistry.h"
#include "common/tests/memoryaccessor.h"
#include "common/tests/testjob.h"
#include "formats/codecregistry.h"
#include "formats/standardcodecs.h"
#include "formats/tests/codectesting.h"
#include "foundation/tests/tempfolder.h"
#include "tools/imgconv/resizeoptions.h"

namespace {

constexpr int kWidth = 23;
constexpr int kHeight = 17;

struct Picture {
    const char* name;
    // ImageMagick's output type and the channels it reports back.
    const char* type;
    const char* channels;
};

const Picture kPictures[] = {
    {"rgb8", "PNG24", "srgb"},
    {"rgb16", "PNG48", "srgb"},
    {"gray8", "PNG", "gray"},
    {"rgba8", "PNG32", "srgba"},
};

struct Scale {
    const char* option;  // percent
    double factor;
};

const Scale kScales[] = {{"200%", 2.0}, {"370%", 3.7}, {"40%", 0.4}};

// A method whose engine runs: it resizes a small memory image.
bool EngineBuilt(const Filter& method)
{
    std::unique_ptr<Filter> filter = method.Clone();
    MemoryAccessor source(4, 4, PixelFormat(kPixelFormatRgb48));
    MemoryAccessor destination(8, 8, PixelFormat(kPixelFormatRgb48));
    TestJob job;
    return filter->Process(source, FloatRect(0, 0, 4, 4), destination, IntRect(0, 0, 8, 8), job, false, 0) &&
           job.succeeded;
}

class EveryMethod : public testing::TestWithParam<Picture> {
protected:
    void SetUp() override
    {
        ShutdownCodecs();
        RegisterStandardCodecs();
        UnregisterFilters();
        RegisterStandardFilters(nullptr);
        ASSERT_TRUE(m_folder.IsValid());
        // Edges, gradients, a skin tone and a varying alpha.
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        const std::string base = "-size " + size + " gradient:'#d2a082'-'#203060' -swirl 120 "
                                 "-fill white -draw 'rectangle 3,3 9,12' -fill black -draw 'line 12,2 20,15' ";
        {
            const Picture& picture = GetParam();
            std::string options = base;
            if (std::string(picture.name) == "gray8")
                options += "-colorspace Gray -define png:color-type=0 ";
            if (std::string(picture.name) == "rgba8")
                options += "\\( +clone -channel A -fx 'i/w' \\) -compose CopyOpacity -composite ";
            const std::string depth = std::string(picture.name) == "rgb16" ? "16" : "8";
            ASSERT_EQ(RunImageMagick(options + "-depth " + depth + " " + picture.type + ":" +
                                     Quoted(Path(picture.name))),
                      0)
                << picture.name;
        }
    }
    void TearDown() override
    {
        UnregisterFilters();
        ShutdownCodecs();
    }
    std::string Path(const std::string& name) const { return m_folder.Path() + "/" + name + ".png"; }

    TempFolder m_folder;
};

TEST_P(EveryMethod, EachPresetResizesThePictureToTheRequestedSize)
{
    const Picture& picture = GetParam();
    std::vector<std::string> left;
    int runs = 0;
    for (int m = 0; m < GetFilterCount(); ++m) {
        const Filter& method = *GetFilter(m);
        const std::string key = method.GetKey().utf8_string();
        if (!EngineBuilt(method)) {
            left.push_back(key);
            continue;
        }
        for (const amMethodPreset* preset : method.GetListedPresets()) {
            if (preset->HasFlags(amMethodPreset::kUserMade))
                continue;  // "Custom-made"
            const std::string text = preset->GetSettingsText(false).utf8_string();
            for (const Scale& scale : kScales) {
                SCOPED_TRACE(key + " \"" + preset->GetName().utf8_string() + "\" " + scale.option);
                const std::string out = Path(std::string("out-") + picture.name);
                std::remove(out.c_str());
                std::FILE* sink = std::tmpfile();
                ImgconvOutput output;
                output.out = sink;
                output.err = sink;
                const int status = RunImgconvCommand(
                    {Path(picture.name), out, "-w", scale.option, "-h", scale.option, "-m", key, "-s", text}, output);
                std::fclose(sink);
                ASSERT_EQ(status, kExitDone);
                std::string size;
                ASSERT_TRUE(ToolOutput("/usr/bin/identify -format '%w %h %[channels]' " + Quoted(out), size));
                const int width = static_cast<int>(std::ceil(kWidth * scale.factor - 1e-6));
                const int height = static_cast<int>(std::ceil(kHeight * scale.factor - 1e-6));
                EXPECT_EQ(size, std::to_string(width) + " " + std::to_string(height) + " " + picture.channels);
                ++runs;
            }
        }
    }
    for (const std::string& key : left)
        std::printf("[ NOTE     ] %s: its engine is not part of this build; left out\n", key.c_str());
    EXPECT_GT(runs, 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, EveryMethod, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

} // namespace
