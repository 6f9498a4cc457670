// The side panel's size section: the new-size panel with its view (output
// width, height and resolution with their units, the aspect mode, the menu
// of standard sizes and the crop adjustment), the picture source the crop
// window reads, and the original-size view.
//
// Every edit applies to all selected documents of the document selection;
// the panel shows the values they share. Each change stops the preview and
// holds automatic rendering until the documents and views are updated, so
// that no render pass starts while a document changes.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include <wx/docview.h>
#include <wx/panel.h>

#include "app/cropwindow.h"
#include "app/sizeedit.h"
#include "foundation/units.h"
#include "libs/guicontrols/originalview.h"

class DocumentImage;
class FilterDoc;
class amCollapsiblePane;
class amDestSizeView;
class amFilterDocSelection;
class knEditDimension;
class knUnitCtrl;
class wxButton;
class wxChoice;
class wxMenu;

// The largest resolution the panel accepts, in pixels per inch.
constexpr int kMaxPanelResolution = 38400;
// The crop window's size, as a share of the main frame's.
constexpr double kCropWindowShare = 0.75;
// The ids of the standard-size menu's items.
constexpr int kSizesMenuFirstId = 16000;

// The "..." buttons that pop up standard sizes: all of them, pixel sizes
// or print sizes.
enum SizesButtonKind : int {
    kSizesButtonAll = 0,
    kSizesButtonPixel = 1,
    kSizesButtonPrint = 2,
};
wxButton* CreateSizesButton(wxWindow* parent, SizesButtonKind kind);

// The crop window's picture: the document image's crop, without the
// aspect limit, as the user sees it.
class MyImageProvider : public CropImageProvider {
public:
    explicit MyImageProvider(DocumentImage& image);
    void GetSize(int& width, int& height) const override;
    void DrawImage(QelImage& target, int x, int y, int width, int height) override;

private:
    DocumentImage& m_image;
    int m_width;
    int m_height;
};

class amDestSizePanel : public wxPanel {
public:
    amDestSizePanel(wxWindow* parent, amDestSizeView* view);
    ~amDestSizePanel() override;

    void SetSizeUnit(UnitCode unit);
    void SetDensityUnit(UnitCode unit);

    // Shows the selected documents' values; the changed control (or null)
    // keeps what the user typed.
    void ShowDocuments(const void* changed);
    // Applies an edit, a unit or an aspect choice to the selected documents.
    void ApplyValues(wxWindow* source);
    void ApplyStandardSize(wxCommandEvent& event);
    // The crop window for the single document.
    void AdjustCrop();
    // The standard sizes of the unit group (3: all) as a pop-up menu.
    wxMenu* BuildSizesMenu(UnitGroup group);
    void UpdateAdjustButton();

    amCollapsiblePane* GetPane() const { return m_pane; }
    wxButton* GetSizesButton() const { return m_sizesButton; }
    knEditDimension* GetWidthEdit() const { return m_widthEdit; }
    knEditDimension* GetHeightEdit() const { return m_heightEdit; }
    knUnitCtrl* GetSizeUnitCtrl() const { return m_sizeUnit; }
    knEditDimension* GetResolutionEdit() const { return m_resolutionEdit; }
    knUnitCtrl* GetResolutionUnitCtrl() const { return m_resolutionUnit; }
    wxChoice* GetAspectChoice() const { return m_aspectChoice; }
    wxButton* GetAdjustButton() const { return m_adjustButton; }
    // The standard-size entry of a menu item id, or -1.
    long GetMenuSizeIndex(int id) const;

private:
    amFilterDocSelection* GetSelectionDocument() const;
    std::vector<FilterDoc*> GetSelectedDocuments() const;
    bool IsRegisteredEdit(const wxObject* object) const;
    // Rendering off and stopped before the documents change, and the views
    // told (code 6) and rendering on again after.
    void BeginChange();
    void EndChange(void* context);
    void ShowEdit(knEditDimension* edit, bool has, double value) const;

    void OnEditChanged(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent&) {}
    void OnMenu(wxCommandEvent& event);

    amDestSizeView* m_view;
    std::unordered_map<int, size_t> m_menuIds;
    amCollapsiblePane* m_pane = nullptr;
    wxButton* m_sizesButton = nullptr;
    knEditDimension* m_widthEdit = nullptr;
    knEditDimension* m_heightEdit = nullptr;
    knUnitCtrl* m_sizeUnit = nullptr;
    knEditDimension* m_resolutionEdit = nullptr;
    knUnitCtrl* m_resolutionUnit = nullptr;
    wxChoice* m_aspectChoice = nullptr;
    wxButton* m_adjustButton = nullptr;
    // The panel's own controls, as events name them.
    std::vector<wxWindow*> m_edits;
    std::vector<wxWindow*> m_unitControls;

    wxDECLARE_EVENT_TABLE();
};

class amDestSizeView : public wxView {
public:
    explicit amDestSizeView(wxWindow* parent);

    amDestSizePanel* GetPanel() const { return m_panel; }
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;

private:
    amDestSizePanel* m_panel;
};

class amOriginalView : public knOriginalView {
public:
    explicit amOriginalView(wxWindow* parent);
    void OnUpdate(wxView* sender, wxObject* hint) override;
};
