/*
 * Lets the user set the output size of the selected documents and shows the values they share. A
 * control's event reaches ApplyValues, which changes each selected document between BeginChange
 * and EndChange; EndChange then sends a hint naming the control, and the view's OnUpdate brings it
 * back to ShowDocuments, which refreshes the other controls. Standard sizes and the crop window
 * take the same route but name no control, so everything is refreshed. The original-size view
 * listens to the same hints and shows the source's data for a single document.
 */
#include "app/newsizepanel.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/collheaderctrl.h>
#include <wx/gbsizer.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/app.h"
#include "app/collapsiblepane.h"
#include "app/mainframe.h"
#include "app/sizedisplay.h"
#include "app/sizesmenu.h"
#include "common/docselection.h"
#include "common/filterdoc.h"
#include "common/standardsizes.h"
#include "common/updateviewhint.h"
#include "formats/imageinfo.h"
#include "foundation/blitflags.h"
#include "foundation/gui/unitctrl.h"
#include "foundation/translate.h"
#include "libs/guicontrols/editdimension.h"

namespace {

constexpr int kGridGap = 8;
constexpr int kEditBorder = 10;
constexpr int kChoiceBorder = 4;
constexpr int kSizesButtonWidth = 30;
// Size and print changes: the image's view and the output size.
constexpr int32_t kHintSizeAndImage = kHintImageChanged | kHintSizeChanged;

wxStaticText* MakeLabel(wxWindow* parent, const char* text)
{
    return new wxStaticText(parent, wxID_ANY, TranslateText(text), wxDefaultPosition, wxDefaultSize, 0,
                            "staticText");
}

// A source whose density is zero or negative counts as having kFallbackResolution, so that callers
// have a positive density to convert lengths with.
double SourcePpiOf(const FilterDoc& document)
{
    const double ppi = document.GetSizeSource().GetHorizontalDpi();
    return ppi > 0 ? ppi : kFallbackResolution;
}

// An empty edit is how ShowEdit presents documents that share no value, so empty text is passed on
// as not present and the number beside it must not be used.
ShownEdit ShownOf(const knEditDimension* edit)
{
    ShownEdit shown;
    shown.present = !edit->GetEdit()->GetValue().empty();
    shown.value = edit->GetValue();
    shown.unit = edit->GetUnit();
    return shown;
}

} // namespace

wxButton* CreateSizesButton(wxWindow* parent, SizesButtonKind kind)
{
    // Indexed by SizesButtonKind, so the order must follow the enum's values 0 to 2.
    static const char* const kTips[] = {
        "Selects size settings from a list of common sizes",
        "Selects pixel settings from a list of common pixel sizes",
        "Selects print settings from a list of common print sizes",
    };
    auto* button = new wxButton(parent, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                                wxDefaultValidator, "button");
    // 30 pixels wide, unless the theme needs more room around the label.
    button->SetMinSize(wxSize(std::max(kSizesButtonWidth, button->GetBestSize().x), -1));
    button->SetToolTip(TranslateText(kTips[kind]));
    return button;
}

// ---- MyImageProvider ----

MyImageProvider::MyImageProvider(DocumentImage& image) : m_image(image)
{
    // The size is taken once, at construction, and DrawImage uses it as its source rectangle. A
    // provider made before the crop changes would go on drawing the old extent.
    const CropSize size = image.GetCropRectSize();
    m_width = size.width;
    m_height = size.height;
}

void MyImageProvider::GetSize(int& width, int& height) const
{
    width = m_width;
    height = m_height;
}

void MyImageProvider::DrawImage(QelImage& target, int x, int y, int width, int height)
{
    // Transparent parts show the crop window's checkerboard.
    m_image.DrawScaled(FloatRect(0, 0, static_cast<float>(m_width), static_cast<float>(m_height)), target, x, y,
                       width, height, kBlendAlpha);
}

// ---- amDestSizePanel ----

wxBEGIN_EVENT_TABLE(amDestSizePanel, wxPanel)
    EVT_EDITRANGE_CHANGED(wxID_ANY, amDestSizePanel::OnEditChanged)
    EVT_BUTTON(wxID_ANY, amDestSizePanel::OnButton)
    EVT_CHOICE(wxID_ANY, amDestSizePanel::OnChoice)
    EVT_CHECKBOX(wxID_ANY, amDestSizePanel::OnCheckBox)
    EVT_MENU(wxID_ANY, amDestSizePanel::OnMenu)
wxEND_EVENT_TABLE()

amDestSizePanel::amDestSizePanel(wxWindow* parent, amDestSizeView* view)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_view(view)
{
    m_pane = new amCollapsiblePane(this, wxID_ANY, TranslateText("New size"), "NewSize");
    m_pane->SetToolTip(TranslateText("Changes image size"));
    m_pane->GetHeader()->SetToolTip(TranslateText("Changes image size"));
    m_sizesButton = CreateSizesButton(m_pane, kSizesButtonAll);
    m_pane->AddHeaderControl(m_sizesButton);

    // The controls are children of the collapsible pane's inner window, not of this panel. The
    // sizes button alone sits in the header.
    wxWindow* pane = m_pane->GetPane();
    const UnitGroup group = GetSizeUnitGroup();
    const int maximum = static_cast<int>(amSizeSettings::GetMaxOutputDimension());
    m_widthEdit = new knEditDimension(pane, group, maximum, true);
    m_widthEdit->SetToolTip(TranslateText("Specifies the new width of the image in print units"));
    m_heightEdit = new knEditDimension(pane, group, maximum, false);
    m_heightEdit->SetToolTip(TranslateText("Specifies the new height of the image in print units"));
    m_sizeUnit = new knUnitCtrl(pane, group, true);
    m_sizeUnit->SetToolTip(TranslateText("Selects the print size units"));
    // When sizes are given in pixels only, there is no resolution row and both of its pointers
    // stay null. Code that uses them has to test for that first.
    if (group != kGroupPixel) {
        m_resolutionEdit = new knEditDimension(pane, kGroupDensity, kMaxPanelResolution, true);
        m_resolutionEdit->SetToolTip(TranslateText("Specifies the resolution of the new image in print units"));
        m_resolutionUnit = new knUnitCtrl(pane, kGroupDensity, true);
        m_resolutionUnit->SetToolTip(TranslateText("Select the print resolution units"));
    }
    wxArrayString aspects;
    aspects.Add(TranslateText("Constrain proportions"));
    aspects.Add(TranslateText("Stretch"));
    aspects.Add(TranslateText("Crop"));
    m_aspectChoice = new wxChoice(pane, wxID_ANY, wxDefaultPosition, wxDefaultSize, aspects, 0, wxDefaultValidator,
                                  "choice");
    m_aspectChoice->SetSelection(kAspectConstrain);
    const wxString aspectTip =
        TranslateText("Selects if and how the width and height proportions of the original image are maintained");
    m_aspectChoice->SetToolTip(aspectTip);
    m_adjustButton = new wxButton(pane, wxID_ANY, TranslateText("Adjust..."), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "button");
    m_adjustButton->SetToolTip(
        TranslateText("Adjusts the part of the image that is being cropped to retain the image proportions"));
    m_adjustButton->Hide();

    // The units must be set before ShowDocuments runs at the end of the constructor, because it
    // reads them back from these controls to choose how values are shown.
    if (knImageApp* app = GetRunningImageApp()) {
        m_sizeUnit->SetUnit(app->GetSizeUnit());
        if (m_resolutionUnit)
            m_resolutionUnit->SetUnit(app->GetDensityUnit());
    }

    const int label = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
    const int edit = wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT;
    auto* grid = new wxGridBagSizer(kGridGap, 0);
    grid->Add(MakeLabel(pane, "Width:"), wxGBPosition(0, 0), wxDefaultSpan, label);
    grid->Add(m_widthEdit, wxGBPosition(0, 1), wxDefaultSpan, edit, kEditBorder);
    // Width and height share one unit control, which therefore spans both rows.
    grid->Add(m_sizeUnit, wxGBPosition(0, 2), wxGBSpan(2, 1), wxALIGN_CENTER_VERTICAL);
    grid->Add(MakeLabel(pane, "Height:"), wxGBPosition(1, 0), wxDefaultSpan, label);
    grid->Add(m_heightEdit, wxGBPosition(1, 1), wxDefaultSpan, edit, kEditBorder);
    // The aspect row follows whatever came before it: row 3 with a resolution row, row 2 without.
    int row = 2;
    if (m_resolutionEdit) {
        grid->Add(MakeLabel(pane, "Resolution:"), wxGBPosition(row, 0), wxDefaultSpan, label);
        grid->Add(m_resolutionEdit, wxGBPosition(row, 1), wxDefaultSpan, edit, kEditBorder);
        grid->Add(m_resolutionUnit, wxGBPosition(row, 2), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        ++row;
    }
    wxStaticText* aspectLabel = MakeLabel(pane, "Aspect ratio:");
    aspectLabel->SetToolTip(aspectTip);
    grid->Add(aspectLabel, wxGBPosition(row, 0), wxDefaultSpan, label);
    auto* aspectRow = new wxBoxSizer(wxHORIZONTAL);
    aspectRow->Add(m_aspectChoice, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kChoiceBorder);
    aspectRow->Add(m_adjustButton, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(aspectRow, wxGBPosition(row, 1), wxGBSpan(1, 2), wxALIGN_CENTER_VERTICAL);
    pane->SetSizer(grid);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pane, 1, wxEXPAND);
    SetSizer(sizer);

    m_edits = {m_widthEdit, m_heightEdit};
    // Runs parallel to m_edits, which is why the shared size unit appears twice. OnChoice stops at
    // the first match, so the second entry does not apply a change again.
    m_unitControls = {m_sizeUnit, m_sizeUnit};
    if (m_resolutionEdit) {
        m_edits.push_back(m_resolutionEdit);
        m_unitControls.push_back(m_resolutionUnit);
    }
    // With no documents to show yet, this leaves the panel disabled and its edits blank until the
    // view's first update.
    ShowDocuments(nullptr);
}

amDestSizePanel::~amDestSizePanel() = default;

void amDestSizePanel::SetSizeUnit(UnitCode unit)
{
    m_sizeUnit->SetUnit(unit);
}

void amDestSizePanel::SetDensityUnit(UnitCode unit)
{
    if (m_resolutionUnit)
        m_resolutionUnit->SetUnit(unit);
}

amFilterDocSelection* amDestSizePanel::GetSelectionDocument() const
{
    // Null without a view, without a document, or when the document is of another class; callers
    // treat all three as an empty selection.
    return m_view ? wxDynamicCast(m_view->GetDocument(), amFilterDocSelection) : nullptr;
}

std::vector<FilterDoc*> amDestSizePanel::GetSelectedDocuments() const
{
    std::vector<FilterDoc*> documents;
    amFilterDocSelection* selection = GetSelectionDocument();
    if (!selection)
        return documents;
    // Null entries are dropped, so the result can be shorter than the selection count. Callers
    // test the returned list for emptiness before they change anything.
    for (int i = 0; i < selection->GetSelectionCount(); ++i)
        if (FilterDoc* document = selection->GetSelected(i))
            documents.push_back(document);
    return documents;
}

// Compares addresses only, so it can be asked about any event source. A true result is what
// permits the cast to knEditDimension in ApplyValues.
bool amDestSizePanel::IsRegisteredEdit(const wxObject* object) const
{
    for (wxWindow* edit : m_edits)
        if (edit == object)
            return true;
    return false;
}

long amDestSizePanel::GetMenuSizeIndex(int id) const
{
    const auto it = m_menuIds.find(id);
    return it == m_menuIds.end() ? -1 : static_cast<long>(it->second);
}

void amDestSizePanel::BeginChange()
{
    // Automatic rendering goes off before the running pass is stopped; in the other order a new
    // pass could start between the two calls. Whoever calls this must reach EndChange, or
    // automatic rendering stays off.
    if (LattixApp* app = GetLattixApp()) {
        app->SetPreviewAutoRender(false);
        app->StopPreviewRendering();
    }
}

// The context is the control the change came from, or null. It travels inside the hint to
// ShowDocuments, which leaves that control alone so that text being typed is not rewritten under
// the cursor.
void amDestSizePanel::EndChange(void* context)
{
    if (amFilterDocSelection* selection = GetSelectionDocument()) {
        // The documents are marked modified and the views updated first; rendering comes back
        // last, when everything already shows the new size.
        selection->Modify(true);
        amUpdateViewHint hint(kHintSizeAndImage, context);
        selection->UpdateAllViews(nullptr, &hint);
    }
    if (LattixApp* app = GetLattixApp())
        app->SetPreviewAutoRender(true);
}

// ---- Showing ----

void amDestSizePanel::ShowEdit(knEditDimension* edit, bool has, double value) const
{
    if (has)
        edit->SetValue(false, value);
    else
        edit->SetText(wxString());
}

// With several documents selected, the first one supplies the source size and densities handed to
// the edits, while the values shown come from GatherShownSize over all of them.
void amDestSizePanel::ShowDocuments(const void* changed)
{
    const std::vector<FilterDoc*> documents = GetSelectedDocuments();
    const wxString plainTitle = FormatNewSizeTitle(false, 0);
    if (documents.empty()) {
        Enable(false);
        for (wxWindow* window : m_edits)
            static_cast<knEditDimension*>(window)->SetText(wxString());
        // The label is set only when its text differs, so repeated updates with the same title do
        // not disturb the header.
        if (m_pane->GetLabel() != plainTitle)
            m_pane->SetLabel(plainTitle);
        UpdateAdjustButton();
        return;
    }
    Enable(true);
    const ShownSizeValues shown =
        GatherShownSize(documents, GetSizeUnitGroup(), m_sizeUnit->GetUnit(),
                        m_resolutionUnit ? m_resolutionUnit->GetUnit() : GetDefaultDensityUnit());

    FilterDoc& first = *documents.front();
    const BasicImageInfo source = first.GetSizeSource();
    const double sourcePpi = SourcePpiOf(first);
    // Starts at the source density, which stands if GetOutputResolution writes nothing.
    double outputPpi = sourcePpi;
    first.GetOutputResolution(&outputPpi, kUnitPixelsPerInch);
    // The unit is set before the value, since the number in shown is already expressed in that
    // unit.
    if (m_widthEdit != changed) {
        m_widthEdit->SetUnit(shown.sizeUnit, source.GetWidth(), outputPpi);
        ShowEdit(m_widthEdit, shown.hasWidth, shown.width);
    }
    if (m_heightEdit != changed) {
        m_heightEdit->SetUnit(shown.sizeUnit, source.GetHeight(), outputPpi);
        ShowEdit(m_heightEdit, shown.hasHeight, shown.height);
    }
    if (m_resolutionEdit && m_resolutionEdit != changed) {
        // Resolution edits use the source density as their base, where the size edits use the
        // source's pixels and the output density.
        m_resolutionEdit->SetUnit(shown.resolutionUnit, sourcePpi, sourcePpi);
        // The absolute units end at the panel's largest resolution.
        if (!IsPercentUnit(shown.resolutionUnit))
            m_resolutionEdit->SetRange(
                1, ConvertDensity(kUnitPixelsPerInch, shown.resolutionUnit, kMaxPanelResolution));
        ShowEdit(m_resolutionEdit, shown.hasResolution, shown.resolution);
    }
    if (m_sizeUnit != changed)
        m_sizeUnit->SetUnit(shown.sizeUnit);
    if (m_resolutionUnit && m_resolutionUnit != changed)
        m_resolutionUnit->SetUnit(shown.resolutionUnit);
    // A negative choice means there is no single aspect mode to show, and the control is left
    // without a selection.
    m_aspectChoice->SetSelection(shown.aspectChoice >= 0 ? shown.aspectChoice : wxNOT_FOUND);

    // The byte size in the title belongs to one output image, so with several documents the plain
    // title is used.
    const bool single = documents.size() == 1;
    const wxString title = single ? FormatNewSizeTitle(true, GetOutputByteSize(first)) : plainTitle;
    if (m_pane->GetLabel() != title)
        m_pane->SetLabel(title);
    UpdateAdjustButton();
    if (single)
        first.GetSourceImage()->ResetLineCache();
}

void amDestSizePanel::UpdateAdjustButton()
{
    amFilterDocSelection* selection = GetSelectionDocument();
    const int count = selection ? selection->GetSelectionCount() : 0;
    // The selection can count one entry and still yield no document. The count is then passed on
    // unchanged, with -1 for the mode.
    FilterDoc* single = count == 1 ? selection->GetSingleSelected() : nullptr;
    const bool show = ShouldShowAdjustButton(single ? 1 : count, single ? single->GetMode() : -1);
    // Called after every change and refresh, so it returns early when the visibility is already
    // right and saves the layout pass.
    if (m_adjustButton->IsShown() == show)
        return;
    m_adjustButton->Show(show);
    // Sizers give hidden windows no room, so the aspect row has to be laid out again whenever the
    // button appears or goes.
    m_pane->GetPane()->Layout();
}

// ---- Applying ----

void amDestSizePanel::ApplyValues(wxWindow* source)
{
    // The source must be the aspect choice, a registered edit or one of the unit controls, because
    // the last branch casts without a check. An empty selection returns before BeginChange, so
    // rendering is not left switched off.
    const std::vector<FilterDoc*> documents = GetSelectedDocuments();
    if (documents.empty())
        return;
    BeginChange();
    if (source == m_aspectChoice) {
        // Both edits are read once, before the loop, so that every document is given the same
        // width and height whatever the earlier ones did with them.
        const ShownEdit width = ShownOf(m_widthEdit);
        const ShownEdit height = ShownOf(m_heightEdit);
        for (FilterDoc* document : documents)
            ApplyAspectChoice(*document, m_aspectChoice->GetSelection(), width, height);
    } else if (IsRegisteredEdit(source)) {
        const auto* edit = static_cast<const knEditDimension*>(source);
        // The request carries the kind of quantity, its unit and the number. Width, height and
        // resolution edits can therefore share this branch, with ApplySizeEdit telling them apart.
        const SizeEditRequest request = SizeEditRequest::Value(edit->GetUnitKind(), edit->GetUnit(), edit->GetValue());
        for (FilterDoc* document : documents)
            ApplySizeEdit(*document, request);
    } else {
        const auto* control = static_cast<const knUnitCtrl*>(source);
        // A unit control sends just the new unit and no number.
        const SizeEditRequest request = SizeEditRequest::Unit(control->GetUnit());
        for (FilterDoc* document : documents)
            ApplySizeEdit(*document, request);
    }
    // An aspect choice can move a document into or out of crop mode, which decides whether the
    // adjust button is shown.
    UpdateAdjustButton();
    if (documents.size() == 1 && documents.front()->GetMode() == kSizeModeCrop)
        documents.front()->GetSourceImage()->ResetLineCache();
    EndChange(source);
}

void amDestSizePanel::ApplyStandardSize(wxCommandEvent& event)
{
    // Menu events of any id arrive here. An id that is not in the map gives -1 and hence no size,
    // and the event is skipped so that other handlers can have it.
    const long index = GetMenuSizeIndex(event.GetId());
    const Dimension* size = index >= 0 ? GetStandardSize(static_cast<size_t>(index)) : nullptr;
    if (!size) {
        event.Skip();
        return;
    }
    const std::vector<FilterDoc*> documents = GetSelectedDocuments();
    if (documents.empty())
        return;
    BeginChange();
    for (FilterDoc* document : documents)
        ApplyStandardSizeToDocument(*document, *size, GetSizeUnitGroup());
    UpdateAdjustButton();
    if (documents.size() == 1)
        documents.front()->GetSourceImage()->ResetLineCache();
    // No control of the panel was the source, so null is passed and all of them take the new
    // values.
    EndChange(nullptr);
}

wxMenu* amDestSizePanel::BuildSizesMenu(UnitGroup group)
{
    // Ids start again at 16000 for each menu, so the map describes only the menu built last. If
    // the first item is reported as id 16000 with entry 5, GetMenuSizeIndex(16000) returns 5 until
    // the next build.
    m_menuIds.clear();
    int next = kSizesMenuFirstId;
    return CreateSizesMenu(
        BuildSizesMenuModel(group), [&next] { return next++; },
        [this](int id, size_t index) { m_menuIds[id] = index; });
}

void amDestSizePanel::AdjustCrop()
{
    amFilterDocSelection* selection = GetSelectionDocument();
    // Cropping is adjusted on one picture at a time; with none or several selected, the method
    // returns before rendering is touched.
    FilterDoc* document = selection && selection->GetSelectionCount() == 1 ? selection->GetSingleSelected() : nullptr;
    LattixApp* app = GetLattixApp();
    if (!document || !app)
        return;
    BeginChange();
    DocumentImage* image = document->GetSourceImage();
    image->ResetLineCache();
    // A reference, so the changes below act on the image's own transform. The aspect rectangle is
    // copied from it before the limit is lifted.
    ImageTransform& transform = image->GetTransform();

    // The crop as the window shows it: in fractions of the whole crop, in
    // the orientation of the view.
    const IntRect aspect = transform.GetAspectCropRect();
    const IntRect& crop = transform.GetPixelCrop();
    // Stands for the whole crop, and remains in use when the crop is empty and the divisions below
    // would have a zero divisor. Otherwise, a crop at x 100 that is 400 wide, with an aspect
    // rectangle at x 150 that is 200 wide, gives x 50 / 400 = 0.125 and width 0.5.
    DoubleRect relative(0, 0, 1, 1);
    if (crop.width > 0 && crop.height > 0)
        relative = DoubleRect(static_cast<double>(aspect.x - crop.x) / crop.width,
                              static_cast<double>(aspect.y - crop.y) / crop.height,
                              static_cast<double>(aspect.width) / crop.width,
                              static_cast<double>(aspect.height) / crop.height);
    relative = transform.OrientRelativeRect(relative, false);
    // The aspect limit is lifted while the window is open, so that the user can place the
    // rectangle anywhere in the full crop. The old value is kept for afterwards.
    const double lock = transform.GetAspect();
    transform.SetAspect(-1);

    int result = wxID_CANCEL;
    {
        // The window holds pointers to the provider and to relative, so both must outlive it.
        // Being declared after the provider, it is destroyed first.
        MyImageProvider provider(*image);
        MainFrame* frame = app->GetFrame();
        CropWindow window(frame, TranslateText("Adjust Crop"), &provider, &relative, false);
        if (frame) {
            // A 1600 x 1000 main frame gives a window of 1200 x 750. Without a frame the window
            // keeps its own default size.
            const wxSize size = frame->GetSize();
            window.SetSize(static_cast<int>(std::lround(size.x * kCropWindowShare)),
                           static_cast<int>(std::lround(size.y * kCropWindowShare)));
        }
        window.Centre();
        result = window.ShowModal();
    }
    // The limit is put back after Cancel as well as OK, and before the new selection is stored.
    // Only OK stores the rectangle, turned back from the view's orientation to the source's.
    transform.SetAspect(lock);
    if (result == wxID_OK)
        transform.SetSelection(transform.OrientRelativeRect(relative, true));
    image->ResetLineCache();
    // Also runs after Cancel, because BeginChange has switched rendering off.
    EndChange(nullptr);
}

// ---- Events ----

void amDestSizePanel::OnEditChanged(wxCommandEvent& event)
{
    if (!IsRegisteredEdit(event.GetEventObject())) {
        event.Skip();
        return;
    }
    ApplyValues(static_cast<wxWindow*>(event.GetEventObject()));
}

void amDestSizePanel::OnButton(wxCommandEvent& event)
{
    if (event.GetEventObject() == m_sizesButton) {
        // The menu is rebuilt for each click and belongs to this method. PopupMenu returns once
        // the menu has closed, so it can be deleted then; a picked item arrives through OnMenu.
        wxMenu* menu = BuildSizesMenu(kGroupPixelAndLength);
        PopupMenu(menu);
        delete menu;
    } else if (event.GetEventObject() == m_adjustButton) {
        AdjustCrop();
    } else {
        event.Skip();
    }
}

void amDestSizePanel::OnChoice(wxCommandEvent& event)
{
    wxObject* object = event.GetEventObject();
    if (object == m_aspectChoice) {
        ApplyValues(m_aspectChoice);
        return;
    }
    for (wxWindow* control : m_unitControls) {
        if (control != object)
            continue;
        auto* units = static_cast<knUnitCtrl*>(control);
        // The new unit is stored in the application before it is applied to the documents. The
        // control's group tells which of the two settings it belongs to.
        if (knImageApp* app = GetRunningImageApp()) {
            if (units->GetGroup() == kGroupDensity)
                app->SetDensityUnit(units->GetUnit());
            else
                app->SetSizeUnit(units->GetUnit());
        }
        ApplyValues(units);
        return;
    }
    event.Skip();
}

void amDestSizePanel::OnMenu(wxCommandEvent& event)
{
    ApplyStandardSize(event);
}

// ---- amDestSizeView ----

amDestSizeView::amDestSizeView(wxWindow* parent) : m_panel(new amDestSizePanel(parent, this)) {}

void amDestSizeView::OnUpdate(wxView*, wxObject* hint)
{
    // The cast gives null for a missing hint or one of another class. The context counts only with
    // the size code; in all other cases every control is refreshed.
    const amUpdateViewHint* code = wxDynamicCast(hint, amUpdateViewHint);
    m_panel->ShowDocuments(code && code->HasCode(kHintSizeChanged) ? code->GetContext() : nullptr);
}

// ---- amOriginalView ----

amOriginalView::amOriginalView(wxWindow* parent) : knOriginalView(parent, false) {}

void amOriginalView::OnUpdate(wxView*, wxObject* hint)
{
    const amUpdateViewHint* code = wxDynamicCast(hint, amUpdateViewHint);
    // An update without a recognised hint is treated as a full refresh; only a hint that says the
    // image did not change is ignored.
    if (code && !code->HasCode(kHintImageChanged))
        return;
    amFilterDocSelection* selection = wxDynamicCast(GetDocument(), amFilterDocSelection);
    FilterDoc* document =
        selection && selection->GetSelectionCount() == 1 ? selection->GetSingleSelected() : nullptr;
    if (!document) {
        ShowImageInfo(nullptr, 0, true, kUnitNone, kUnitNone);
        return;
    }
    DocumentImage* image = document->GetSourceImage();
    ImageInfo info;
    // Fills just the basic part of the record from the cropped view. The pixel format is then
    // replaced by the one the file itself has.
    static_cast<BasicImageInfo&>(info) = image->GetCroppedBasicInfo(true);
    info.SetPixelFormat(document->GetFilePixelFormat());
    // Only the units are wanted: the number in value is overwritten and dropped. kUnitNone stands
    // if a call sets no unit.
    int sizeUnit = kUnitNone, resolutionUnit = kUnitNone;
    double value = 0;
    document->GetFirstSizeSetting(sizeUnit, value);
    document->GetResolutionSetting(resolutionUnit, value);
    // A negative file size is raised to 0 before the conversion; as an unsigned number, -1 would
    // become 18446744073709551615.
    ShowImageInfo(&info, static_cast<uint64_t>(std::max<int64_t>(image->GetFileSize(), 0)), true,
                  UnitFromNumber(sizeUnit), UnitFromNumber(resolutionUnit));
}
