// Facts about the source image in a small panel beside the output size:
// its size in memory and on disk, its pixel format, its dimensions in the
// current size unit and its resolution. knOriginalView is the document
// view that owns the panel's place in the document/view framework; the
// application's view derives from it and decides when to update it.
#pragma once

#include <cstdint>

#include <wx/docview.h>
#include <wx/panel.h>

#include "foundation/units.h"

class ImageInfo;
class knOriginalView;
class wxStaticBox;
class wxStaticText;

class knOriginalPanel : public wxPanel {
public:
    knOriginalPanel(wxWindow* parent, knOriginalView* view, bool withGroupBox);

    // No info disables the panel and shows "-" for the sizes. Without the
    // details flag the byte counts and the format are left out. A size or
    // resolution unit of kUnitNone, or a percent unit, stands for the
    // application's unit.
    void ShowImageInfo(const ImageInfo* info, uint64_t fileSize, bool withDetails, UnitCode sizeUnit,
                       UnitCode resolutionUnit);

    knOriginalView* GetView() const { return m_view; }
    UnitCode GetSizeUnit() const { return m_sizeUnit; }
    UnitCode GetResolutionUnit() const { return m_resolutionUnit; }
    bool OffersLengths() const { return m_bLengthsOffered; }
    wxStaticText* GetSizeLine() const { return m_sizeLine; }
    wxStaticText* GetFormatLine() const { return m_formatLine; }
    wxStaticText* GetDimensionsLine() const { return m_dimensionsLine; }
    wxStaticText* GetResolutionLine() const { return m_resolutionLine; }

private:
    knOriginalView* m_view;
    bool m_bLengthsOffered;
    wxStaticBox* m_groupBox = nullptr;
    wxStaticText* m_sizeLine = nullptr;
    wxStaticText* m_formatLine = nullptr;
    wxStaticText* m_dimensionsLine = nullptr;
    wxStaticText* m_resolutionLine = nullptr;
    UnitCode m_sizeUnit;
    UnitCode m_resolutionUnit;
};

class knOriginalView : public wxView {
public:
    // Creates the panel in the parent window.
    knOriginalView(wxWindow* parent, bool withGroupBox);

    void ShowImageInfo(const ImageInfo* info, uint64_t fileSize, bool withDetails, UnitCode sizeUnit,
                       UnitCode resolutionUnit);
    knOriginalPanel* GetPanel() const { return m_panel; }

    void OnDraw(wxDC*) override {}

private:
    knOriginalPanel* m_panel;
};
