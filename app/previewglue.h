// The application's image navigator: connects the navigator control to the
// current document (its source image, output size, selection, the crop and
// transform commands and the method of each preview pane) and renders the
// preview with a pane's method on the navigator's thread.
//
// Each preview pane has a method of its own: the active pane the
// document's, the others the method the user compares it with. A render
// pass works on a copy of the document made on the GUI thread when the
// pass starts (with the pane's method), so that nothing the user does while
// it runs reaches the render thread.
#pragma once

#include <array>
#include <memory>

#include "app/previewresizer.h"
#include "libs/guicontrols/imagenavigator.h"

class Filter;
class FilterDoc;
class amFilterDocSelection;

// The most preview panes the navigator keeps methods for.
constexpr int kMaxPreviewPaneMethods = 16;

class amImageNavigator : public wxImageNavigator {
public:
    amImageNavigator(wxWindow* parent, int navigationWidth, int navigationHeight, wxWindow* navigationParent);
    ~amImageNavigator() override;

    // The "Auto Preview" choice of the View menu: while it is on, changes of
    // the document start a new preview by themselves.
    void SetAutoPreview(bool on) { m_autoPreview = on; }
    bool GetAutoPreview() const { return m_autoPreview; }

    // ---- Hooks of the navigator ----
    void CreatePreviewPanes() override;
    void OnSelectionChanged() override;
    void CropToSelection(bool crop) override;
    void FlipHorizontal() override;
    void FlipVertical() override;
    void RotateLeft() override;
    void RotateRight() override;
    void ResetImage() override;
    void ClearSource() override;
    void ClearSourceView() override;
    void OnActivePaneChanged() override;
    void OnDocumentUpdate(wxView* sender, wxObject* hint) override;
    void OnRenderThreadCreated() override;
    void OnRenderThreadDeleted() override;
    // On the render thread.
    void RenderRegion(knNavSourceImage& source, QelImage& target, const IntPoint& origin, int64_t pane) override;
    // Stops with user events swallowed, so that no handler changes the
    // document while the pass winds down.
    void StopRender() override;

    // The method of a pane, or null.
    const Filter* GetPaneMethod(int64_t pane) const;
    // The job of the running pass, or null.
    PreviewResizer* GetResizer() const { return m_resizer.get(); }

private:
    amFilterDocSelection* GetSelectionDocument() const;
    // The document when exactly one is selected.
    FilterDoc* GetSingleDocument() const;
    void SetPaneMethod(int64_t pane, std::unique_ptr<Filter> method);
    // Removes the shown selection without telling the document.
    void ClearShownSelection();
    void ClearPicture();

    std::array<std::unique_ptr<Filter>, kMaxPreviewPaneMethods> m_paneMethods;
    ResizeJobPtr<PreviewResizer> m_resizer;
    bool m_autoPreview = true;
};

// The navigator of the side panel, with a navigation (thumbnail) window of
// the size in the thumbnail parent.
amImageNavigator* CreateNavigator(wxWindow* parent, int navigationWidth, int navigationHeight,
                                  wxWindow* thumbnailParent);
