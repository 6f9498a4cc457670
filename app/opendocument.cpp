/*
 * Opens an image as the batch's current document, whether it comes from a path, a folder scan or
 * the bundled example. The new document is loaded, sized and given a method before it replaces the
 * current one, so a failed open leaves the old document in place. Scans collect files behind a
 * progress dialog and hand the first existing one to the application; the example takes the same
 * route but is kept out of the recent list.
 */
#include "app/opendocument.h"

#include <memory>

#include <wx/log.h>

#include "app/app.h"
#include "app/batch.h"
#include "app/docmanager.h"
#include "app/mainframe.h"
#include "app/methodpanel.h"
#include "app/previewglue.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/openprogress.h"
#include "common/updateviewhint.h"
#include "foundation/translate.h"
#include "libs/wxkt/src/app/appshell.h"
#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/app/gui/messageboxes.h"
#include "libs/wxkt/src/imageapp/gui/knimageframe.h"

namespace {

// While an open changes the documents, the navigator renders nothing: the
// running pass is stopped and no tick starts another until the new
// document is in place.
class RenderingHeld {
public:
    explicit RenderingHeld(LattixApp& app) : m_app(app)
    {
        // The earlier setting is read before it is changed, so that the destructor can restore it
        // instead of simply switching rendering on. Without a navigator it counts as on.
        amImageNavigator* navigator = Navigator();
        m_autoRender = navigator ? navigator->GetAutoRender() : true;
        m_app.SetPreviewAutoRender(false);
        m_app.StopPreviewRendering();
    }
    ~RenderingHeld() { m_app.SetPreviewAutoRender(m_autoRender); }
    RenderingHeld(const RenderingHeld&) = delete;
    RenderingHeld& operator=(const RenderingHeld&) = delete;

private:
    amImageNavigator* Navigator() const { return m_app.GetFrame() ? m_app.GetFrame()->GetNavigator() : nullptr; }

    LattixApp& m_app;
    bool m_autoRender = true;
};

// The method a new document starts with: the method panel's current one,
// or the default method when there is no panel.
std::unique_ptr<Filter> CurrentMethod()
{
    if (amMethodView* view = TheMethodView())
        return view->CreateCurrentFilter();
    return CreateFilter(-1);
}

// Pixels and percentages need no density, so they are handled first. A length does: 3000 pixels at
// 300 per inch start as 10 inches.
double InitialWidthValue(FilterDoc& document, UnitCode unit)
{
    DocumentImage* image = document.GetSourceImage();
    const double width = image->GetCroppedSize().width;
    if (IsUnitInGroup(unit, kGroupPixel) || IsPercentUnit(unit))
        return amSizeSettings::ConvertPixelValue(true, unit, width, width);
    const BasicImageInfo info = image->GetCroppedBasicInfo(true);
    return amSizeSettings::PixelsToLength(unit, width, info.GetHorizontalDpi());
}

// Closes the scan's progress dialog on every way out.
class ScanProgress {
public:
    ScanProgress() { StartProgressDialog(TranslateText("Scanning selected folder for images..."), true); }
    ~ScanProgress() { EndProgressDialog(); }
    ScanProgress(const ScanProgress&) = delete;
    ScanProgress& operator=(const ScanProgress&) = delete;
};

// The progress dialog pulses while the walk runs.
constexpr float kPulse = -1.0f;

} // namespace

void OpenImageIntoDocument(LattixApp& app, const wxString& path, bool example)
{
    if (!app.GetFrame())
        return;
    // Declared before the document, so it is destroyed after it: on a failed open the half-made
    // document is gone before rendering resumes.
    RenderingHeld held(app);

    std::unique_ptr<FilterDoc> document(CreateImageDocument(app, app.GetBatchDoc()));
    bool opened = document && document->OpenFile(path, wxString());
    // Loading now makes a damaged file fail here, while the previous document is still current.
    if (opened)
        opened = document->GetSourceImage()->Load(PixelFormat(), true);
    if (!opened) {
        // The lower layers queued the reason ("Could not open file ...").
        wxLog::FlushActive();
        return;
    }

    if (!example)
        knImageFrame::AddToRecentImages(path);

    const UnitCode unit = app.GetSizeUnit();
    // The width comes first because MakeProportional then fits the height to it.
    document->SetWidthByUnit(unit, InitialWidthValue(*document, unit));
    document->MakeProportional();

    std::unique_ptr<Filter> method = CurrentMethod();
    document->SetFilter(method.get());
    method.reset();

    // The pass that may have started since is stopped before the previous
    // document goes.
    app.StopPreviewRendering();
    BatchDoc* batch = app.GetBatchDoc();
    if (!batch)
        return;
    // Ownership passes to the batch at this point. On the earlier returns the unique_ptr still
    // deletes the document.
    batch->SetCurrentDocument(document.release(), true);
    amUpdateViewHint hint(kHintEverything);
    batch->UpdateAllViews(nullptr, &hint);
    app.UpdateTitle();
}

DirTraverser::DirTraverser(std::vector<FoundFile>& entries, const wxString& root) : m_entries(&entries), m_root(root)
{
}

wxDirTraverseResult DirTraverser::OnFile(const wxString& fileName)
{
    m_entries->push_back({wxFileName(fileName), wxFileName::DirName(m_root)});
    if (!m_continue)
        return wxDIR_STOP;
    // A cancel is remembered in m_continue, which stops later callbacks and tells
    // ScanPathForImages how the walk ended.
    m_continue = UpdateProgressDialog(kPulse);
    return m_continue ? wxDIR_CONTINUE : wxDIR_STOP;
}

wxDirTraverseResult DirTraverser::OnDir(const wxString&)
{
    if (!m_continue)
        return wxDIR_STOP;
    m_continue = UpdateProgressDialog(kPulse);
    return m_continue ? wxDIR_CONTINUE : wxDIR_STOP;
}

int GetFolderScanFlags(bool recursive)
{
    // wxDIR_DIRS is what makes the walk descend into subfolders. Symbolic links are not followed,
    // so a link to a parent folder cannot make it endless.
    return wxDIR_FILES | (recursive ? wxDIR_DIRS : 0) | wxDIR_NO_FOLLOW;
}

// False covers a missing folder, one that cannot be opened and a cancelled walk. Entries found
// before a cancel stay in the list.
bool ScanPathForImages(const wxString& folder, bool recursive, std::vector<FoundFile>& entries)
{
    if (!wxDir::Exists(folder))
        return false;
    // Silences log messages until the function returns, so unreadable subfolders do not raise
    // message boxes.
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return false;
    DirTraverser traverser(entries, folder);
    dir.Traverse(traverser, wxString(), GetFolderScanFlags(recursive));
    return traverser.ShouldContinue();
}

void ScanFolderForImages(LattixApp& app, const wxArrayString& paths)
{
    if (paths.empty())
        return;
    // Kept outside the block so that the progress dialog has closed before the image is opened.
    wxString chosen;
    {
        ScanProgress progress;
        std::vector<FoundFile> entries;
        for (const wxString& path : paths) {
            if (wxFileName::FileExists(path)) {
                entries.push_back({wxFileName(path), wxFileName()});
                continue;
            }
            // One failed or cancelled folder ends the whole scan, and nothing is opened even if
            // earlier paths gave files.
            if (!ScanPathForImages(path, true, entries))
                return;
        }
        // Entries follow the order of the given paths, so the first path with an existing file
        // decides.
        for (const FoundFile& entry : entries) {
            if (entry.file.FileExists()) {
                chosen = entry.file.GetFullPath();
                break;
            }
        }
    }
    if (!chosen.empty())
        app.OpenImageDocument(chosen, false);
}

wxString GetExampleImagePath()
{
    const wxString resources = GetProductResourcesDir(kRunningProduct);
    if (resources.empty())
        return wxString();
    const wxFileName example(resources, kExampleImageName);
    // An empty result means the example is not installed; both callers test for it.
    return example.FileExists() ? example.GetFullPath() : wxString();
}

void OpenExampleImage()
{
    const wxString path = GetExampleImagePath();
    LattixApp* app = GetLattixApp();
    if (!path.empty() && app)
        app->OpenImageDocument(path, true);
}

void OpenExampleImageCommand()
{
    // The user asked for the example here, so its absence is reported; OpenExampleImage on its own
    // stays silent.
    if (GetExampleImagePath().empty()) {
        ShowWarning(TranslateText("Could not find example image."));
        return;
    }
    OpenExampleImage();
}
