/*
 * Logs codec errors, and carries a worker thread's retry question to the GUI thread and the answer
 * back. A question either belongs to the thread's current save job or goes through the gate, which
 * lists it, posts it and blocks the caller until it is answered. The gate's mutex guards the list
 * and the flags of its entries.
 */
#include "app/codeccallbacks.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include "common/resizebase.h"
#include "common/writeretryquestion.h"
#include "formats/codecmessages.h"

namespace {

constexpr const char* kAllocationPrefix = "Failed to allocate";

bool DefaultAsk(const wxString& question)
{
    const wxString caption = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
    return wxMessageBox(question, caption, wxYES_NO | wxICON_ERROR, nullptr) == wxYES;
}

bool DefaultPost(std::function<void()> function)
{
    if (!wxTheApp)
        return false;
    wxTheApp->CallAfter(std::move(function));
    return true;
}

} // namespace

bool IsSuppressedCodecError(const wxString& text)
{
    const wxString prefix(kAllocationPrefix);
    if (text.length() < prefix.length() || text.Left(prefix.length()).CmpNoCase(prefix) != 0)
        return false;
    // Only the prefix ignores letter case; these names must match exactly. "failed to allocate
    // space for ReadDirEntryArray" is suppressed, while "Failed to allocate strip" is still
    // logged.
    return text.Contains("fetch tag value") || text.Contains("ReadDirEntryArray");
}

void DiscardCodecWarning(const char*) {}

void ImageCodecLogError(const char* text)
{
    if (!wxIsMainThread())
        return;
    const wxString message = wxString::FromUTF8(text ? text : "");
    if (IsSuppressedCodecError(message))
        return;
    // wxLogger is used directly below, so the level test that the wxLogError macro makes has to be
    // made here.
    if (!wxLog::IsLevelEnabled(wxLOG_Error, wxLOG_COMPONENT))
        return;
    wxLogger(wxLOG_Error, kCodecLogSourceFile, kCodecLogSourceLine, kCodecLogFunction, wxLOG_COMPONENT)
        .Log("%s", message);
}

void DeliverRetryQuestion(const std::shared_ptr<WriteRetryQuestion>& question)
{
    if (!wxTheApp) {
        question->Cancel();
        return;
    }
    // An abort may have answered it before the GUI thread gets to it.
    wxTheApp->CallAfter([question] {
        if (!question->IsAnswered())
            question->Answer(DefaultAsk(question->GetText()));
    });
}

bool RetryPrompt(const char* text)
{
    // A save job's thread waits on the job's own question, which the job's
    // abort answers.
    if (!wxIsMainThread()) {
        if (ResizeBase* job = ResizeBase::GetCurrentJob())
            return job->AskWriteRetry(text, &DeliverRetryQuestion);
    }
    return GetRetryQuestionGate().AskFromAnyThread(BuildRetryQuestion(text), wxIsMainThread());
}

void InstallCodecCallbacks()
{
    SetCodecWarningCallback(&DiscardCodecWarning);
    SetCodecErrorCallback(&ImageCodecLogError);
    SetCodecRetryCallback(&RetryPrompt);
}

RetryQuestionGate::RetryQuestionGate(Post post, Ask ask) : m_post(std::move(post)), m_ask(std::move(ask)) {}

// The posted function holds a bare pointer to the gate, so the gate must outlive it. The entry is
// shared, because after a cancel the caller can return before the function has run.
bool RetryQuestionGate::AskFromAnyThread(const wxString& question, bool onGuiThread)
{
    // Waiting here would block the very thread that has to run the posted function.
    if (onGuiThread)
        return m_ask(question);
    auto pending = std::make_shared<Pending>();
    {
        // Listed before posting, so that a cancel finds the question however early it comes.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(pending);
    }
    // The copy of the text travels with the posted function; the question
    // is only shown when nobody cancelled it in the meantime.
    const bool posted = m_post([this, pending, question] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (pending->answered)
                return;
        }
        // The mutex is free while the user is asked: the message box runs an event loop, and a
        // CancelPending called from it would otherwise deadlock.
        const bool answer = m_ask(question);
        std::lock_guard<std::mutex> lock(m_mutex);
        // A cancel that came while the box was open stands; a later Yes is dropped.
        if (!pending->answered) {
            pending->answered = true;
            pending->answer = answer;
        }
        m_answered.notify_all();
    });
    std::unique_lock<std::mutex> lock(m_mutex);
    // The answer is still false here, so a failed post counts as No.
    if (!posted)
        pending->answered = true;
    m_answered.wait(lock, [&] { return pending->answered; });
    m_pending.remove(pending);
    return pending->answer;
}

void RetryQuestionGate::CancelPending()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::shared_ptr<Pending>& pending : m_pending) {
        if (!pending->answered) {
            pending->answered = true;
            pending->answer = false;
        }
    }
    m_answered.notify_all();
}

size_t RetryQuestionGate::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Answered entries stay listed until their own thread wakes and removes them.
    return static_cast<size_t>(std::count_if(m_pending.begin(), m_pending.end(),
                                             [](const std::shared_ptr<Pending>& p) { return !p->answered; }));
}

RetryQuestionGate& GetRetryQuestionGate()
{
    static RetryQuestionGate gate(&DefaultPost, &DefaultAsk);
    return gate;
}
