/*
 * Runs one save job behind a modal dialog and reports whether it succeeded. The same event drives
 * both ends: RunModal queues the first EVT_SAVE_JOB, on which OnJobEvent starts the job, and the
 * job posts the next one when it is done, on which OnJobEvent collects the result and shows it.
 * m_job is the shared state: while it is set the job is ours and progress is shown, and once it is
 * null the callbacks do nothing. Aborting and destruction therefore clear it before they stop the
 * job, while a normal end clears it only after Destroy.
 */
#include "app/savedialog.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "app/app.h"
#include "app/batch.h"
#include "app/codeccallbacks.h"
#include "app/saveresizer.h"
#include "common/filterdoc.h"
#include "foundation/translate.h"
#include "libs/wxkt/src/app/desktopactions.h"
#include "libs/wxkt/src/app/gui/assignmnemonics.h"
#include "libs/wxkt/src/app/gui/messageboxes.h"

wxDEFINE_EVENT(EVT_SAVE_JOB, wxThreadEvent);

namespace {

// Outlives the dialog, so that DidOutputExist can still answer after RunSaveDialog has returned.
bool g_outputExisted = false;

SaveJobFactory& Factory()
{
    static SaveJobFactory factory;
    return factory;
}

SaveJob* MakeJob(SaveDialog& dialog)
{
    if (Factory())
        return Factory()(dialog);
    return CreateSaveDialogResizer(dialog);
}

// Sizes of the layout.
constexpr int kGridGap = 4;
constexpr int kGaugeWidth = 250;
constexpr int kRowGap = 8;
constexpr int kButtonRowGap = 10;
constexpr int kBorder = 5;

// The mode RunSaveDialog uses.
constexpr int kSaveMode = 1;

} // namespace

// An empty factory makes MakeJob fall back to CreateSaveDialogResizer. The caller can pass the
// returned one back in to restore it.
SaveJobFactory SetSaveJobFactory(SaveJobFactory factory)
{
    SaveJobFactory previous = Factory();
    Factory() = std::move(factory);
    return previous;
}

wxBEGIN_EVENT_TABLE(SaveDialog, wxDialog)
    EVT_BUTTON(wxID_ANY, SaveDialog::OnButton)
    EVT_CHAR_HOOK(SaveDialog::OnCharHook)
    EVT_CLOSE(SaveDialog::OnCloseWindow)
wxEND_EVENT_TABLE()

SaveDialog::SaveDialog(wxWindow* parent, BatchDoc* batchDoc, int mode, bool forPrint)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU, "dialog"),
      m_mode(mode), m_batchDoc(batchDoc), m_forPrint(forPrint)
{
    Bind(EVT_SAVE_JOB, &SaveDialog::OnJobEvent, this);

    FilterDoc* document = GetDocument();
    if (m_forPrint)
        SetTitle(TranslateText("Saving for print..."));
    else
        SetTitle(wxString::Format("%s - %s", TranslateText("Save"), document ? document->GetOutputPath() : wxString()));

    m_elapsedLabel = new wxStaticText(this, wxID_ANY, TranslateText("Elapsed Time:"), wxDefaultPosition,
                                      wxDefaultSize, 0, "staticText");
    m_elapsedText = new wxStaticText(this, wxID_ANY, m_display.GetElapsedText(), wxDefaultPosition, wxDefaultSize,
                                     wxST_NO_AUTORESIZE, "staticText");
    m_timeLeftLabel = new wxStaticText(this, wxID_ANY, TranslateText("Estimated Time Left:"), wxDefaultPosition,
                                       wxDefaultSize, 0, "staticText");
    m_timeLeftText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                      wxST_NO_AUTORESIZE, "staticText");
    // The value labels do not resize themselves, so room for the widest text is reserved now and
    // the layout stays still while the times change.
    const wxSize widest = m_elapsedText->GetTextExtent(kWidestDurationText);
    m_elapsedText->SetMinSize(widest);
    m_timeLeftText->SetMinSize(widest);

    m_gauge = new wxGauge(this, wxID_ANY, kSaveGaugeRange, wxDefaultPosition, wxSize(kGaugeWidth, -1),
                          wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "gauge");

    m_abortLabel = TranslateText("Abort");
    m_browseButton = new wxButton(this, wxID_ANY, TranslateTextOr("Show in Folder", "Browse to Resized Image"),
                                  wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    m_abortButton = new wxButton(this, kSaveAbortButtonId, m_abortLabel, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "button");
    m_failureLabel = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");

    auto* grid = new wxFlexGridSizer(2, 0, kGridGap);
    grid->Add(m_elapsedLabel, 0, wxALIGN_RIGHT);
    grid->Add(m_elapsedText);
    grid->Add(m_timeLeftLabel, 0, wxALIGN_RIGHT);
    grid->Add(m_timeLeftText);

    auto* progressRow = new wxBoxSizer(wxHORIZONTAL);
    progressRow->Add(grid, 0, wxALIGN_CENTER_VERTICAL);
    progressRow->AddSpacer(kRowGap);
    progressRow->Add(m_gauge, 1, wxALIGN_CENTER_VERTICAL);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(m_browseButton);
    buttonRow->AddStretchSpacer();
    buttonRow->Add(m_abortButton);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(progressRow, 0, wxEXPAND);
    column->AddSpacer(kRowGap);
    column->Add(m_failureLabel, 0, wxEXPAND);
    column->Add(buttonRow, 0, wxEXPAND | wxTOP, kButtonRowGap);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, kBorder);
    SetSizer(outer);

    // Hidden before the size is computed, so the dialog opens without room for them; OnJobEvent
    // computes the size again after showing either one.
    m_browseButton->Hide();
    m_failureLabel->Hide();
    GetSizer()->SetSizeHints(this);
    wxString reserved;
    AssignMnemonics(this, reserved);
    Centre();
}

SaveDialog::~SaveDialog()
{
    // Closing the window from outside while a job runs: the job stops and
    // its clean-up removes the part file.
    if (m_job) {
        SaveJob* job = m_job;
        // Cleared first, so that UpdateTimes and FinishProgress return at once if Abort or Destroy
        // calls back into the half-destroyed dialog.
        m_job = nullptr;
        GetRetryQuestionGate().CancelPending();
        job->Abort();
        job->Destroy();
    }
}

bool SaveDialog::RunModal()
{
    // Queued before ShowModal blocks, so the modal event loop handles it and the job starts with
    // the dialog already running.
    wxQueueEvent(this, new wxThreadEvent(EVT_SAVE_JOB));
    ShowModal();
    return !m_aborted && m_succeeded;
}

FilterDoc* SaveDialog::GetDocument() const
{
    if (!m_batchDoc)
        return nullptr;
    if (m_batchDoc->GetSelectionCount() == 1)
        return m_batchDoc->GetSingleSelected();
    return m_batchDoc->GetFirstSelected();
}

// Queuing is allowed from any thread, and the handler runs later on the GUI thread. The queue
// takes ownership of the event.
void SaveDialog::PostJobEvent()
{
    wxQueueEvent(this, new wxThreadEvent(EVT_SAVE_JOB));
}

// Collects the result and gives the job up; without a job it does nothing, which is the case on
// the first event. Success and error text must be read before Destroy, which deletes the job.
void SaveDialog::EndJob()
{
    if (!m_job)
        return;
    m_succeeded = m_job->Succeeded();
    if (!m_succeeded)
        m_failureText = m_job->GetLastError();
    // Destroy ends the job through FinishProgress while it is still ours.
    m_job->Destroy();
    m_job = nullptr;
}

void SaveDialog::StartJob()
{
    // Set before anything can fail, so that each later event counts as an end and no second job is
    // started.
    m_jobEvents = 1;
    m_document = GetDocument();
    if (!m_document) {
        m_succeeded = false;
        return;
    }
    // Must be asked before the job starts, since the job itself creates the output file.
    g_outputExisted = m_document->OutputFileExists();
    m_job = MakeJob(*this);
    if (m_job && m_job->Start(m_document))
        return;
    // No thread runs, so no event will ever tell the end: the save has
    // failed now.
    EndJob();
    m_succeeded = false;
}

// On the first event EndJob finds no job and StartJob runs; if a job is then running, the handler
// leaves and waits for the next event. If none could be started, it falls through and shows the
// failure at once. On the second event EndJob fetches the result and the lines below show it.
void SaveDialog::OnJobEvent(wxThreadEvent&)
{
    EndJob();
    // The end of a job that could not start may still come in after the
    // dialog has shown it.
    if (m_aborted || m_finished)
        return;
    if (m_jobEvents == 0) {
        StartJob();
        if (m_job)
            return;
    }

    m_finished = true;
    // Comes before success is looked at, so a failed save over an existing file reloads its
    // documents too.
    if (g_outputExisted && m_batchDoc && m_document)
        m_batchDoc->ReloadDocumentsOfFile(m_document->GetOutputPath());
    const bool succeeded = !m_aborted && m_succeeded;
    m_abortButton->SetLabel(TranslateText(succeeded ? "Done" : "Close"));
    m_abortButton->SetDefault();
    m_abortButton->SetFocus();
    if (!succeeded && !m_failureText.empty()) {
        m_failureLabel->SetLabel(m_failureText);
        m_failureLabel->Show();
    }
    if (succeeded)
        m_browseButton->Show();
    GetSizer()->SetSizeHints(this);
    Layout();
    LattixApp::PausePreview();
    LattixApp::ResumePreview();
}

void SaveDialog::UpdateTimes(double fraction)
{
    // The thread test comes first, so m_job is not even read on another thread.
    if (!wxIsMainThread() || !m_job)
        return;
    const SaveProgressDisplay::Changes changes =
        m_display.Update(m_job->GetElapsedTime(), m_job->GetTimeLeft(), fraction);
    if (changes.elapsed)
        m_elapsedText->SetLabel(m_display.GetElapsedText());
    if (changes.timeLeft)
        m_timeLeftText->SetLabel(m_display.GetTimeLeftText());
    if (changes.gauge)
        m_gauge->SetValue(m_display.GetGaugeValue());
}

// Reached from Destroy inside EndJob, while m_job is still set. After an abort m_job is already
// null and nothing happens here.
void SaveDialog::FinishProgress()
{
    if (!m_job)
        return;
    // Brings the elapsed time to its last value and the gauge to its full range; a failed job
    // keeps the last progress it reported.
    if (m_job->Succeeded())
        UpdateTimes(1.0);
    m_gauge->Hide();
    // A save for print closes the dialog by itself, whether it succeeded or not, without waiting
    // for the button.
    if (m_forPrint)
        EndModal(0);
    if (m_display.Finish())
        m_timeLeftText->SetLabel(m_display.GetTimeLeftText());
}

// True means the user chose to go on and the dialog must stay open; false lets OnButton close it.
// Without a job there is nothing to ask, which is how the same button closes the dialog after the
// end. The job is paused while the question is open.
bool SaveDialog::AskAbort()
{
    if (!m_job)
        return false;
    if (!m_job->IsPaused())
        m_job->Pause();
    if (!AskYesNo(TranslateText("Are you sure you want to abort?"), this)) {
        // The question runs its own event loop, in which the job's end may be handled, so m_job is
        // tested again here and below.
        if (m_job && m_job->IsPaused())
            m_job->Resume();
        return true;
    }
    wxBusyCursor busy;
    m_succeeded = false;
    // Makes OnJobEvent ignore an end event that the job still posts while it is being stopped.
    m_aborted = true;
    SaveJob* job = m_job;
    m_job = nullptr;
    if (!job)
        return false;
    // A write-retry question the job waits for is answered "No", so that
    // the job can stop.
    GetRetryQuestionGate().CancelPending();
    job->Abort();
    job->Destroy();
    return false;
}

void SaveDialog::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Recognised by object, because its id was generated by the toolkit. The dialog stays open, so
    // the folder can be shown more than once.
    if (event.GetEventObject() == m_browseButton) {
        if (m_document)
            RevealInFinder(m_document->GetOutputPath());
        return;
    }
    if (id == kSaveAbortButtonId || id == wxID_CANCEL) {
        if (AskAbort())
            return;
        // The id passed here does not matter to RunModal, which looks only at the abort and
        // success flags.
        EndModal(id);
        return;
    }
    event.Skip();
}

void SaveDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE) {
        // Other keys must be passed on, or the focused control would not receive them.
        event.Skip();
        return;
    }
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(this);
    OnButton(cancel);
}

// The event is not skipped, so the window does not close by default: the close box goes through
// the same question as the button, and "No" keeps the dialog open.
void SaveDialog::OnCloseWindow(wxCloseEvent&)
{
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(this);
    OnButton(cancel);
}

// True is also the answer when no save was attempted, so it does not prove that a file was
// written. In that case DidOutputExist keeps its earlier value.
bool RunSaveDialog(wxWindow* parent, BatchDoc* batchDoc, bool forPrint)
{
    if (!batchDoc || batchDoc->GetSelectionCount() != 1)
        return true;
    SaveDialog dialog(parent, batchDoc, kSaveMode, forPrint);
    return dialog.RunModal();
}

bool DidOutputExist()
{
    return g_outputExisted;
}
