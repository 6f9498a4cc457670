// The save job of the saving dialog: resizes the document into its output
// file on a worker thread ("resizebase") and reports to the dialog: the
// progress from the job's timer, the end of the job through an event
// posted to the dialog.
#pragma once

#include "app/savedialog.h"
#include "common/resizebase.h"
#include "foundation/qelstring.h"

class SaveDialogResizer : public ResizeSaveBase, public SaveJob {
public:
    SaveDialogResizer(SaveDialog* dialog, bool threaded);

    // ResizeBase
    bool IsPreview() const override { return false; }
    void OnReset() override {}
    bool OnProgress(float progress, float previewProgress) override;
    void OnTerminate() override;
    void OnFinished() override;

    // SaveJob
    bool Start(FilterDoc* document) override;
    bool Succeeded() const override { return IsSucceeded(); }
    void Pause() override { ResizeBase::Pause(); }
    void Resume() override { ResizeBase::Resume(); }
    bool IsPaused() const override { return ResizeBase::IsPaused(); }
    void Abort() override { ResizeBase::Abort(); }
    int64_t GetElapsedTime() override { return ResizeBase::GetElapsedTime(); }
    int64_t GetTimeLeft() override { return ResizeBase::GetTimeLeft(); }
    wxString GetLastError() const override;
    void Destroy() override { ResizeBase::Destroy(); }

private:
    SaveDialog* m_dialog;
    // The codec layer's last message on the job's thread, taken when the
    // work is done.
    string m_threadMessage;
};

// A threaded job for the dialog.
SaveJob* CreateSaveDialogResizer(SaveDialog& dialog);
