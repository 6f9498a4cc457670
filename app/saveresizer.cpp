/*
 * Passes the callbacks of the resizing base class on to the saving dialog and keeps the error text
 * of a failed run for it. Progress and termination call the dialog directly, while OnFinished runs
 * on the job's thread and only posts an event.
 */
#include "app/saveresizer.h"

#include "formats/codecmessages.h"

SaveDialogResizer::SaveDialogResizer(SaveDialog* dialog, bool threaded) : ResizeSaveBase(threaded), m_dialog(dialog)
{
    Reset();
}

bool SaveDialogResizer::OnProgress(float progress, float)
{
    if (m_dialog)
        m_dialog->UpdateTimes(progress);
    return false;
}

void SaveDialogResizer::OnTerminate()
{
    if (m_dialog)
        m_dialog->FinishProgress();
}

void SaveDialogResizer::OnFinished()
{
    // On the job's thread: its own last message.
    if (!IsSucceeded())
        m_threadMessage = GetLastCodecMessage();
    if (m_dialog)
        m_dialog->PostJobEvent();
}

bool SaveDialogResizer::Start(FilterDoc* document)
{
    return ResizeBase::Start(document);
}

wxString SaveDialogResizer::GetLastError() const
{
    const string& encoder = GetEncoderMessage();
    const string& text = encoder.IsEmpty() ? m_threadMessage : encoder;
    return wxString::FromUTF8(text.c_str());
}

// The caller owns the job and gives it up through Destroy, which waits for the thread, not with
// delete.
SaveJob* CreateSaveDialogResizer(SaveDialog& dialog)
{
    return new SaveDialogResizer(&dialog, true);
}
