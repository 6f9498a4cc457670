// The side panel's size section: the new-size panel with its view (output
// width, height, resolution and their units) and the original-size view.
#pragma once

#include <wx/docview.h>
#include <wx/panel.h>

#include "foundation/units.h"
#include "libs/guicontrols/originalview.h"

class amDestSizeView;

class amDestSizePanel : public wxPanel {
public:
    amDestSizePanel(wxWindow* parent, amDestSizeView* view);

    void SetSizeUnit(UnitCode unit);
    void SetDensityUnit(UnitCode unit);

private:
    amDestSizeView* m_view;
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
