/*
 * Turns an image's size, format and resolution into text lines, using "-" for what is not known.
 * The panel's constructor decides once whether lengths are offered and picks the starting units.
 * Each ShowImageInfo call then settles the units, builds the texts, and finally sets the labels
 * and lays the panel out again. The two units persist between calls, so a request that cannot be
 * used leaves the last good unit in place. The view creates the panel and forwards its calls to
 * it.
 */
#include "libs/guicontrols/originalview.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "formats/imageinfo.h"
#include "foundation/numbertext.h"
#include "foundation/translate.h"
#include "foundation/units.h"
#include "libs/guicontrols/usableresolution.h"
#include "libs/wxkt/src/imageapp/gui/knimageapp.h"

namespace {

constexpr int kLineGap = 3;
constexpr int kRightBorder = 2;
constexpr int kLengthDecimals = 2;
constexpr int kResolutionDecimals = 3;

const char kNoValue[] = "-";

// The validity test comes first, so IsAbsoluteUnit is asked only about codes that name a unit.
bool IsAbsoluteSizeUnit(UnitCode unit)
{
    return IsValidUnit(unit) && IsAbsoluteUnit(unit);
}

// The units a resolution can be written in.
bool IsResolutionUnit(UnitCode unit)
{
    return unit == kUnitPixelsPerInch || unit == kUnitPixelsPerCm;
}

// Without a running application the result is kUnitNone, which the caller rejects, so the panel
// keeps the unit it has.
UnitCode ApplicationSizeUnit()
{
    const knImageApp* app = GetRunningImageApp();
    return app ? app->GetSizeUnit() : kUnitNone;
}

UnitCode ApplicationDensityUnit()
{
    const knImageApp* app = GetRunningImageApp();
    return app ? app->GetDensityUnit() : kUnitNone;
}

wxStaticText* NewLine(wxWindow* parent, const wxString& label)
{
    return new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
}

} // namespace

// m_sizeUnit is computed from m_bLengthsOffered, so the flag must stay declared before it in the
// class: members are initialised in declaration order, not in the order of this list.
knOriginalPanel::knOriginalPanel(wxWindow* parent, knOriginalView* view, bool withGroupBox)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_view(view),
      m_bLengthsOffered(GetSizeUnitGroup() != kGroupPixel),
      m_sizeUnit(m_bLengthsOffered ? GetDefaultLengthUnit() : GetDefaultPixelUnit()),
      m_resolutionUnit(GetDefaultDensityUnit())
{
    wxSizer* box = nullptr;
    wxWindow* lineParent = this;
    if (withGroupBox) {
        m_groupBox = new wxStaticBox(this, wxID_ANY, TranslateText("Original size"), wxDefaultPosition,
                                     wxDefaultSize, 0, "groupBox");
        m_groupBox->SetToolTip(TranslateText("Shows information about the original image"));
        box = new wxStaticBoxSizer(m_groupBox, wxVERTICAL);
        // The controls of a static box sizer are made children of the box itself, as the toolkit
        // recommends, so the lines change their parent here.
        lineParent = m_groupBox;
    } else {
        box = new wxBoxSizer(wxVERTICAL);
    }

    m_sizeLine = NewLine(lineParent, TranslateText("Size:"));
    m_sizeLine->SetToolTip(TranslateText("Uncompressed image size / file size"));
    wxBoxSizer* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    sizeRow->Add(m_sizeLine, 1);
    m_formatLine = NewLine(lineParent, wxEmptyString);
    m_dimensionsLine = NewLine(lineParent, wxEmptyString);
    m_resolutionLine = NewLine(lineParent, wxEmptyString);

    box->AddSpacer(kLineGap);
    box->Add(sizeRow, 0, wxEXPAND);
    box->AddSpacer(kLineGap);
    box->Add(m_formatLine);
    box->AddSpacer(kLineGap);
    box->Add(m_dimensionsLine);
    box->AddSpacer(kLineGap);
    box->Add(m_resolutionLine);
    // A pixel-only panel hides the resolution line but keeps the control, so ShowImageInfo can set
    // its label without a null test; nothing there shows it again.
    if (m_bLengthsOffered)
        box->AddSpacer(kLineGap);
    else
        m_resolutionLine->Hide();

    wxBoxSizer* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(box, 1, wxEXPAND | wxRIGHT, kRightBorder);
    SetSizer(outer);
}

void knOriginalPanel::ShowImageInfo(const ImageInfo* info, uint64_t fileSize, bool withDetails, UnitCode sizeUnit,
                                    UnitCode resolutionUnit)
{
    wxString bytesText;
    wxString fileSizeText;
    wxString formatText;
    // The dashes are what remains when there is no info; only the byte texts then need setting,
    // and the format stays empty.
    wxString widthText = kNoValue;
    wxString heightText = kNoValue;
    wxString resolutionText = kNoValue;

    if (!info) {
        Disable();
        // A dash is not an empty text, so the size line stays visible and reads "Size: - / -".
        bytesText = kNoValue;
        fileSizeText = kNoValue;
    } else {
        Enable();
        if (withDetails) {
            bytesText = FormatByteSize(GetImageByteSize(info->GetWidth(), info->GetHeight(), info->GetPixelFormat()));
            // A file size of 0 counts as unknown and drops the part after the slash.
            if (fileSize != 0)
                fileSizeText = FormatByteSize(fileSize);
            formatText = wxString::FromUTF8(info->GetPixelFormat().GetDescription(false).c_str());
        }

        UnitCode unit = sizeUnit;
        if (!IsAbsoluteSizeUnit(unit))
            unit = ApplicationSizeUnit();
        // A pixel-only panel refuses a length here. If the caller asked for inches, the
        // application's unit is not tried instead, because inches already passed the test above;
        // the previous unit stays.
        if (IsAbsoluteSizeUnit(unit) && (m_bLengthsOffered || GetUnitGroup(unit) == kGroupPixel))
            m_sizeUnit = unit;

        // A file without a usable resolution reads as 96 pixels per inch.
        const double ppi = UsableResolution(info->GetHorizontalDpi());
        if (GetUnitGroup(m_sizeUnit) == kGroupPixel) {
            widthText = wxString::Format("%d", static_cast<int>(info->GetWidth()));
            heightText = wxString::Format("%d", static_cast<int>(info->GetHeight()));
        } else {
            // The horizontal resolution converts both sides: 960 x 480 pixels at 96 per inch come
            // to 10 x 5 inches.
            widthText = FormatNumberText(0, 0, kLengthDecimals, false,
                                         LengthFromPixels(m_sizeUnit, info->GetWidth(), ppi));
            heightText = FormatNumberText(0, 0, kLengthDecimals, false,
                                          LengthFromPixels(m_sizeUnit, info->GetHeight(), ppi));
        }

        UnitCode density = resolutionUnit;
        // This test only asks for an absolute unit, so a length passes it and the application is
        // not consulted; the check below then rejects the length.
        if (!IsAbsoluteSizeUnit(density))
            density = ApplicationDensityUnit();
        // A resolution is written per inch or per centimetre; any other unit
        // leaves the one shown before.
        if (IsResolutionUnit(density))
            m_resolutionUnit = density;
        // The resolution is held per inch and converted for display: 300 per inch are about 118.11
        // per centimetre.
        resolutionText = FormatNumberText(0, 0, kResolutionDecimals, false,
                                          ConvertDensity(kUnitPixelsPerInch, m_resolutionUnit, ppi)) +
                         " " + GetUnitName(m_resolutionUnit, false);
    }

    // The text is empty only for an image shown without details; the line is hidden then, and a
    // later call with details brings it back.
    if (bytesText.empty()) {
        m_sizeLine->Hide();
    } else {
        wxString line = TranslateText("Size:") + " " + bytesText;
        if (!fileSizeText.empty())
            line += " / " + fileSizeText;
        m_sizeLine->SetLabel(line);
        m_sizeLine->Show();
    }
    m_formatLine->SetLabel(formatText);
    // The unit name is written even without an image, so the dashes are followed by the last unit
    // used.
    m_dimensionsLine->SetLabel(widthText + " x " + heightText + " " + GetUnitName(m_sizeUnit, false));
    m_resolutionLine->SetLabel(resolutionText);
    // New labels change the lines' widths and the size line may have come or gone, so the sizer
    // has to place them again.
    Layout();
}

// The panel belongs to its parent window, which destroys it with its other children; the view
// keeps only the pointer. The panel's constructor merely stores the view, which is still being
// built at that point.
knOriginalView::knOriginalView(wxWindow* parent, bool withGroupBox)
    : m_panel(new knOriginalPanel(parent, this, withGroupBox))
{
}

void knOriginalView::ShowImageInfo(const ImageInfo* info, uint64_t fileSize, bool withDetails, UnitCode sizeUnit,
                                   UnitCode resolutionUnit)
{
    m_panel->ShowImageInfo(info, fileSize, withDetails, sizeUnit, resolutionUnit);
}
