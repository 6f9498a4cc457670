/*
 * Builds a foldable section in which the pane's visibility is the record of the folded state: best
 * size, layout and IsCollapsed all read it. A click on the header goes through Collapse, which
 * resizes the control, and then out as a change event, which SaveState writes to the settings and
 * passes on. Collapse called from code sends no event and so leaves the settings alone. The header
 * sizer is not attached to the window, so Layout places it by hand.
 */
#include "app/collapsiblepane.h"

#include <algorithm>
#include <memory>

#include <wx/collheaderctrl.h>
#include <wx/fileconf.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "foundation/settings.h"

namespace {

constexpr const char* kCollapseKeyPrefix = "WindowSettings/Collapse";
// The owners never want the top-level window refitted when a section
// folds.
constexpr long kPaneStyle = wxCP_DEFAULT_STYLE | wxCP_NO_TLW_RESIZE;

} // namespace

wxString GetCollapseSettingKey(const wxString& stateName)
{
    return kCollapseKeyPrefix + stateName;
}

wxIMPLEMENT_ABSTRACT_CLASS(amCollapsiblePane, wxControl);

amCollapsiblePane::amCollapsiblePane(wxWindow* parent, wxWindowID id, const wxString& label,
                                     const wxString& stateName)
    : m_label(label), m_stateName(stateName)
{
    Create(parent, id, wxDefaultPosition, wxDefaultSize, kPaneStyle, wxDefaultValidator, "collapsiblePane");

    m_headerSizer = new wxBoxSizer(wxHORIZONTAL);
    m_header = new wxCollapsibleHeaderCtrl(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                                           wxDefaultValidator, "button");
    m_headerSizer->Add(m_header, 0);
    m_headerSizer->AddStretchSpacer();
    m_pane = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                         "amCollapsiblePanePane");

    bool collapsed = false;
    {
        // The config object is owned here and released at the end of the block. A missing entry
        // reads as false, which means expanded.
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        if (config)
            config->Read(GetCollapseSettingKey(m_stateName), &collapsed, false);
    }
    // Needs the pane built above, since without one Collapse does nothing.
    Collapse(collapsed);

    m_header->Bind(wxEVT_COLLAPSIBLEHEADER_CHANGED, &amCollapsiblePane::OnHeaderChanged, this);
    Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, &amCollapsiblePane::SaveState, this);
    Bind(wxEVT_SIZE, &amCollapsiblePane::OnSize, this);
}

amCollapsiblePane::~amCollapsiblePane()
{
    // The header sizer is ours, not the window's: its windows stay with
    // their parent.
    if (m_headerSizer) {
        // This has to happen before the base destructor destroys the children, while the sizer's
        // items still point to live windows.
        m_headerSizer->Clear(false);
        delete m_headerSizer;
    }
}

void amCollapsiblePane::Collapse(bool collapse)
{
    if (!m_pane)
        return;
    // The visibility comes first because the best size below is worked out from it. The toolkit
    // caches that size, so it must also be invalidated before it is asked for.
    m_pane->Show(!collapse);
    if (m_header)
        m_header->SetCollapsed(collapse);
    InvalidateBestSize();
    OnStateChange(GetBestSize());
}

bool amCollapsiblePane::IsCollapsed() const
{
    return !m_pane || !m_pane->IsShown();
}

wxWindow* amCollapsiblePane::GetPane() const
{
    return m_pane;
}

void amCollapsiblePane::SetLabel(const wxString& label)
{
    m_label = label;
    if (m_header) {
        m_header->SetLabel(label);
        m_header->InvalidateBestSize();
    }
    InvalidateBestSize();
    Layout();
}

void amCollapsiblePane::AddHeaderControl(wxWindow* window)
{
    if (!window || !m_headerSizer)
        return;
    window->SetWindowVariant(wxWINDOW_VARIANT_MINI);
    // The variant changes the window's best size.
    window->InvalidateBestSize();
    // An unset minimum is -1, so the best width wins. A wider minimum set by the caller is kept:
    // 80 against a best width of 55 stays 80.
    window->SetMinSize(wxSize(std::max(window->GetMinSize().x, window->GetBestSize().x), -1));
    m_headerSizer->Add(window, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, kHeaderControlGap);
    InvalidateBestSize();
    Layout();
}

wxSize amCollapsiblePane::DoGetBestSize() const
{
    if (!m_headerSizer)
        return wxControl::DoGetBestSize();
    wxSize size = m_headerSizer->GetMinSize();
    if (!IsCollapsed()) {
        const wxSize pane = m_pane->GetBestSize();
        size.x = std::max(size.x, pane.x);
        // With a header of 120 x 24 and a pane of 200 x 100 the result is 200 x 130 expanded and
        // 120 x 24 collapsed.
        size.y += kPaneGap + pane.y;
    }
    return size;
}

bool amCollapsiblePane::Layout()
{
    if (!m_header || !m_pane || !m_headerSizer)
        return false;
    const wxSize size = GetClientSize();
    const int headerHeight = m_headerSizer->GetMinSize().y;
    m_headerSizer->SetDimension(wxPoint(0, 0), wxSize(size.x, headerHeight));
    if (!IsCollapsed()) {
        const int top = headerHeight + kPaneGap;
        // A control 20 high with a header 24 high would give 20 - 30 = -10, which is cut to 0.
        m_pane->SetSize(0, top, size.x, std::max(size.y - top, 0));
        m_pane->Layout();
    }
    return true;
}

void amCollapsiblePane::OnStateChange(const wxSize& size)
{
    // The owners lay out their column themselves when told of the change
    // (wxCP_NO_TLW_RESIZE): the top-level window keeps its size.
    SetSize(size);
    Layout();
}

void amCollapsiblePane::OnHeaderChanged(wxCommandEvent&)
{
    // The header has already flipped its own state. The control follows before the event goes out,
    // so handlers see the new size.
    Collapse(m_header->IsCollapsed());
    wxCollapsiblePaneEvent changed(this, GetId(), IsCollapsed());
    GetEventHandler()->ProcessEvent(changed);
}

void amCollapsiblePane::SaveState(wxCollapsiblePaneEvent& event)
{
    // Others (the main frame) see the event too.
    event.Skip();
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    if (!config)
        return;
    const wxString key = GetCollapseSettingKey(m_stateName);
    // The true passed to DeleteEntry also removes the settings group when this was its last entry.
    if (event.GetCollapsed())
        config->Write(key, true);
    else
        config->DeleteEntry(key, true);
    // Deleting the object writes the file now.
}

void amCollapsiblePane::OnSize(wxSizeEvent& event)
{
    Layout();
    event.Skip();
}
