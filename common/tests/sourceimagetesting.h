// Helpers of the source-image tests: the codecs registered once, small
// TIFF files written by libtiff from pixel arrays, setting a file's
// modification time, catching the toolkit's error log, and a progress
// dialog provider with a clock of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/log.h>

#include "common/openprogress.h"
#include "formats/bmpcodec.h"
#include "formats/codecregistry.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/testprofiles.h"
#include "formats/gifcodec.h"
#include "formats/pngcodec.h"
#include "formats/tests/tifftestsupport.h"
#include "formats/tifcodec.h"
#include "foundation/tests/tempfolder.h"

// Empties the codec registry when the tests are done.
class CodecRegistryEnvironment : public testing::Environment {
public:
    void TearDown() override { ShutdownCodecs(); }
};

// Registers the file codecs the tests read (once per program).
inline void EnsureTestCodecs()
{
    if (FindCodecByExtension("tif"))
        return;
    static testing::Environment* const environment =
        testing::AddGlobalTestEnvironment(new CodecRegistryEnvironment);
    (void)environment;
    RegisterCodec(CreateTifCodec);
    RegisterCodec(CreatePngCodec);
    RegisterCodec(CreateGifCodec);
    RegisterCodec(CreateBmpCodec);
}

// An 8-bit RGB TIFF whose pixel (x, y) is PixelRgb(x, y).
inline uint32_t PixelRgb(int x, int y)
{
    return static_cast<uint32_t>((x * 37 + 11) & 0xFF) << 16 | static_cast<uint32_t>((y * 53 + 7) & 0xFF) << 8 |
           static_cast<uint32_t>((x * 5 + y * 17 + 3) & 0xFF);
}

// RGB samples in file order: red, green, blue.
inline bool WriteRgbTiff(const std::string& path, int width, int height, uint32_t (*pixel)(int, int) = PixelRgb)
{
    TiffFixture fixture;
    fixture.width = static_cast<uint32_t>(width);
    fixture.height = static_cast<uint32_t>(height);
    fixture.samplesPerPixel = 3;
    fixture.photometric = PHOTOMETRIC_RGB;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixel(x, y);
            fixture.data += static_cast<char>(v >> 16);
            fixture.data += static_cast<char>(v >> 8);
            fixture.data += static_cast<char>(v);
        }
    return WriteTiffFixture(path, fixture);
}

// Gray TIFF of 1, 4 or 8 bits from one value per pixel (rows packed with
// the leftmost pixel in the high bits, as TIFF stores them).
inline bool WriteGrayTiff(const std::string& path, int width, int height, int bits,
                          const std::vector<std::vector<int>>& values)
{
    TiffFixture fixture;
    fixture.width = static_cast<uint32_t>(width);
    fixture.height = static_cast<uint32_t>(height);
    fixture.bitsPerSample = static_cast<uint16_t>(bits);
    for (int y = 0; y < height; ++y) {
        std::string row((static_cast<size_t>(width) * bits + 7) / 8, '\0');
        for (int x = 0; x < width; ++x) {
            const int bit = x * bits;
            row[bit / 8] = static_cast<char>(row[bit / 8] | (values[y][x] << (8 - bits - bit % 8)));
        }
        fixture.data += row;
    }
    return WriteTiffFixture(path, fixture);
}

// 8-bit RGB TIFF of one colour with an embedded ICC profile.
inline bool WriteRgbTiffWithProfile(const std::string& path, int width, int height, uint32_t rgb,
                                    const std::string& profile)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "wl");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()), profile.data());
    std::string data;
    for (int i = 0; i < width * height; ++i) {
        data += static_cast<char>(rgb >> 16);
        data += static_cast<char>(rgb >> 8);
        data += static_cast<char>(rgb);
    }
    const bool ok = TIFFWriteEncodedStrip(tiff, 0, &data[0], static_cast<tmsize_t>(data.size())) >= 0;
    TIFFClose(tiff);
    return ok;
}

// RGB with the sRGB primaries and linear tone curves: mid-gray 128 of it
// is about 188 in sRGB.
inline std::string LinearRgbProfile()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(linear);
    return SaveProfile(profile);
}

// 8-bit RGBA TIFF (unassociated alpha).
inline bool WriteRgbaTiff(const std::string& path, int width, int height, const std::vector<uint32_t>& argb)
{
    TiffFixture fixture;
    fixture.width = static_cast<uint32_t>(width);
    fixture.height = static_cast<uint32_t>(height);
    fixture.samplesPerPixel = 4;
    fixture.photometric = PHOTOMETRIC_RGB;
    fixture.extraSamples = {EXTRASAMPLE_UNASSALPHA};
    for (uint32_t v : argb) {
        fixture.data += static_cast<char>(v >> 16);
        fixture.data += static_cast<char>(v >> 8);
        fixture.data += static_cast<char>(v);
        fixture.data += static_cast<char>(v >> 24);
    }
    return WriteTiffFixture(path, fixture);
}

// A paletted BMP made by ImageMagick of one colour with one red pixel at
// (1, 2); ImageMagick's exit status.
inline int WritePalettedBmp(const std::string& path, int width, int height, const std::string& colour)
{
    return RunTool(std::string(kConvert) + " -size " + std::to_string(width) + "x" + std::to_string(height) +
                   " 'xc:" + colour + "' -fill '#ff0000' -draw 'point 1,2' -type Palette BMP3:" + Quoted(path));
}

// Sets the modification time (seconds since the epoch).
inline bool SetFileTime(const std::string& path, long seconds)
{
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    return utimes(path.c_str(), times) == 0;
}

// Collects the error messages logged while it exists.
class ErrorLogCatcher : public wxLog {
public:
    ErrorLogCatcher() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~ErrorLogCatcher() override { wxLog::SetActiveTarget(m_previous); }

    const std::vector<std::string>& Errors() const { return m_errors; }
    bool Logged(const std::string& text) const
    {
        for (const std::string& e : m_errors)
            if (e.find(text) != std::string::npos)
                return true;
        return false;
    }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (level <= wxLOG_Error)
            m_errors.push_back(text.utf8_string());
    }

private:
    wxLog* m_previous;
    std::vector<std::string> m_errors;
};

// A progress dialog provider whose clock the test moves (or that moves by
// a step at every reading), recording every dialog it made and what was
// shown in it.
class FakeProgressProvider : public ProgressDialogProvider {
public:
    struct Record {
        wxString title;
        wxString message;
        int range = 0;
        int style = 0;
        std::vector<int> values;  // -1 for a pulse
        std::vector<int64_t> times;
        bool closed = false;
    };

    class View : public ProgressDialogView {
    public:
        View(FakeProgressProvider& owner, Record& record) : m_owner(owner), m_record(record) {}
        ~View() override { m_record.closed = true; }
        bool Update(int value, const wxString&) override { return Note(value); }
        bool Pulse(const wxString&) override { return Note(-1); }

    private:
        bool Note(int value)
        {
            m_record.values.push_back(value);
            m_record.times.push_back(m_owner.now);
            if (m_owner.onUpdate)
                m_owner.onUpdate();
            return !(m_owner.abortAfter >= 0 && static_cast<int>(m_record.values.size()) >= m_owner.abortAfter);
        }
        FakeProgressProvider& m_owner;
        Record& m_record;
    };

    std::unique_ptr<ProgressDialogView> CreateDialog(const wxString& title, const wxString& message, int range,
                                                     int style) override
    {
        records.push_back(std::make_unique<Record>());
        Record& r = *records.back();
        r.title = title;
        r.message = message;
        r.range = range;
        r.style = style;
        return std::make_unique<View>(*this, r);
    }
    int64_t GetMilliseconds() override
    {
        const int64_t t = now;
        now += step;
        return t;
    }

    int64_t now = 100000;
    int64_t step = 0;
    int abortAfter = -1;  // the dialog answers "abort" at this update
    // Runs at every update, as the toolkit's event processing would.
    std::function<void()> onUpdate;
    std::vector<std::unique_ptr<Record>> records;
};

// Installs a fake provider and switches the dialogs on for a test's scope.
class ProgressScope {
public:
    explicit ProgressScope(FakeProgressProvider& provider)
    {
        SetProgressDialogProvider(&provider);
        EnableProgressDialogs(true);
    }
    ~ProgressScope()
    {
        EndProgressDialog();
        EnableProgressDialogs(false);
        SetProgressDialogProvider(nullptr);
    }
};
