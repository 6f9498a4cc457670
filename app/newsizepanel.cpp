#include "app/newsizepanel.h"

amDestSizePanel::amDestSizePanel(wxWindow* parent, amDestSizeView* view)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_view(view)
{
}

void amDestSizePanel::SetSizeUnit(UnitCode) {}

void amDestSizePanel::SetDensityUnit(UnitCode) {}

amDestSizeView::amDestSizeView(wxWindow* parent) : m_panel(new amDestSizePanel(parent, this)) {}

void amDestSizeView::OnUpdate(wxView*, wxObject*) {}

amOriginalView::amOriginalView(wxWindow* parent) : knOriginalView(parent, false) {}

void amOriginalView::OnUpdate(wxView*, wxObject*) {}
