/*
 * Ties the navigator's preview to the one selected document and renders it through a
 * PreviewResizer. OnDocumentUpdate is the hub: it reads the hint, replaces the source, the output
 * size or the active pane's method as needed, and asks for a new preview. When a pass starts,
 * OnRenderThreadCreated builds m_resizer around a copy of the document carrying the pane's method;
 * RenderRegion works from that job, and OnRenderThreadDeleted drops it. A running pass must
 * therefore be stopped before the source or m_resizer is replaced.
 */
#include "app/previewglue.h"

#include <algorithm>

#include "app/app.h"
#include "app/navsourceimage.h"
#include "common/docselection.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/updateviewhint.h"
#include "foundation/translate.h"
#include "libs/guicontrols/navigatorwindows.h"
#include "libs/guicontrols/selectionrectview.h"
#include "libs/wxkt/src/app/eventblocker.h"

namespace {

std::unique_ptr<Filter> CloneOf(const Filter* method)
{
    return method ? method->Clone() : nullptr;
}

bool IsPaneWithMethod(int64_t pane)
{
    return pane >= 0 && pane < kMaxPreviewPaneMethods;
}

} // namespace

amImageNavigator::amImageNavigator(wxWindow* parent, int navigationWidth, int navigationHeight,
                                   wxWindow* navigationParent)
    : wxImageNavigator(parent, navigationWidth, navigationHeight, navigationParent, kNavigatorNavigationWindow,
                       wxString())
{
    SetForceSourceRead(false);
    if (GetNavigationWindow())
        SetNavigationToolTip(TranslateText("Use the navigation box to preview different parts of the image"));
    if (GetZoomChoice())
        SetZoomToolTip(TranslateText("Sets preview zooming level"));
}

amImageNavigator::~amImageNavigator()
{
    // The pass reads this object's job and methods: it ends first.
    StopRendering();
    m_resizer.reset();
}

amFilterDocSelection* amImageNavigator::GetSelectionDocument() const
{
    return wxDynamicCast(GetDocument(), amFilterDocSelection);
}

FilterDoc* amImageNavigator::GetSingleDocument() const
{
    amFilterDocSelection* selection = GetSelectionDocument();
    // Null for no selection and for several documents alike, so the commands below do nothing
    // unless exactly one is selected.
    return selection && selection->GetSelectionCount() == 1 ? selection->GetSingleSelected() : nullptr;
}

const Filter* amImageNavigator::GetPaneMethod(int64_t pane) const
{
    return IsPaneWithMethod(pane) ? m_paneMethods[static_cast<size_t>(pane)].get() : nullptr;
}

void amImageNavigator::SetPaneMethod(int64_t pane, std::unique_ptr<Filter> method)
{
    if (IsPaneWithMethod(pane))
        m_paneMethods[static_cast<size_t>(pane)] = std::move(method);
}

// ---- Panes and methods ----

void amImageNavigator::CreatePreviewPanes()
{
    const int64_t count = GetPaneCount();
    const int64_t previous = GetPreviousPaneCount();
    const int64_t active = GetActivePane();
    FilterDoc* document = GetSingleDocument();
    const Filter* documentMethod = document ? document->GetFilter() : nullptr;
    const Filter* activeMethod = GetPaneMethod(active) ? GetPaneMethod(active) : documentMethod;
    for (int64_t pane = 0; pane < count && pane < kMaxPreviewPaneMethods; ++pane) {
        if (pane == active)
            continue;
        // Leaving the single-pane view gives the other panes the last registered method; any other
        // change in number gives them copies of the active pane's method. Going from 1 pane to 4
        // with pane 0 active, panes 1 to 3 get the last method; going from 2 to 4, they get pane
        // 0's. With the number unchanged they keep theirs.
        if (previous == 1 && GetFilterCount() > 0)
            SetPaneMethod(pane, CreateFilter(GetFilterCount() - 1));
        else if (count != previous)
            SetPaneMethod(pane, CloneOf(activeMethod));
    }
    wxImageNavigator::CreatePreviewPanes();
}

void amImageNavigator::OnActivePaneChanged()
{
    amFilterDocSelection* selection = GetSelectionDocument();
    FilterDoc* document = GetSingleDocument();
    const Filter* method = GetPaneMethod(GetActivePane());
    // A pane without a method leaves the document's method alone.
    if (!selection || !document || !method)
        return;
    document->SetFilter(method);
    amUpdateViewHint hint(kHintMethodChanged);
    selection->UpdateAllViews(this, &hint);
}

// ---- Selection and image commands ----

void amImageNavigator::OnSelectionChanged()
{
    if (FilterDoc* document = GetSingleDocument())
        document->SetSelectionRect(GetSelection());
    wxImageNavigator::OnSelectionChanged();
}

void amImageNavigator::CropToSelection(bool crop)
{
    FilterDoc* document = GetSingleDocument();
    if (!document)
        return;
    const ImageRect& selection = document->GetSelectionRect();
    if (!selection.IsDefined())
        return;
    // Converted before Crop, while the navigator's spaces still describe the image as it was
    // selected on.
    const FloatRect fractions = ConvertRect(selection, kSpaceOriginal, kSpaceOutputFraction);
    document->Crop(ImageRect(DoubleRect(fractions)), crop);
    if (amFilterDocSelection* owner = GetSelectionDocument())
        owner->UpdateAllViews(nullptr, nullptr);
}

void amImageNavigator::FlipHorizontal()
{
    if (FilterDoc* document = GetSingleDocument())
        document->FlipHorizontal(this);
}

void amImageNavigator::FlipVertical()
{
    if (FilterDoc* document = GetSingleDocument())
        document->FlipVertical(this);
}

void amImageNavigator::RotateLeft()
{
    if (FilterDoc* document = GetSingleDocument())
        document->RotateLeft(this);
}

void amImageNavigator::RotateRight()
{
    if (FilterDoc* document = GetSingleDocument())
        document->RotateRight(this);
}

void amImageNavigator::ResetImage()
{
    if (FilterDoc* document = GetSingleDocument())
        document->ResetImage();
}

void amImageNavigator::ClearSource()
{
    // The wrapper ends with this call, so SetSource must not keep its address.
    const amNavSourceImage empty(&GetEmptyDocumentImage());
    SetSource(&empty, 0, 0, true, true);
}

void amImageNavigator::ClearSourceView()
{
    ClearSource();
}

void amImageNavigator::ClearShownSelection()
{
    if (PreviewWindow* window = GetActivePreviewWindow())
        if (knSelectionRectView* view = window->FindSelectionView())
            view->SetRectSourceCoords(ImageRect());
}

void amImageNavigator::ClearPicture()
{
    ClearShownSelection();
    ClearSelections();
    ClearSource();
}

// ---- Document updates ----

void amImageNavigator::OnDocumentUpdate(wxView*, wxObject* hint)
{
    const amUpdateViewHint* code = wxDynamicCast(hint, amUpdateViewHint);
    // Sent ahead of an image command: the pass ends before the image changes, and nothing is
    // redrawn yet.
    if (code && code->HasCode(kHintBeforeImageCommand)) {
        StopRendering();
        return;
    }
    FilterDoc* document = GetSingleDocument();
    if (wxWindow* panel = GetPanel())
        if (panel->IsEnabled() != (document != nullptr))
            panel->Enable(document != nullptr);
    if (!document) {
        ClearPicture();
        return;
    }
    // The source, the pane images and the output size may be replaced below, so no pass may still
    // be using them.
    StopRendering();
    DocumentImage* image = document->GetSourceImage();
    if (!image->IsOk()) {
        ClearPicture();
        return;
    }

    bool handled = false;
    bool restoreOnly = false;
    const auto* source = dynamic_cast<const amNavSourceImage*>(GetSource());
    // Compares the document images behind the wrappers, since a new wrapper is made for each
    // SetSource. No source, or one of another class, counts as a different image.
    const bool otherImage = !source || source->GetDocumentImage() != image;
    if (otherImage || (code && code->HasCode(kHintImageChanged))) {
        ClearShownSelection();
        uint32_t width = 0, height = 0;
        document->GetOutputPixelSize(width, height);
        CreatePaneImages(image->GetDrawPixelFormat(PixelFormat(kPixelFormatBgr24)));
        const amNavSourceImage next(image);
        SetSource(&next, width, height, otherImage, true);
        handled = true;
        restoreOnly = code == nullptr;
    } else if (code && code->HasCode(kHintSizeChanged)) {
        ClearShownSelection();
        uint32_t width = 0, height = 0;
        document->GetOutputPixelSize(width, height);
        SetOutputSize(width, height);
        handled = true;
    }

    if (!restoreOnly) {
        bool again = false;
        // Only the active pane follows the document; the other panes keep the methods they are
        // compared with.
        if (code && code->HasCode(kHintMethodChanged))
            SetPaneMethod(GetActivePane(), CloneOf(document->GetFilter()));
        // With auto preview off this still sets again, which keeps the general case below from
        // drawing anything.
        if (code && code->HasCode(kHintPreviewOutdated)) {
            again = true;
            if (m_autoPreview) {
                StopRendering();
                RequestRender();
            }
        }
        // Reached by updates that neither replaced the image or size nor called the preview
        // outdated. A hint with just kHintMethodChanged on the same image, for example, leaves
        // both flags false and ends here: a new render with auto preview on, an update of the
        // visible part with it off.
        if (!again && !handled) {
            if (m_autoPreview)
                RequestRender();
            else
                UpdatePreview(GetVisibleRect(kSpaceOriginal), RoundRect(GetVisibleRect(kSpacePreview)), true);
        }
    }
    // Puts back the selection that ClearShownSelection took off the window above.
    if (handled)
        SetSelection(document->GetSelectionRect());
    // Calls the base version directly: the override in this class would write the navigator's
    // selection back into the document.
    wxImageNavigator::OnSelectionChanged();
}

// ---- Rendering ----

void amImageNavigator::OnRenderThreadCreated()
{
    m_resizer.reset();
    LattixApp* app = GetLattixApp();
    m_resizer = PreviewResizer::Create(this, app ? app->GetFrame() : nullptr);
    FilterDoc* document = GetSingleDocument();
    // The resizer then has no job document, and RenderRegion returns without drawing.
    if (!document)
        return;
    // The pass's own document, made here on the GUI thread: the render
    // thread never reads the document the user is changing.
    auto copy = std::make_unique<FilterDoc>(*document);
    // The copy belongs to no selection: nothing it does may mark the
    // user's documents or reach their views.
    copy->SetOwner(nullptr);
    // For a pane without a method the copy keeps the document's own.
    if (const Filter* method = GetPaneMethod(GetCurrentPane()))
        copy->SetFilter(method);
    m_resizer->SetJobDocument(std::move(copy));
}

void amImageNavigator::OnRenderThreadDeleted()
{
    m_resizer.reset();
}

void amImageNavigator::RenderRegion(knNavSourceImage& source, QelImage& target, const IntPoint& origin, int64_t)
{
    PreviewResizer* job = m_resizer.get();
    if (!job || !job->GetJobDocument())
        return;
    // target holds only the piece that starts at origin. For 200 by 100 pixels at (400, 300) the
    // region is (400, 300, 200, 100); if the output is half the original's size and not turned,
    // the source rectangle is (800, 600, 400, 200).
    const FloatRect region(static_cast<float>(origin.x), static_cast<float>(origin.y),
                           static_cast<float>(target.GetWidth()), static_cast<float>(target.GetHeight()));
    const FloatRect sourceRect = ConvertRect(region, kSpaceOutput, kSpaceOriginal);
    auto* documentSource = dynamic_cast<amNavSourceImage*>(&source);
    // Held at zero because a negative height would wrap in the unsigned type: -1 would become
    // 4294967295.
    job->SetJob(static_cast<uint32_t>(std::max(target.GetHeight(), 0)),
                documentSource ? documentSource->GetDocumentImage() : nullptr, &target, sourceRect,
                IntRect(0, 0, target.GetWidth(), target.GetHeight()));
    job->Start(job->GetJobDocument());
}

void amImageNavigator::StopRender()
{
    // Has to be a named local, so that it lasts until the base class has stopped the pass.
    EventBlocker blocker;
    QelImageNavigator::StopRender();
}

amImageNavigator* CreateNavigator(wxWindow* parent, int navigationWidth, int navigationHeight,
                                  wxWindow* thumbnailParent)
{
    return new amImageNavigator(parent, navigationWidth, navigationHeight, thumbnailParent);
}
