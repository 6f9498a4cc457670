#include "app/methodpanel.h"

#include <wx/sizer.h>
#include <wx/statline.h>

#include "app/collapsiblepane.h"
#include "app/mainframe.h"
#include "app/newsizepanel.h"
#include "app/previewglue.h"
#include "libs/guicontrols/navigatorwindows.h"
#include "common/filter.h"
#include "common/filterregistry.h"
#include "foundation/translate.h"

namespace {

amMethodView* g_methodView = nullptr;

constexpr int kMainRowProportion = 3;
constexpr int kMainRowBorder = 4;
constexpr int kBottomSpacer = 2;
constexpr int kScrollRateY = 16;
constexpr int kInnerColumnBorder = 8;
constexpr int kOriginalViewBorder = 2;

} // namespace

MainPanel::MainPanel(wxWindow* parent, MainFrame* frame)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
{
    m_leftColumn = new wxScrolled<wxPanel>(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                           wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_leftColumn->SetScrollRate(0, kScrollRateY);
    auto* inner = new wxBoxSizer(wxVERTICAL);

    auto* original = new amCollapsiblePane(m_leftColumn, wxID_ANY, TranslateText("Original Image"), "Original Image");
    auto* originalRow = new wxBoxSizer(wxHORIZONTAL);
    auto* originalView = new amOriginalView(original->GetPane());
    originalRow->Add(originalView->GetPanel(), 1, wxEXPAND | wxRIGHT, kOriginalViewBorder);
    amImageNavigator* navigator =
        CreateNavigator(this, kNavigationWindowWidth, kNavigationWindowHeight, original->GetPane());
    if (wxWindow* thumbnail = navigator->GetNavigationWindow())
        originalRow->Add(thumbnail, 0, wxALIGN_CENTER);
    original->GetPane()->SetSizer(originalRow);
    navigator->CreateToolWindow(true);
    inner->Add(original, 0, wxEXPAND);

    auto* sizeView = new amDestSizeView(m_leftColumn);
    inner->Add(sizeView->GetPanel(), 0, wxEXPAND);
    auto* methodView = new amMethodView(m_leftColumn);
    inner->Add(methodView->GetPanel(), 1, wxEXPAND);

    auto* leftSizer = new wxBoxSizer(wxVERTICAL);
    leftSizer->Add(inner, 1, wxEXPAND | wxRIGHT, kInnerColumnBorder);
    m_leftColumn->SetSizer(leftSizer);

    auto* mainRow = new wxBoxSizer(wxHORIZONTAL);
    mainRow->Add(m_leftColumn, 0, wxEXPAND | wxRIGHT, kMainRowBorder);
    mainRow->Add(navigator->GetOuterSizer(), 1, wxEXPAND);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND);
    column->Add(mainRow, kMainRowProportion, wxEXPAND | wxLEFT | wxRIGHT, kMainRowBorder);
    column->AddSpacer(kBottomSpacer);
    SetSizer(column);

    frame->SetViews(originalView, navigator, sizeView, methodView);
}

FullPanel::FullPanel(amMethodView* view, wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_view(view)
{
}

amMethodView::amMethodView(wxWindow* parent) : m_panel(new FullPanel(this, parent))
{
    g_methodView = this;
}

amMethodView::~amMethodView()
{
    if (g_methodView == this)
        g_methodView = nullptr;
}

void amMethodView::OnUpdate(wxView*, wxObject*) {}

std::unique_ptr<Filter> amMethodView::CreateCurrentFilter() const
{
    return CreateFilter(-1);
}

amMethodView* TheMethodView()
{
    return g_methodView;
}
