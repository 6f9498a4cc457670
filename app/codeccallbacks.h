// What the application gives the codec layer: a warning callback that
// drops the text, an error callback that logs on the GUI thread, and the
// write-retry question, which is always put to the user on the GUI thread:
// a save thread that raises it waits for the answer, and an abort of the
// save answers "No" for it.
#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

#include <wx/string.h>

class WriteRetryQuestion;

// Where the error callback's log entries say they come from.
constexpr const char* kCodecLogSourceFile = "app";
constexpr int kCodecLogSourceLine = 1025;
constexpr const char* kCodecLogFunction = "ImageCodecLogError";

// Two allocation failures that libtiff reports for damaged but readable
// tag data are not worth a message box: a text that begins with "Failed to
// allocate" (letter case ignored) and names "fetch tag value" or
// "ReadDirEntryArray".
bool IsSuppressedCodecError(const wxString& text);

void DiscardCodecWarning(const char* text);
// Only on the GUI thread; elsewhere the text stays the codec layer's last
// message of that thread.
void ImageCodecLogError(const char* text);
// The installed retry callback: true to try the write again. On a save
// job's thread the job's own question is asked (its abort answers it), on
// other threads the gate's.
bool RetryPrompt(const char* text);
// Puts a job's question to the user on the GUI thread.
void DeliverRetryQuestion(const std::shared_ptr<WriteRetryQuestion>& question);

// Installs the three callbacks.
void InstallCodecCallbacks();

// Questions from worker threads, handed to the GUI thread one at a time.
class RetryQuestionGate {
public:
    // `post` runs a function later on the GUI thread (false when it
    // cannot: the question is then answered "No"); `ask` puts the question
    // and answers true for Yes.
    using Post = std::function<bool(std::function<void()>)>;
    using Ask = std::function<bool(const wxString& question)>;
    RetryQuestionGate(Post post, Ask ask);

    // On the GUI thread the question is asked at once; on any other thread
    // it is posted and the caller waits until the answer, or a cancel,
    // comes.
    bool AskFromAnyThread(const wxString& question, bool onGuiThread);
    // Answers "No" to every question still waiting (GUI thread); a posted
    // question that has not been shown yet is then not shown at all.
    void CancelPending();
    size_t GetPendingCount() const;

private:
    struct Pending {
        bool answered = false;
        bool answer = false;
    };

    Post m_post;
    Ask m_ask;
    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    std::list<std::shared_ptr<Pending>> m_pending;
};

// The gate the retry callback uses: posts through the running toolkit
// application and asks with a message box.
RetryQuestionGate& GetRetryQuestionGate();
