// How the output size of one image was asked for: six values, each with
// its own unit code (pixel width and height, print width and height,
// horizontal and vertical resolution), and a proportion mode. The settings
// know nothing of the source; the computations that turn them into an
// output size take the oriented crop of the source as an image description
// (its width, height and horizontal resolution), which the document fills
// from its source image.
//
// Output sizes in pixels are clamped to 1 .. the process-wide maximum and
// rounded up as ceil(x - 0.000001) wherever an image is made from them; only
// GetOutputSize, which the size panel shows, reads a stored value back in
// the unit it was given in unchanged.
//
// The settings also travel as text: the size options "-w", "-h",
// "-printw", "-printh" and "-res" of the document command text and the
// resize profiles.
#pragma once

#include <cstdint>

#include <wx/cmdline.h>
#include <wx/string.h>

#include "foundation/units.h"

class BasicImageInfo;

// Proportion modes of the output size.
enum SizeMode {
    kSizeModeFree = 0,          // width and height independent
    kSizeModeHeightFollows = 2, // the height follows the width with the source's aspect
    kSizeModeWidthFollows = 3,  // the width follows the height
    kSizeModeCrop = 4,          // computed as free; the crop locks to the output's aspect
    kSizeModeFit = 5,           // the source's aspect fitted inside width x height
    kSizeModeReset = 6,         // a freshly reset document; computed as free
};

// Results of ParseOptions; the option whose value could not be read ends it.
enum SizeOptionResult {
    kSizeOptionsOk = 0,
    kSizeOptionBadWidth = -65534,
    kSizeOptionBadHeight = -65533,
    kSizeOptionBadPrintWidth = -65529,
    kSizeOptionBadPrintHeight = -65528,
    kSizeOptionBadResolution = -65527,
};

constexpr int kSizeSlotCount = 6;
// Outputs at least this large in one dimension cannot be held by every
// output format.
constexpr uint32_t kLargeOutputLimit = 65500;
// The maximum output dimension until the application raises it, and the
// value it raises it to.
constexpr uint32_t kDefaultMaxOutputDimension = 30000;
constexpr uint32_t kApplicationMaxOutputDimension = 300000;
// The resolution that stands in for a missing one (0 or less, or not a
// number), in pixels per inch.
constexpr double kFallbackResolution = 96.0;

// The five size options for the toolkit's command-line parser, closed by a
// wxCMD_LINE_NONE entry.
extern const wxCmdLineEntryDesc SizeOptionTable[];

// The size of the output, computed from the settings and the source.
struct OutputSizeResult {
    double width = 1;      // pixels, clamped to 1 .. maximum, not rounded
    double height = 1;
    double resolution = kFallbackResolution; // pixels per inch, above 0
    double printWidth = 0; // inches
    double printHeight = 0;
};

class amSizeSettings {
public:
    amSizeSettings();
    // Polymorphic, and the document that derives from it is deleted through
    // either of its bases.
    virtual ~amSizeSettings();
    amSizeSettings(const amSizeSettings&) = default;
    amSizeSettings& operator=(const amSizeSettings&) = default;

    // Value setters: the value, and the unit unless it is kUnitNone. The
    // main document overrides them to keep width and height in one unit.
    virtual void SetWidth(int unit, double value);
    virtual void SetHeight(int unit, double value);
    virtual void SetPrintWidth(int unit, double value);
    virtual void SetPrintHeight(int unit, double value);
    virtual int GetWidthUnit() const;
    virtual void SetWidthUnit(int unit);
    virtual bool HasWidthUnit() const;
    virtual int GetPrintWidthUnit() const;
    virtual void SetPrintWidthUnit(int unit);
    virtual bool HasPrintWidthUnit() const;
    virtual int GetPrintHeightUnit() const;
    virtual void SetPrintHeightUnit(int unit);
    virtual bool HasPrintHeightUnit() const;
    virtual void SetPixelUnit(int unit);
    virtual void SetPrintUnit(int unit);
    virtual int GetHeightUnit() const;
    virtual void SetHeightUnit(int unit);
    virtual bool HasHeightUnit() const;
    virtual void SetMode(int mode);

    // Direct access to one slot (SizeSlot), past the virtual setters. A slot
    // out of range reads as unset and is never written.
    void SetValue(int slot, int unit, double value);
    void SetUnit(int slot, int unit);
    double GetValue(int slot) const;
    int GetUnit(int slot) const;
    bool IsSet(int slot) const;
    int GetMode() const { return m_mode; }

    // Every value unset and every unit none; the mode stays.
    void Clear();
    // Clears the destination and gives it the set slots and the mode.
    void CopyTo(amSizeSettings* destination) const;

    // A length unit goes to the print width (height), any other unit to the
    // pixel width (height); through the virtual setters.
    void SetWidthByUnit(int unit, double value);
    void SetHeightByUnit(int unit, double value);

    // The first set slot of 0..3 (of 4..5) that has a unit: its unit and
    // value; kUnitNone and -1 when there is none.
    void GetFirstSizeSetting(int& unit, double& value) const;
    void GetResolutionSetting(int& unit, double& value) const;

    // With isPixels false the value is first a percentage of the reference;
    // then a percent unit gives the percentage of the reference, pixels the
    // value, any other unit -1.
    static double ConvertPixelValue(bool isPixels, int unit, double value, double reference);
    static double ConvertResolution(int fromUnit, int toUnit, double value);
    static double PixelsToLength(int unit, double pixels, double resolution);
    static double ConvertLength(int fromUnit, int toUnit, double value);

    // The output of the settings for a source whose oriented crop (without
    // the aspect limit) and resolution the description holds. Each output
    // that is not null receives the size in the unit asked for; a pixel or
    // print value stored in exactly that unit reads back unchanged.
    void GetOutputSize(const BasicImageInfo& source, double* pixelWidth, int pixelWidthUnit,
                       double* pixelHeight, int pixelHeightUnit, double* printWidth, int printWidthUnit,
                       double* printHeight, int printHeightUnit, double* resolution,
                       int resolutionUnit) const;
    void GetOutputPixelDimensions(const BasicImageInfo& source, double* width, int widthUnit, double* height,
                                  int heightUnit) const;
    void GetOutputPrintSize(const BasicImageInfo& source, double* width, int widthUnit, double* height,
                            int heightUnit) const;
    void GetOutputResolution(const BasicImageInfo& source, double* resolution, int unit) const;
    // The computed size, clamped, before it is expressed in any unit.
    OutputSizeResult ComputeOutputSize(const BasicImageInfo& source) const;
    // The whole output in pixels, fitted in mode 5, rounded up and clamped
    // to 1 .. the maximum.
    void GetOutputPixelSize(const BasicImageInfo& source, uint32_t& width, uint32_t& height) const;
    // The output's scale in percent of the source per side, from the
    // whole pixel size (what a resize job works with).
    void GetOutputScale(const BasicImageInfo& source, double& percentX, double& percentY) const;
    bool IsLargeOutput(const BasicImageInfo& source) const;
    // The aspect (width / height) the crop locks to: the output's in mode 4,
    // -1 (no lock) otherwise.
    double GetCropAspect(const BasicImageInfo& source) const;

    // The side the user did not edit last is cleared and follows the other
    // one: an even slot keeps the width (mode 2), an odd one the height
    // (mode 3).
    void MakeProportional(int lastEditedSlot);
    // Exchanges width and height of every pair of slots, and modes 2 and 3.
    void SwapWidthHeight();

    // "-w 1600pixels -h 50% ": every set slot, its number with a point as
    // the decimal separator whatever the locale.
    wxString ToText() const;
    // Reads size options; a text the parser refuses leaves the settings as
    // they are. Nothing is reported. Flags as ParseNumberWithUnit.
    void FromText(const wxString& text, int flags);
    // Applies the size options of a parsed option set (whose table holds
    // SizeOptionTable); kSizeOptionsOk or the code of the first option that
    // could not be read, with the options before it applied.
    int ParseOptions(const wxCmdLineParser& parser, int flags);

    static void SetMaxOutputDimension(uint32_t pixels);
    static double GetMaxOutputDimension();

protected:
    double m_values[kSizeSlotCount];
    int32_t m_units[kSizeSlotCount];
    int32_t m_mode = kSizeModeFree;
};
