// The saving dialog: runs one save job on its worker thread and shows its
// progress (elapsed time, estimated time left, a gauge), an Abort button
// that asks first, and at the end "Done" or "Close" and a button that shows
// the written file in the file manager. The job tells its end by an event
// posted to the dialog.
#pragma once

#include <functional>
#include <memory>

#include <wx/dialog.h>
#include <wx/event.h>

#include "app/saveprogress.h"

class BatchDoc;
class FilterDoc;
class SaveDialog;
class wxButton;
class wxGauge;
class wxStaticText;

// The event a job posts when it ends (and the dialog posts to itself to
// start the job).
wxDECLARE_EVENT(EVT_SAVE_JOB, wxThreadEvent);

// What the dialog needs of a running save job.
class SaveJob {
public:
    virtual ~SaveJob() = default;
    // Starts the job on its thread; false when no thread could be started
    // (the job then never reports its end).
    virtual bool Start(FilterDoc* document) = 0;
    virtual bool Succeeded() const = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool IsPaused() const = 0;
    // Stops the job; its clean-up removes the part file.
    virtual void Abort() = 0;
    virtual int64_t GetElapsedTime() = 0;
    virtual int64_t GetTimeLeft() = 0;
    // The codec layer's last error on the job's thread, or empty.
    virtual wxString GetLastError() const = 0;
    // Waits for the thread and deletes the job.
    virtual void Destroy() = 0;
};

// Makes the job for a dialog; tests install their own.
using SaveJobFactory = std::function<SaveJob*(SaveDialog& dialog)>;
// Null puts the resizing job back. Returns the previous factory.
SaveJobFactory SetSaveJobFactory(SaveJobFactory factory);

// The dialog's Abort button id: the toolkit's OK id, so that the button
// ends the dialog once the job is over.
constexpr int kSaveAbortButtonId = wxID_OK;

class SaveDialog : public wxDialog {
public:
    SaveDialog(wxWindow* parent, BatchDoc* batchDoc, int mode, bool forPrint);
    ~SaveDialog() override;

    // Starts the job from the event loop, shows the dialog modally and
    // answers false after an abort, else the job's success.
    bool RunModal();

    // The single selected document of the selection.
    FilterDoc* GetDocument() const;

    // Progress from the job's timer (GUI thread only; other threads are
    // ignored).
    void UpdateTimes(double fraction);
    // The job's end, before its end event is handled.
    void FinishProgress();
    // The job's end from its thread.
    void PostJobEvent();

    bool IsAborted() const { return m_aborted; }
    bool HasSucceeded() const { return m_succeeded; }
    bool IsRunning() const { return m_job != nullptr; }
    wxButton* GetAbortButton() const { return m_abortButton; }
    wxButton* GetBrowseButton() const { return m_browseButton; }
    wxStaticText* GetElapsedText() const { return m_elapsedText; }
    wxStaticText* GetTimeLeftText() const { return m_timeLeftText; }
    wxGauge* GetGauge() const { return m_gauge; }
    const wxString& GetFailureText() const { return m_failureText; }

private:
    void OnJobEvent(wxThreadEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void StartJob();
    void EndJob();
    // The Abort button, Escape and the close box: true when the event was
    // handled here.
    bool AskAbort();
    void OnCloseWindow(wxCloseEvent& event);

    int m_mode;
    FilterDoc* m_document = nullptr;
    BatchDoc* m_batchDoc;
    SaveJob* m_job = nullptr;
    int m_jobEvents = 0;
    wxStaticText* m_elapsedLabel = nullptr;
    wxStaticText* m_elapsedText = nullptr;
    wxStaticText* m_timeLeftLabel = nullptr;
    wxStaticText* m_timeLeftText = nullptr;
    wxGauge* m_gauge = nullptr;
    wxButton* m_browseButton = nullptr;
    wxButton* m_abortButton = nullptr;
    wxStaticText* m_failureLabel = nullptr;
    bool m_aborted = false;
    // The end has been shown.
    bool m_finished = false;
    // Only a job that ran to its end can make the save a success.
    bool m_succeeded = false;
    bool m_forPrint;
    wxString m_abortLabel;
    wxString m_failureText;
    SaveProgressDisplay m_display;

    wxDECLARE_EVENT_TABLE();
};

// True when the selection does not hold exactly one document; otherwise
// the dialog's answer.
bool RunSaveDialog(wxWindow* parent, BatchDoc* batchDoc, bool forPrint);

// Whether the output file existed when the last job started.
bool DidOutputExist();
