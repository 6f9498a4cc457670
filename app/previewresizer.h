// The resize job of one preview pass: resizes the visible region of the
// document into the current pane's render image, on the navigator's render
// thread and without a thread of its own. It stops as soon as the
// navigator raises its abort counter. Its progress timer, on the GUI
// thread, moves the status bar's gauge and hands finished rows to the
// navigator (PreviewProgressThrottle decides how often).
//
// The job owns the document copy it resizes: made on the GUI thread when
// the pass starts, read by the render thread only, deleted with the job
// once the render thread has ended. Changes the user makes to the document
// meanwhile never reach the pass.
#pragma once

#include <memory>

#include "app/previewprogress.h"
#include "common/resizebase.h"

class DocumentImage;
class FilterDoc;
class MainFrame;
class QelImageNavigator;

class PreviewResizer : public ResizeBase {
public:
    // Made with the render thread, on the GUI thread: not threaded, with a
    // progress timer, reset (the gauge shows when pane 0 begins).
    static ResizeJobPtr<PreviewResizer> Create(QelImageNavigator* navigator, MainFrame* frame);

    // The region of one job: its rows, the document image it shows, the
    // target and both rectangles.
    void SetJob(uint32_t rows, DocumentImage* source, QelImage* target, const FloatRect& sourceRect,
                const IntRect& destinationRect);

    // The pass's copy of the document (owned).
    void SetJobDocument(std::unique_ptr<FilterDoc> document);
    FilterDoc* GetJobDocument() const { return m_document.get(); }

    bool ShouldStop() override;
    void DoProcessCleanUp() override {}
    bool IsPreview() const override { return true; }
    PixelFormat GetOutputFormat() override;
    void OnReset() override;
    bool OnProgress(float progress, float previewProgress) override;
    void OnTerminate() override;
    void OnFinished() override {}

    bool IsStepLargeEnough(float delta) const { return m_throttle.IsStepLargeEnough(delta); }
    const PreviewProgressThrottle& GetThrottle() const { return m_throttle; }
    DocumentImage* GetSource() const { return m_source; }
    MainFrame* GetFrame() const { return m_frame; }

protected:
    PreviewResizer(QelImageNavigator* navigator, MainFrame* frame);
    ~PreviewResizer() override;

private:
    QelImageNavigator* m_navigator;
    MainFrame* m_frame;
    DocumentImage* m_source = nullptr;
    PreviewProgressThrottle m_throttle;
    std::unique_ptr<FilterDoc> m_document;
};
