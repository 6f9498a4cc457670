// The write-retry question that a job's thread puts to the user while it
// waits for the answer. The thread that writes creates it and waits; the
// GUI thread shows the text and answers. The job answers "No" itself when
// it is aborted or ended while the question is open, so that a GUI thread
// that waits for the job's thread never waits for its own answer.
//
// Shared between the two threads (std::shared_ptr): whoever comes last
// frees it, and a late answer to a question that was already settled is
// ignored.
#pragma once

#include <condition_variable>
#include <mutex>

#include <wx/string.h>

class WriteRetryQuestion {
public:
    explicit WriteRetryQuestion(const wxString& text) : m_text(text) {}
    WriteRetryQuestion(const WriteRetryQuestion&) = delete;
    WriteRetryQuestion& operator=(const WriteRetryQuestion&) = delete;

    // The failure text followed by the translated "Retry?" line.
    const wxString& GetText() const { return m_text; }
    // The first answer counts; true asks for another attempt.
    void Answer(bool retry);
    // Settled with "No" (an abort).
    void Cancel() { Answer(false); }
    bool IsAnswered() const;
    // Waits for the answer.
    bool Wait();
    // Waits up to the given time; false when still open.
    bool WaitFor(int milliseconds);
    // The answer; false while open.
    bool GetAnswer() const;

private:
    const wxString m_text;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bAnswered = false;
    bool m_bRetry = false;
};
