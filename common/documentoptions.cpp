/*
 * Turns parsed command line options into changes of one document. The transform is applied first,
 * then the size, then the resize method and last its settings, because the later steps work on
 * what the earlier ones left. The first option that cannot be used ends the work with a message,
 * and changes made before it stay in the document. The option tables are kept apart and joined
 * into one list for the parser.
 */
#include "common/documentoptions.h"

#include <cmath>
#include <memory>

#include <wx/tokenzr.h>

#include "common/amimage.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/sizesettings.h"
#include "foundation/geometry.h"

// The last entry, of kind wxCMD_LINE_NONE, ends the table; AppendOptionEntries reads up to it and
// needs no count.
const wxCmdLineEntryDesc TransformOptionTable[] = {
    {wxCMD_LINE_OPTION, nullptr, "crop", "Crop: x;y;width;height in fractions of the unturned image",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, nullptr, "fliphorz", "Mirror the image horizontally (before turning it)", wxCMD_LINE_VAL_NONE,
     0},
    {wxCMD_LINE_OPTION, nullptr, "rotate", "Turn the image clockwise by 90, 180 or 270 degrees",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

const wxCmdLineEntryDesc MethodOptionTable[] = {
    {wxCMD_LINE_OPTION, "m", nullptr, "Resize method (its key or name)", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "s", nullptr, "Settings text of the resize method", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

namespace {

constexpr int kCropParts = 4;
constexpr double kDegreesPerTurn = 90.0;
constexpr int kTurnsPerCircle = 4;
// How far a rotation may lie from a whole quarter turn (the text keeps two
// decimals).
constexpr double kTurnSlack = 0.01;

// Accepts text such as "0.25;0;0.5;1", with or without double quotes, and leaves rect unchanged on
// failure.
bool ReadCrop(const wxString& text, FloatRect& rect)
{
    wxString unquoted = text;
    unquoted.Replace("\"", "");
    // Empty fields are kept, so a trailing semicolon yields a fifth part and the text is refused
    // instead of being read as four numbers.
    const wxArrayString parts = wxStringTokenize(unquoted, ";", wxTOKEN_RET_EMPTY_ALL);
    if (parts.size() != kCropParts)
        return false;
    double values[kCropParts];
    for (int i = 0; i < kCropParts; ++i) {
        // ToCDouble expects a decimal point whatever the locale. Infinities and NaN are refused
        // here, as the range comparisons below would not catch a NaN.
        if (!parts[i].Strip(wxString::both).ToCDouble(&values[i]) || !std::isfinite(values[i]))
            return false;
    }
    // A crop inside the image with some area; the image clamps it to
    // whole pixels.
    if (values[0] < 0 || values[1] < 0 || values[2] <= 0 || values[3] <= 0 || values[0] + values[2] > 1 + 1e-6 ||
        values[1] + values[3] > 1 + 1e-6)
        return false;
    rect = FloatRect(static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]),
                     static_cast<float>(values[3]));
    return true;
}

bool ReadQuarterTurns(const wxString& text, int& turns)
{
    wxString unquoted = text;
    unquoted.Replace("\"", "");
    double degrees = 0;
    if (!unquoted.Strip(wxString::both).ToCDouble(&degrees) || !std::isfinite(degrees))
        return false;
    const double quarter = degrees / kDegreesPerTurn;
    const double whole = std::round(quarter);
    // The distance is turned back into degrees before the comparison, so 89.995 counts as 90 while
    // 89.98 is refused.
    if (std::fabs(quarter - whole) * kDegreesPerTurn > kTurnSlack)
        return false;
    // The remainder is taken before the cast, so a very large angle still fits an int. 450 degrees
    // is five turns and becomes 1; -90 gives -1 and becomes 3 below.
    turns = static_cast<int>(std::fmod(whole, kTurnsPerCircle));
    if (turns < 0)
        turns += kTurnsPerCircle;
    return true;
}

const char* SizeOptionName(int code)
{
    switch (code) {
    case kSizeOptionBadWidth:
        return "-w";
    case kSizeOptionBadHeight:
        return "-h";
    case kSizeOptionBadPrintWidth:
        return "-printw";
    case kSizeOptionBadPrintHeight:
        return "-printh";
    default:
        return "-res";
    }
}

// The same choice as SizeOptionName but without the dash, as the parser looks options up by their
// bare name. The two must stay in step, or a message would show the value of another option.
const char* SizeOptionKey(int code)
{
    switch (code) {
    case kSizeOptionBadWidth:
        return "w";
    case kSizeOptionBadHeight:
        return "h";
    case kSizeOptionBadPrintWidth:
        return "printw";
    case kSizeOptionBadPrintHeight:
        return "printh";
    default:
        return "res";
    }
}

bool HasSizeOptions(const wxCmdLineParser& parser)
{
    for (const char* key : {"w", "h", "printw", "printh", "res"})
        if (parser.Found(key))
            return true;
    return false;
}

} // namespace

void AppendOptionEntries(std::vector<wxCmdLineEntryDesc>& entries, const wxCmdLineEntryDesc* table)
{
    // The end entry is not copied, because the parser would stop there and miss the tables
    // appended after it. DocumentOptionEntries adds a single one at the very end.
    for (; table && table->kind != wxCMD_LINE_NONE; ++table)
        entries.push_back(*table);
}

std::vector<wxCmdLineEntryDesc> DocumentOptionEntries()
{
    std::vector<wxCmdLineEntryDesc> entries;
    AppendOptionEntries(entries, TransformOptionTable);
    AppendOptionEntries(entries, SizeOptionTable);
    AppendOptionEntries(entries, MethodOptionTable);
    entries.push_back({wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0});
    return entries;
}

bool HasDocumentOptions(const wxCmdLineParser& parser)
{
    return parser.Found("crop") || parser.Found("fliphorz") || parser.Found("rotate") || HasSizeOptions(parser) ||
           parser.Found("m") || parser.Found("s");
}

bool ApplyDocumentOptions(const wxCmdLineParser& parser, FilterDoc& document, int sizeFlags, wxString& message)
{
    wxString text;
    DocumentImage* image = document.GetSourceImage();
    if (!image || !image->IsOk()) {
        message = "the source image is not open";
        return false;
    }

    // The transform: the crop in fractions of the unturned source, then the
    // mirror, then the turns, as the document image applies them.
    ImageTransform& transform = image->GetTransform();
    if (parser.Found("crop", &text)) {
        FloatRect crop;
        if (!ReadCrop(text, crop)) {
            message = wxString::Format("the crop '%s' is not x;y;width;height in fractions of the image", text);
            return false;
        }
        transform.SetRelativeCrop(crop);
    }
    int turns = 0;
    if (parser.Found("rotate", &text) && !ReadQuarterTurns(text, turns)) {
        message = wxString::Format("the rotation '%s' is not a multiple of 90 degrees", text);
        return false;
    }
    const bool flip = parser.Found("fliphorz");
    // Without a turn or a mirror the orientation the transform already has is left alone.
    if (turns != 0 || flip)
        transform.Rotate(turns, flip);
    // The cached lines were made with the former crop and orientation, so they are dropped once
    // all transform options are in.
    image->ResetLineCache();

    if (HasSizeOptions(parser)) {
        const int result = document.ParseOptions(parser, sizeFlags);
        if (result != kSizeOptionsOk) {
            wxString value;
            // The result code names the option at fault; its text is fetched again only for the
            // message.
            parser.Found(SizeOptionKey(result), &value);
            message = wxString::Format("the value '%s' of %s cannot be read", value, SizeOptionName(result));
            return false;
        }
    }
    document.UpdateCropAspect();

    if (parser.Found("m", &text)) {
        const int index = FilterDoc::FindFilterIndex(text);
        // FindFilterIndex reports an unknown name with a negative index, which ends in the same
        // message as a method that cannot be created.
        std::unique_ptr<Filter> method = index >= 0 ? CreateFilter(index) : nullptr;
        if (!method) {
            message = wxString::Format("there is no resize method '%s'", text);
            return false;
        }
        // The local pointer keeps ownership, so this object is destroyed at the end of the block.
        // The settings step therefore asks the document for its method.
        document.SetFilter(method.get());
    }
    if (parser.Found("s", &text)) {
        // Coming after the method option, the settings go to a method just chosen; without that
        // option they go to the one the document already had.
        Filter* method = document.GetFilter();
        if (!method) {
            message = "settings are given without a resize method";
            return false;
        }
        if (!method->SetSettingsText(text)) {
            message = wxString::Format("the settings '%s' do not fit the method '%s'", text, method->GetKey());
            return false;
        }
    }
    return true;
}
