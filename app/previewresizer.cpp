/*
 * Connects a resize job to the navigator and the status bar's gauge. OnProgress sends reports
 * through the throttle and forwards what it lets through, ShouldStop polls the navigator's abort
 * request, and OnTerminate decides whether the gauge outlives the pane. Navigator and frame may
 * both be null and are tested before use.
 */
#include "app/previewresizer.h"

#include "app/mainframe.h"
#include "common/filterdoc.h"
#include "libs/guicontrols/imgnav.h"

ResizeJobPtr<PreviewResizer> PreviewResizer::Create(QelImageNavigator* navigator, MainFrame* frame)
{
    ResizeJobPtr<PreviewResizer> job(new PreviewResizer(navigator, frame));
    job->Reset();
    return job;
}

PreviewResizer::PreviewResizer(QelImageNavigator* navigator, MainFrame* frame)
    : ResizeBase(false, true), m_navigator(navigator), m_frame(frame)
{
}

PreviewResizer::~PreviewResizer() = default;

void PreviewResizer::SetJob(uint32_t rows, DocumentImage* source, QelImage* target, const FloatRect& sourceRect,
                            const IntRect& destinationRect)
{
    m_throttle.SetRows(rows);
    m_source = source;
    SetTargetImage(target);
    SetSourceRect(sourceRect);
    SetDestinationRect(destinationRect);
}

void PreviewResizer::SetJobDocument(std::unique_ptr<FilterDoc> document)
{
    m_document = std::move(document);
}

bool PreviewResizer::ShouldStop()
{
    return m_navigator && m_navigator->IsAbortRequested();
}

PixelFormat PreviewResizer::GetOutputFormat()
{
    return m_navigator ? m_navigator->GetPreviewFormat() : PixelFormat(kNavDisplayFormat);
}

void PreviewResizer::OnReset()
{
    if (m_frame && m_navigator && m_navigator->GetCurrentPane() == 0)
        m_frame->ShowGauge();
}

bool PreviewResizer::OnProgress(float progress, float previewProgress)
{
    // Answers true before the throttle sees the report, so an aborted pass leaves its state as it
    // was.
    if (!m_navigator || m_navigator->IsAbortRequested())
        return true;
    const PreviewProgressThrottle::Report report = m_throttle.Step(
        progress, previewProgress, m_navigator->GetCurrentPane(), m_navigator->GetPaneCount());
    if (!report.show)
        return false;
    // Stays at -1 when the gauge moves but too few new rows have come.
    if (report.rowsDone >= 0)
        m_navigator->OnRowsDone(report.rowsDone);
    if (m_frame)
        m_frame->SetGaugeFraction(report.gauge);
    return false;
}

void PreviewResizer::OnTerminate()
{
    // Between two panes of one round the gauge stays.
    const bool lastPane = !m_navigator || m_navigator->GetCurrentPane() >= m_navigator->GetPaneCount() - 1;
    // With two panes, pane 0 gives 0 >= 1, so a success keeps the gauge; a pane that did not
    // succeed takes it down at once.
    if (IsSucceeded() && !lastPane)
        return;
    if (m_frame)
        m_frame->HideGauge();
    // Later OnReset and OnProgress calls then leave the gauge alone.
    m_frame = nullptr;
}
