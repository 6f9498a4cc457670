// The main window's side panel (MainPanel): the left column with the
// original image, the new size and the resize-method section, beside the
// image navigator. The resize-method section (FullPanel) belongs to the
// method view, which keeps it in step with the methods of the selected
// documents and is reachable process-wide through TheMethodView.
#pragma once

#include <memory>

#include <wx/docview.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

class Filter;
class MainFrame;
class amMethodView;

// The navigation (thumbnail) window's size in the "Original Image" pane.
constexpr int kNavigationWindowWidth = 149;
constexpr int kNavigationWindowHeight = 100;

class MainPanel : public wxPanel {
public:
    // Creates the original-size view, the navigator, the new-size view and
    // the method view, in that order, and stores them in the frame.
    MainPanel(wxWindow* parent, MainFrame* frame);

    wxScrolled<wxPanel>* GetLeftColumn() const { return m_leftColumn; }

private:
    wxScrolled<wxPanel>* m_leftColumn = nullptr;
};

class FullPanel : public wxPanel {
public:
    FullPanel(amMethodView* view, wxWindow* parent);

private:
    amMethodView* m_view;
};

class amMethodView : public wxView {
public:
    explicit amMethodView(wxWindow* parent);
    ~amMethodView() override;

    FullPanel* GetPanel() const { return m_panel; }
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;

    // A new method as the section shows it; the default method when no page
    // is current.
    std::unique_ptr<Filter> CreateCurrentFilter() const;

private:
    FullPanel* m_panel;
};

// The method view of the main window, or null.
amMethodView* TheMethodView();
