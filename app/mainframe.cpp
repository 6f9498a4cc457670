/*
 * Runs the main window: it builds the menus, toolbar, status bar and side panel, routes commands
 * to the navigator or the application, and tears everything down on close. The views are handed in
 * through SetViews and attached to a shared document by SetDocument; updates of that document
 * reach the frame through amFrameView, which refreshes the Undo, Save and Preview state. Menu,
 * toolbar and navigator are kept in step for auto preview by SetAutoPreview. Closing has a fixed
 * order: settings are saved, views detached and deleted, and then the documents released.
 */
#include "app/mainframe.h"

#include <wx/accel.h>
#include <wx/collpane.h>
#include <wx/gauge.h>
#include <wx/menu.h>

#include "app/app.h"
#include "app/appsettings.h"
#include "app/batch.h"
#include "app/commandids.h"
#include "app/methodpanel.h"
#include "app/newsizepanel.h"
#include "app/opendocument.h"
#include "app/previewglue.h"
#include "app/saveas.h"
#include "common/docselection.h"
#include "common/filterdoc.h"
#include "common/imagecommands.h"
#include "common/updateviewhint.h"
#include "embedded/guicontrolsimages.h"
#include "foundation/gui/languagemenu.h"
#include "foundation/settings.h"
#include "foundation/translate.h"
#include "libs/guicontrols/navigatorwindows.h"
#include "libs/guicontrols/toolbar.h"
#include "libs/guicontrols/toolbitmap.h"
#include "libs/wxkt/src/about/gui/aboutdialog.h"
#include "libs/wxkt/src/app/gui/assignmnemonics.h"
#include "libs/wxkt/src/app/gui/help.h"
#include "libs/wxkt/src/app/mnemonics.h"
#include "libs/wxkt/src/imageapp/toolbarmode.h"
#include "libs/wxkt/src/product/gui/productlinks.h"

namespace {

// Kept outside the frame so that WasClosed can answer from it independently of the frame's
// members. The constructor clears it, and OnClose sets it and uses it to run its work once.
bool g_frameClosed = false;

// The gauge sits 2 pixels below the field's top and keeps 20 pixels free
// on the right.
constexpr int kGaugeTopInset = 2;
constexpr int kGaugeRightInset = 20;
// Twice the top inset, so 2 pixels stay free below as well: in a field 22 pixels high the gauge is
// 18 high.
constexpr int kGaugeHeightInset = 4;

// The views of this frame show a selection of documents, not a single image document. The result
// is null for a null view, for a view without a document and for a document of another type.
amFilterDocSelection* SelectionOf(const wxView* view)
{
    return view ? wxDynamicCast(view->GetDocument(), amFilterDocSelection) : nullptr;
}

FilterDoc* CurrentDocument()
{
    LattixApp* app = GetLattixApp();
    return app ? app->GetCurrentDocument() : nullptr;
}

} // namespace

// ---- StatusBar ----

wxBEGIN_EVENT_TABLE(StatusBar, wxStatusBar)
    EVT_SIZE(StatusBar::OnSize)
wxEND_EVENT_TABLE()

StatusBar::StatusBar(MainFrame* frame)
    : wxStatusBar(frame, wxID_ANY, wxSTB_DEFAULT_STYLE, "statusBar"), m_frame(frame)
{
    SetFieldsCount(kStatusFieldCount);
    m_gauge = new wxGauge(this, wxID_ANY, kStatusGaugeRange, wxDefaultPosition, wxDefaultSize,
                          wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "gauge");
}

// Lines the gauge up with the second status field. It runs on each size event, because the gauge
// is a plain child window that does not follow the field by itself.
void StatusBar::PlaceGauge()
{
    if (!m_gauge)
        return;
    amImageNavigator* navigator = m_frame ? m_frame->GetNavigator() : nullptr;
    wxWindow* panel = navigator ? navigator->GetPanel() : nullptr;
    if (panel) {
        // The first field gets the width of the navigator's panel, and -1 lets the second take
        // what is left. Without a navigator the present widths stay.
        const int first = panel->GetSize().GetWidth();
        const int widths[kStatusFieldCount] = {first, -1};
        SetStatusWidths(kStatusFieldCount, widths);
    }
    wxRect field;
    if (!GetFieldRect(1, field))
        return;
    // A narrow field must not give a negative size, which wxWidgets could take as a request for
    // the default: a width of 15 would give -5 and becomes 1.
    m_gauge->SetSize(field.x, field.y + kGaugeTopInset, std::max(1, field.width - kGaugeRightInset),
                     std::max(1, field.height - kGaugeHeightInset));
}

void StatusBar::OnSize(wxSizeEvent& event)
{
    PlaceGauge();
    // Skipping lets the status bar do its own resize handling too.
    event.Skip();
}

// ---- FrameDropTarget ----

bool FrameDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& fileNames)
{
    if (LattixApp* app = GetLattixApp())
        ScanFolderForImages(*app, fileNames);
    return true;
}

// ---- amFrameView ----

void amFrameView::OnUpdate(wxView*, wxObject* hint)
{
    amFilterDocSelection* selection = SelectionOf(this);
    if (!selection || !m_frame)
        return;
    // Undo and Redo texts belong to one document, so the Edit menu is handed to its command
    // processor when exactly one is selected. This happens before the hint is looked at, so the
    // texts are refreshed for other kinds of change too.
    if (selection->GetSelectionCount() == 1) {
        if (FilterDoc* document = selection->GetSingleSelected()) {
            knCommandProcessor* processor = document->GetImageCommandProcessor();
            processor->SetEditMenu(m_frame->GetEditMenu());
            processor->SetRedoAccelerator(kRedoAccelerator);
            processor->SetMenuStrings();
        }
    }
    amUpdateViewHint* code = wxDynamicCast(hint, amUpdateViewHint);
    // A hint that carries codes but not the image change ends here. A null hint, or one of another
    // type, counts as a full update and goes on.
    if (code && !code->HasCode(kHintImageChanged))
        return;
    m_frame->EnableSaveAndPreview();
}

// ---- MainFrame ----

wxBEGIN_EVENT_TABLE(MainFrame, knImageFrame)
    EVT_CLOSE(MainFrame::OnClose)
    EVT_MENU(kCmdOpen, MainFrame::OnOpen)
    EVT_MENU(kCmdSaveAs, MainFrame::OnSaveAs)
    EVT_MENU(kCmdQuit, MainFrame::OnQuit)
    EVT_MENU(kCmdAbout, MainFrame::OnAbout)
    EVT_MENU_OPEN(MainFrame::OnMenuOpen)
    EVT_COLLAPSIBLEPANE_CHANGED(wxID_ANY, MainFrame::OnPaneChanged)
    EVT_MENU(wxID_ANY, MainFrame::OnCommand)
    EVT_TIMER(kFrameTimerId, MainFrame::OnTimer)
    EVT_UPDATE_UI(kCmdSaveAs, MainFrame::OnUpdateCommand)
    EVT_UPDATE_UI(kCmdUndo, MainFrame::OnUpdateCommand)
    EVT_UPDATE_UI(kCmdRedo, MainFrame::OnUpdateCommand)
    EVT_UPDATE_UI_RANGE(kCmdSelect, kCmdResetImage, MainFrame::OnUpdateCommand)
    EVT_UPDATE_UI(kCmdPreview, MainFrame::OnUpdateCommand)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : knImageFrame(parent, wxID_ANY, wxString(), position, size,
                   wxDEFAULT_FRAME_STYLE | (parent ? wxFRAME_FLOAT_ON_PARENT : 0))
{
    g_frameClosed = false;
    // The menus come first: SetAutoPreview uses the View menu without a check, and the toolbar is
    // made inside CreateMenus.
    CreateMenus();
    m_sidePanel = new MainPanel(this, this);
    SetAutoPreview(ReadAppBool(kSettingAutoPreview, true));
    RestoreUnits();

    m_statusBar = new StatusBar(this);
    SetStatusBar(m_statusBar);
    SetStatusText(wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(), 0);

    // The letters already reserved are passed along so that the side panel's mnemonics do not
    // collide with them.
    wxString reserved = GetReservedMnemonics() + kSidePanelReservedLetters;
    AssignMnemonics(m_sidePanel, reserved);
    // A new gauge is visible, so it is hidden until ShowGauge is called.
    HideGauge();
    AddDropTargets();

    // The ticks arrive in OnTimer, which passes them to the navigator. SaveStateOnClose destroys
    // the timer.
    m_timer = std::make_unique<wxTimer>(this, kFrameTimerId);
    m_timer->Start(kFrameTimerMs);
    m_frameView = new amFrameView(this);

    // F1 answers as the help item's "Ctrl+?" does: that key needs Shift on
    // most layouts.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, kCmdHelp);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));

    RestoreWindowSettings(wxString());
}

MainFrame::~MainFrame()
{
    LattixApp* app = GetLattixApp();
    // The application forgets its frame only if it is this one, so the end of another frame leaves
    // its pointer alone.
    if (app && app->GetFrame() == this)
        app->ForgetFrame();
}

// Builds the menu bar and, at the end, the toolbar. The order matters there: CreateFrameToolBar
// asks the View menu for the auto preview state, so that menu must exist by then.
void MainFrame::CreateMenus()
{
    m_fileMenu = new wxMenu;
    m_fileMenu->Append(kCmdOpen, TranslateText("Open...") + "\tCtrl+O");
    m_fileMenu->Append(kCmdSaveAs, TranslateText("Save As...") + "\tCtrl+S");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(kCmdOpenExampleImage, TranslateText("Open Example Image"));
    m_fileMenu->AppendSeparator();
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(kCmdQuit, TranslateText("Quit") + "\tCtrl+Q");
    CreateRecentImagesMenu(this, m_fileMenu);

    m_editMenu = new wxMenu;
    m_editMenu->Append(kCmdUndo, TranslateText("Undo") + "\tCtrl+Z", TranslateText("Undoes the last action"));
    // The same accelerator constant goes to the command processors, which rewrite this label, so
    // the shortcut stays the same in both.
    m_editMenu->Append(kCmdRedo, TranslateText("Redo") + kRedoAccelerator, TranslateText("Redoes the last action"));
    m_editMenu->AppendSeparator();
    m_editMenu->Append(kCmdSelect, TranslateText("Select") + "\tM", TranslateText("Creates a selection"));
    m_editMenu->Append(kCmdCrop, TranslateText("Crop"), TranslateText("Crops the image to the current selection"));
    m_editMenu->Append(kCmdDeselect, TranslateText("Deselect") + "\tCtrl+D",
                       TranslateText("Deselects the current selection"));
    m_editMenu->AppendSeparator();
    m_editMenu->Append(kCmdFlipHorizontal, TranslateText("Flip Horizontal"),
                       TranslateText("Flips the image horizontally"));
    m_editMenu->Append(kCmdFlipVertical, TranslateText("Flip Vertical"), TranslateText("Flips the image vertically"));
    m_editMenu->Append(kCmdRotateLeft, TranslateText("Rotate Left"),
                       TranslateText("Rotates the image 90 degrees counterclockwise"));
    m_editMenu->Append(kCmdRotateRight, TranslateText("Rotate Right"),
                       TranslateText("Rotates the image 90 degrees clockwise"));
    m_editMenu->AppendSeparator();
    m_editMenu->Append(kCmdResetImage, TranslateText("Reset Image"),
                       TranslateText("Resets the image to its original state"));
    // The application's own command processor gets the Edit menu at the start;
    // amFrameView::OnUpdate later gives it to that of the selected document. Menu and accelerator
    // are set before Initialize so that it can use them.
    if (LattixApp* app = GetLattixApp()) {
        knCommandProcessor* processor = app->GetCommandProcessor();
        processor->SetEditMenu(m_editMenu);
        processor->SetRedoAccelerator(kRedoAccelerator);
        processor->Initialize();
    }

    m_optionsMenu = new wxMenu;
    InsertLanguageMenu(m_optionsMenu);

    m_viewMenu = new wxMenu;
    m_viewMenu->Append(kCmdPreview, TranslateText("Preview"), GetPreviewHelpText());
    m_viewMenu->AppendCheckItem(kCmdAutoPreview, TranslateText("Auto Preview"));
    m_viewMenu->AppendSeparator();
    // OnMenuOpen finds this item by its place at the end of the menu, so nothing may be appended
    // after it. The returned style decides below whether the toolbar starts visible.
    const long toolbarStyle = AppendToolbarMenuItem(m_viewMenu);

    m_helpMenu = new wxMenu;
    m_helpMenu->Append(kCmdHelp, GetHelpMenuLabel());
    m_helpMenu->AppendSeparator();
    m_helpMenu->Append(kCmdCheckForUpdates, TranslateText("Check for Updates"));
    m_helpMenu->Append(kCmdSupport, TranslateText("Support..."));
    AddVisitWebsiteMenuItem(m_helpMenu, kCmdVisitWebsite, false);
    const wxString displayName = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
    m_helpMenu->Append(kCmdAbout, FormatTranslated(TranslateText("About %s"), displayName));

    // The application can change the File menu here, before the menu bar takes it over.
    if (knImageApp* app = GetRunningImageApp())
        app->AdjustMenusAndToolBar(m_fileMenu);

    auto* bar = new wxMenuBar;
    bar->Append(m_fileMenu, TranslateText("File"));
    if (m_editMenu)
        bar->Append(m_editMenu, TranslateText("Edit"));
    bar->Append(m_optionsMenu, TranslateText("Options"));
    bar->Append(m_viewMenu, TranslateText("View"));
    bar->Append(m_helpMenu, TranslateText("Help"));
    SetMenuBar(bar);

    ShowFrameToolBar(toolbarStyle != 0);
}

void MainFrame::CreateFrameToolBar(int bitmapSize)
{
    m_toolBar = new knToolBar(this, bitmapSize);
    m_toolBar->SetToolBitmapSize(wxSize(bitmapSize, bitmapSize));
    m_toolBar->AddTool(kCmdOpen, TranslateText("Open"), LoadToolBitmap(kEmbedded_toolbar_open, m_toolBar),
                       TranslateText("Opens an image for resizing"));
    m_toolBar->AddTool(kCmdSaveAs, TranslateText("Save"), LoadToolBitmap(kEmbedded_toolbar_save, m_toolBar),
                       TranslateText("Resizes and saves the image"));
    m_toolBar->AddSeparator();
    // The help text follows the menu's check mark, which is not restored yet on the first call;
    // SetAutoPreview corrects it afterwards in the constructor.
    m_toolBar->AddTool(kCmdPreview, TranslateText("Preview"), LoadToolBitmap(kEmbedded_toolbar_preview, m_toolBar),
                       GetPreviewToolHelp(IsAutoPreviewChecked()));
    m_toolBar->AddSeparator();
    m_toolBar->AddTool(kCmdHelp, TranslateText("Help"), LoadToolBitmap(kEmbedded_toolbar_help, m_toolBar),
                       TranslateText("Displays the help file"));
    m_toolBar->AddSeparator();
    m_toolBar->AddTool(kCmdAbout, TranslateText("About"), LoadToolBitmap(kEmbedded_toolbar_about, m_toolBar),
                       TranslateText("Displays the program information and copyright"));
    // The application's changes to the tools come before Realize, which lays out the tools added
    // up to then.
    if (knImageApp* app = GetRunningImageApp())
        app->AdjustMenusAndToolBar(m_toolBar);
    SetToolBar(m_toolBar);
    m_toolBar->Realize();
}

// Reads back the unit names that SaveStateOnClose wrote. A setting that is missing, empty or
// cannot be parsed leaves the current unit alone. A valid one goes both to the application, from
// which it is saved again, and to the size panel if there is one.
void MainFrame::RestoreUnits()
{
    knImageApp* app = GetRunningImageApp();
    wxString text;
    if (ReadAppString(kSettingSizeUnit, text) && !text.empty()) {
        const UnitGroup group = GetSizeUnitGroup();
        // The default is just a starting value for the parser's output; it is not applied when
        // parsing fails.
        UnitCode unit = GetDefaultUnitOfGroup(group);
        if (ParseStoredUnitName(text, group, unit)) {
            if (app)
                app->SetSizeUnit(unit);
            if (m_sizeView)
                m_sizeView->GetPanel()->SetSizeUnit(unit);
        }
    }
    if (ReadAppString(kSettingDensityUnit, text) && !text.empty()) {
        UnitCode unit = GetDefaultDensityUnit();
        if (ParseStoredUnitName(text, kGroupDensity, unit)) {
            if (app)
                app->SetDensityUnit(unit);
            if (m_sizeView)
                m_sizeView->GetPanel()->SetDensityUnit(unit);
        }
    }
}

// wxWidgets makes a window the owner of its drop target and deletes it, so each window gets an
// object of its own; sharing one would delete it more than once.
void MainFrame::AddDropTargets()
{
    SetDropTarget(new FrameDropTarget);
    m_sidePanel->SetDropTarget(new FrameDropTarget);
    if (!m_navigator)
        return;
    if (wxWindow* preview = m_navigator->GetActivePreviewWindow())
        preview->SetDropTarget(new FrameDropTarget);
    if (wxWindow* navigation = m_navigator->GetNavigationWindow())
        navigation->SetDropTarget(new FrameDropTarget);
}

// Stores the pointers without creating or attaching anything. The frame owns the views from here
// on, since OnClose deletes them.
void MainFrame::SetViews(amOriginalView* originalView, amImageNavigator* navigator, amDestSizeView* sizeView,
                         amMethodView* methodView)
{
    m_originalView = originalView;
    m_navigator = navigator;
    m_sizeView = sizeView;
    m_methodView = methodView;
}

// Attaches the frame's views to the document; null detaches them, which OnClose does before
// deleting them. Views that do not exist and views already on this document are passed over, so a
// view is not listed twice.
void MainFrame::SetDocument(wxDocument* document)
{
    wxView* views[] = {m_navigator, m_frameView, m_originalView, m_sizeView, m_methodView};
    for (wxView* view : views) {
        if (!view || view->GetDocument() == document)
            continue;
        // The toolkit's set operation adds the view to the new document but
        // leaves it listed in the old one.
        if (wxDocument* old = view->GetDocument())
            old->RemoveView(view);
        view->SetDocument(document);
    }
}

// The represented file is set when exactly one document is open. With none or several there is no
// single file to name, so an empty name is passed.
void MainFrame::SetTitleText(const wxString& title)
{
    SetTitle(title);
    LattixApp* app = GetLattixApp();
    FilterDoc* document = app && app->GetDocumentCount() == 1 ? app->GetCurrentDocument() : nullptr;
    SetRepresentedFile(document ? document->GetFilename() : wxString());
}

// Applies the setting in each place that shows it. The manual Preview command is the reverse of
// auto preview, so it is disabled while that is on. The View menu must already exist; navigator
// and toolbar may be missing.
void MainFrame::SetAutoPreview(bool on)
{
    if (m_navigator)
        m_navigator->SetAutoPreview(on);
    m_viewMenu->Enable(kCmdPreview, !on);
    m_viewMenu->Check(kCmdAutoPreview, on);
    if (m_toolBar) {
        m_toolBar->EnableTool(kCmdPreview, !on);
        m_toolBar->SetToolShortHelp(kCmdPreview, GetPreviewToolHelp(on));
    }
}

bool MainFrame::IsAutoPreviewChecked() const
{
    // Without the menu item the answer is true, the same default as the constructor uses for the
    // stored setting.
    if (!m_viewMenu || !m_viewMenu->FindItem(kCmdAutoPreview))
        return true;
    return m_viewMenu->IsChecked(kCmdAutoPreview);
}

void MainFrame::ShowFrameToolBar(bool show)
{
    // The toolbar is created on the first call even when it is to be hidden, so m_toolBar is set
    // once CreateMenus is done.
    if (!m_toolBar)
        CreateFrameToolBar(kToolBitmapSize);
    m_toolBar->Show(show);
    // The size event makes the frame lay out its contents again for the space the toolbar took or
    // gave up.
    SendSizeEvent();
}

bool MainFrame::IsToolBarShown() const
{
    return m_toolBar && m_toolBar->IsShown();
}

void MainFrame::ShowGauge()
{
    if (wxGauge* gauge = m_statusBar ? m_statusBar->GetGauge() : nullptr) {
        // Reset before it is shown, so the progress of an earlier task does not flash up.
        gauge->SetValue(0);
        gauge->Show();
    }
}

void MainFrame::SetGaugeFraction(double fraction)
{
    // The product is cut to a whole number: with a range of 100, a fraction of 0.756 gives 75. The
    // fraction is not limited here, so callers have to keep it from 0 to 1.
    if (wxGauge* gauge = m_statusBar ? m_statusBar->GetGauge() : nullptr)
        gauge->SetValue(static_cast<int>(gauge->GetRange() * fraction));
}

void MainFrame::HideGauge()
{
    if (wxGauge* gauge = m_statusBar ? m_statusBar->GetGauge() : nullptr) {
        gauge->Hide();
        gauge->SetValue(0);
    }
}

// Collects what the enabling of commands depends on. The document count comes from the shared
// selection of documents, while hasSelection means the area marked in the navigator. Undo and redo
// are looked up for a single selected document; otherwise they keep the defaults of FrameState.
FrameState MainFrame::GetFrameState() const
{
    FrameState state;
    amFilterDocSelection* selection = SelectionOf(m_frameView);
    state.documentCount = selection ? selection->GetSelectionCount() : 0;
    state.hasSelection = m_navigator && m_navigator->HasSelection();
    state.autoPreview = IsAutoPreviewChecked();
    if (FilterDoc* document = selection ? selection->GetSingleSelected() : nullptr) {
        if (wxCommandProcessor* processor = document->GetCommandProcessor()) {
            state.canUndo = processor->CanUndo();
            state.canRedo = processor->CanRedo();
        }
    }
    return state;
}

// Pushes the Save and Preview state to menu and toolbar at once, without waiting for update
// events. The application hears of the save state when there is a toolbar.
void MainFrame::EnableSaveAndPreview()
{
    const FrameCommandState commands = GetCommandState();
    wxMenuBar* bar = GetMenuBar();
    if (bar) {
        bar->Enable(kCmdSaveAs, commands.saveAs);
        bar->Enable(kCmdPreview, commands.preview);
    }
    if (m_toolBar) {
        m_toolBar->EnableTool(kCmdSaveAs, commands.saveAs);
        m_toolBar->EnableTool(kCmdPreview, commands.preview);
        if (knImageApp* app = GetRunningImageApp())
            app->OnSaveEnabled(commands.saveAs);
    }
}

bool MainFrame::WasClosed()
{
    return g_frameClosed;
}

void MainFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    // The state is gathered anew for each event, so the answer needs no notification to stay
    // current.
    event.Enable(IsCommandEnabled(GetCommandState(), event.GetId()));
}

void MainFrame::OnOpen(wxCommandEvent&)
{
    wxString fileName;
    LattixApp* app = GetLattixApp();
    // The application is checked first, so no file dialog opens that could not lead to anything. A
    // cancelled dialog opens nothing.
    if (app && AskOpenFileNames(fileName))
        app->OpenImageDocument(wxFileName(fileName).GetFullPath(), false);
}

void MainFrame::OnSaveAs(wxCommandEvent&)
{
    if (LattixApp* app = GetLattixApp())
        SaveImageAskName(*app);
}

void MainFrame::OnQuit(wxCommandEvent&)
{
    // Sends a close event, so quitting passes through OnClose like the window's close button;
    // false leaves handlers free to veto.
    Close(false);
}

void MainFrame::OnAbout(wxCommandEvent&)
{
    wxArrayString photoCredits;
    photoCredits.Add("Example photograph: a coffee cup by Rachel Michetti, courtesy of Pikolo Espresso Bar (CC0)");
    wxArrayString contributors;
    contributors.Add("Rachel Michetti");
    contributors.Add("the scikit-image contributors");
    contributors.Add("the wxWidgets contributors");
    knApp* app = knApp::GetRunning();
    // Without a running application object the product name is empty, and the dialog is still
    // shown.
    ShowAbout(this, app ? app->GetFullProductName() : wxString(), contributors, photoCredits);
}

void MainFrame::OnMenuOpen(wxMenuEvent& event)
{
    event.Skip();
    wxMenu* menu = event.GetMenu();
    // Sets the toolbar item's check mark from the toolbar itself each time the View menu opens, so
    // it is right even if the toolbar was shown or hidden by other means. The item is the last of
    // the menu, and an empty menu is ruled out before the position is computed.
    if (menu == m_viewMenu && m_toolBar && menu->GetMenuItemCount() > 0) {
        wxMenuItem* last = menu->FindItemByPosition(menu->GetMenuItemCount() - 1);
        if (last && last->IsCheckable())
            last->Check(IsToolBarShown());
    }
}

void MainFrame::OnPaneChanged(wxCollapsiblePaneEvent&)
{
    // The pane has changed its height, so the controls around it need new positions.
    if (m_sidePanel)
        m_sidePanel->Layout();
}

// Handles the menu ids that have no handler of their own in the event table, where the wxID_ANY
// entry stands after those. Toolbar clicks arrive here too, as wxWidgets sends them as the same
// event type. Commands for the navigator do nothing while there is none.
void MainFrame::OnCommand(wxCommandEvent& event)
{
    LattixApp* app = GetLattixApp();
    switch (event.GetId()) {
    case kCmdUndo:
    case kCmdRedo:
        if (FilterDoc* document = CurrentDocument()) {
            if (wxCommandProcessor* processor = document->GetCommandProcessor()) {
                if (event.GetId() == kCmdUndo)
                    processor->Undo();
                else
                    processor->Redo();
            }
        }
        return;
    case kCmdHelp:
        ShowHelp();
        return;
    case kCmdOpenExampleImage:
        OpenExampleImageCommand();
        return;
    case kCmdSelect:
        if (m_navigator)
            m_navigator->StartSelection(false);
        return;
    case kCmdCrop:
        if (m_navigator)
            m_navigator->CropToSelection(true);
        return;
    case kCmdDeselect:
        if (m_navigator)
            m_navigator->ClearSelection();
        return;
    case kCmdFlipHorizontal:
        if (m_navigator)
            m_navigator->FlipHorizontal();
        return;
    case kCmdFlipVertical:
        if (m_navigator)
            m_navigator->FlipVertical();
        return;
    case kCmdRotateLeft:
        if (m_navigator)
            m_navigator->RotateLeft();
        return;
    case kCmdRotateRight:
        if (m_navigator)
            m_navigator->RotateRight();
        return;
    case kCmdResetImage:
        if (m_navigator)
            m_navigator->ResetImage();
        return;
    case kCmdPreview:
        if (m_navigator)
            m_navigator->RefreshPreview();
        return;
    case kCmdAutoPreview:
        // The menu item has already toggled itself; this call brings navigator and toolbar in line
        // with it.
        SetAutoPreview(event.IsChecked());
        return;
    case kCmdCheckForUpdates:
        if (app)
            app->CheckForUpdates();
        return;
    case kCmdSupport:
        OpenSupportPage(kProgramProductId);
        return;
    case kCmdVisitWebsite:
        OpenHomePage();
        return;
    default:
        // Skipping passes other ids on, so that further handlers can still act on them.
        event.Skip();
        return;
    }
}

void MainFrame::OnTimer(wxTimerEvent& event)
{
    if (event.GetId() != kFrameTimerId) {
        event.Skip();
        return;
    }
    // The navigator is null once the frame has been closed.
    if (m_navigator)
        m_navigator->OnTick();
}

// First step of closing, called while the views, the toolbar and the menus still exist, because
// the toolbar's visibility and the auto preview check are read from them.
void MainFrame::SaveStateOnClose()
{
    Hide();
    // Stops the ticks before OnClose deletes the navigator that receives them.
    m_timer.reset();
    // Deleting the configuration object writes what is pending.
    delete GetAppConfig();
    knImageApp* imageApp = GetRunningImageApp();
    if (imageApp) {
        // The unit names are stored under the keys from which RestoreUnits parses them at the next
        // start.
        WriteAppString(kSettingSizeUnit, GetUnitName(imageApp->GetSizeUnit(), true));
        WriteAppString(kSettingDensityUnit, GetUnitName(imageApp->GetDensityUnit(), true));
    }
    if (m_toolBar)
        knImageFrame::ShowToolBar(IsToolBarShown() ? kToolbarMode2 : kToolbarHidden);
    WriteAppBool(kSettingAutoPreview, IsAutoPreviewChecked());
    // Preview rendering is stopped here, ahead of the deletion of the views and documents in
    // OnClose.
    if (imageApp)
        imageApp->StopPreviewRendering();
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // A second close event ends here without being skipped, so nothing is saved or deleted twice.
    if (g_frameClosed)
        return;
    SaveStateOnClose();
    SaveWindowSettings(wxString());
    g_frameClosed = true;
    // Detaches the views first, so that no document still lists a view that is deleted below.
    SetDocument(nullptr);

    delete m_navigator;
    // The frame object lives on for a while after this handler, and its methods test these
    // pointers, so each one is cleared after its view is deleted.
    m_navigator = nullptr;
    delete m_frameView;
    m_frameView = nullptr;
    delete m_originalView;
    m_originalView = nullptr;
    delete m_sizeView;
    m_sizeView = nullptr;
    delete m_methodView;
    m_methodView = nullptr;

    // The documents are released after the views are gone, so no view is left to be told about it.
    if (LattixApp* app = GetLattixApp())
        app->ReleaseDocuments();
    // Skipping lets the default close handling destroy the window.
    event.Skip();
}
