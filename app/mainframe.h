// The program's one main window: the menu bar, the tool bar, a status bar
// with a progress gauge, the side panel with the image's views, file drop
// targets, the 300 ms timer that drives the image navigator, the command
// dispatcher of every menu and tool command, the frame's own view that
// enables Save As and Preview, and the close handler that stores the
// window's state and takes the views and documents down.
#pragma once

#include <memory>

#include <wx/dnd.h>
#include <wx/docview.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include "app/menustate.h"
#include "libs/wxkt/src/imageapp/gui/knimageframe.h"

class MainFrame;
class MainPanel;
class amDestSizeView;
class amImageNavigator;
class amMethodView;
class amOriginalView;
class knToolBar;
class wxGauge;
class wxCollapsiblePaneEvent;
class wxMenu;

// The tool bar's bitmap size.
constexpr int kToolBitmapSize = 32;
// The status bar's fields and the gauge's range.
constexpr int kStatusFieldCount = 2;
constexpr int kStatusGaugeRange = 1000;
// Letters the side panel's automatic mnemonics leave free.
constexpr const char* kSidePanelReservedLetters = "OSZ";

class StatusBar : public wxStatusBar {
public:
    explicit StatusBar(MainFrame* frame);

    wxGauge* GetGauge() const { return m_gauge; }
    // The first field as wide as the navigator's panel, the gauge inside
    // the second one.
    void PlaceGauge();

private:
    void OnSize(wxSizeEvent& event);

    MainFrame* m_frame;
    wxGauge* m_gauge = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// Files and folders dropped on the window are opened (the first file
// found).
class FrameDropTarget : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& fileNames) override;
};

// The frame's view of the document selection: gives the current
// document's command processor the Edit menu and enables Save As and
// Preview.
class amFrameView : public wxView {
public:
    explicit amFrameView(MainFrame* frame) : m_frame(frame) {}
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;

private:
    MainFrame* m_frame;
};

class MainFrame : public knImageFrame {
public:
    MainFrame(wxWindow* parent, const wxPoint& position, const wxSize& size);
    ~MainFrame() override;

    // The side panel hands over the four views it made.
    void SetViews(amOriginalView* originalView, amImageNavigator* navigator, amDestSizeView* sizeView,
                  amMethodView* methodView);
    // Gives the selection (or null) to the views: navigator, frame view,
    // original-size view, new-size view, method view.
    void SetDocument(wxDocument* document);
    // The title; the represented file is the single document's file.
    void SetTitleText(const wxString& title);
    void SetAutoPreview(bool on);
    // Whether the View menu's "Auto Preview" item is checked (true when the
    // item is missing).
    bool IsAutoPreviewChecked() const;
    // Creates the tool bar when the frame has none, then shows or hides it.
    void ShowFrameToolBar(bool show);
    bool IsToolBarShown() const;

    // The preview job's progress on the status bar.
    void ShowGauge();
    void SetGaugeFraction(double fraction);
    void HideGauge();

    // What the commands' enabling depends on, and the enabling itself.
    FrameState GetFrameState() const;
    FrameCommandState GetCommandState() const { return ComputeFrameCommands(GetFrameState()); }
    // Enables Save As and Preview in the menu and the tool bar.
    void EnableSaveAndPreview();

    amImageNavigator* GetNavigator() const { return m_navigator; }
    amOriginalView* GetOriginalView() const { return m_originalView; }
    amDestSizeView* GetSizeView() const { return m_sizeView; }
    amMethodView* GetMethodView() const { return m_methodView; }
    amFrameView* GetFrameView() const { return m_frameView; }
    MainPanel* GetSidePanel() const { return m_sidePanel; }
    StatusBar* GetFrameStatusBar() const { return m_statusBar; }
    knToolBar* GetFrameToolBar() const { return m_toolBar; }
    wxMenu* GetFileMenu() const { return m_fileMenu; }
    wxMenu* GetEditMenu() const { return m_editMenu; }
    wxMenu* GetOptionsMenu() const { return m_optionsMenu; }
    wxMenu* GetViewMenu() const { return m_viewMenu; }
    wxMenu* GetHelpMenu() const { return m_helpMenu; }
    wxTimer* GetTimer() const { return m_timer.get(); }

    // Set by the close handler, so that a second close does nothing.
    static bool WasClosed();

private:
    void CreateMenus();
    void CreateFrameToolBar(int bitmapSize);
    void RestoreUnits();
    void AddDropTargets();
    void SaveStateOnClose();

    void OnClose(wxCloseEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnPaneChanged(wxCollapsiblePaneEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);

    amImageNavigator* m_navigator = nullptr;
    amOriginalView* m_originalView = nullptr;
    amDestSizeView* m_sizeView = nullptr;
    amMethodView* m_methodView = nullptr;
    amFrameView* m_frameView = nullptr;
    knToolBar* m_toolBar = nullptr;
    MainPanel* m_sidePanel = nullptr;
    StatusBar* m_statusBar = nullptr;
    wxMenu* m_fileMenu = nullptr;
    wxMenu* m_editMenu = nullptr;
    wxMenu* m_optionsMenu = nullptr;
    wxMenu* m_viewMenu = nullptr;
    wxMenu* m_helpMenu = nullptr;
    std::unique_ptr<wxTimer> m_timer;

    wxDECLARE_EVENT_TABLE();
};
