/*
 * Checks which codec errors are kept from the user and how a worker thread gets the answer to a
 * question that is shown on the GUI thread. RetryQuestionGate is given two functions, one that
 * posts work to the GUI thread and one that asks the question. PostedQueue takes the place of the
 * GUI thread's queue, so a test decides when a posted question runs and can look at the waiting
 * worker before that.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "app/codeccallbacks.h"

namespace {

TEST(CodecErrors, TwoAllocationFailuresOfDamagedTagsAreNotShown)
{
    struct Case {
        const char* text;
        bool suppressed;
    };
    // Suppression needs both an allocation failure and one of the two names: the third row lacks
    // the name, the fourth the failure. The second row shows that the case of the failure text
    // does not matter.
    const Case cases[] = {
        {"Failed to allocate memory for to read TIFF directory (fetch tag value)", true},
        {"failed to ALLOCATE memory in ReadDirEntryArray", true},
        {"Failed to allocate memory for the image", false},
        {"Not enough memory (fetch tag value)", false},
        // The names are matched exactly.
        {"Failed to allocate: Fetch Tag Value", false},
        {"Failed to alloc", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSuppressedCodecError(wxString::FromUTF8(c.text)), c.suppressed) << c.text;
}

// A GUI thread of the test's own: posted functions wait in a queue until
// the test runs them.
class PostedQueue {
public:
    bool Post(std::function<void()> function)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(function));
        return true;
    }
    bool RunOne()
    {
        std::function<void()> function;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_queue.empty())
                return false;
            function = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Called after the lock is released, because a function that posts again would otherwise
        // wait for a mutex its own thread holds.
        function();
        return true;
    }
    size_t Size()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queue.size();
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
};

bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 5000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asks once more, so that a condition met during the last sleep still counts. The loop gives
    // up after 5000 sleeps of at least a millisecond.
    return done();
}

TEST(RetryQuestion, WorkerWaitsForTheAnswerGivenOnTheGuiThread)
{
    PostedQueue queue;
    std::atomic<int> asked{0};
    RetryQuestionGate gate([&](std::function<void()> f) { return queue.Post(std::move(f)); },
                           [&](const wxString& question) {
                               ++asked;
                               return question == "disk full\nRetry?";
                           });
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = gate.AskFromAnyThread("disk full\nRetry?", false) ? 1 : 0; });
    ASSERT_TRUE(WaitFor([&] { return queue.Size() == 1; }));
    // Still the starting value: the worker writes 0 or 1 only when AskFromAnyThread returns.
    EXPECT_EQ(answer.load(), -1);
    EXPECT_EQ(asked.load(), 0);
    EXPECT_TRUE(queue.RunOne());
    worker.join();
    EXPECT_EQ(answer.load(), 1);
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(gate.GetPendingCount(), 0u);
}

TEST(RetryQuestion, CancelAnswersNoAndTheQuestionIsNeverShown)
{
    PostedQueue queue;
    std::atomic<int> asked{0};
    RetryQuestionGate gate([&](std::function<void()> f) { return queue.Post(std::move(f)); },
                           [&](const wxString&) {
                               ++asked;
                               return true;
                           });
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = gate.AskFromAnyThread("write failed", false) ? 1 : 0; });
    // The question must be registered before the cancel, or there would be nothing to answer.
    ASSERT_TRUE(WaitFor([&] { return gate.GetPendingCount() == 1; }));
    // The abort of the save answers for the waiting thread.
    gate.CancelPending();
    // Once the worker has ended its question has surely been posted, even if the cancel came just
    // before the posting.
    worker.join();
    EXPECT_EQ(answer.load(), 0);
    // The posted question comes later and shows nothing.
    EXPECT_TRUE(queue.RunOne());
    EXPECT_EQ(asked.load(), 0);
}

TEST(RetryQuestion, OnTheGuiThreadTheQuestionIsAskedAtOnce)
{
    int posted = 0;
    RetryQuestionGate gate([&](std::function<void()>) { return ++posted > 0; }, [](const wxString&) { return false; });
    // Waiting here would block the very thread that has to run the posted question.
    EXPECT_FALSE(gate.AskFromAnyThread("x", true));
    EXPECT_EQ(posted, 0);
}

TEST(RetryQuestion, NoWayToReachTheGuiThreadAnswersNo)
{
    // If posting fails nobody will ever answer, so the gate must not wait. The question function
    // would say yes, so a no shows that its answer was not used.
    RetryQuestionGate gate([](std::function<void()>) { return false; }, [](const wxString&) { return true; });
    EXPECT_FALSE(gate.AskFromAnyThread("x", false));
}

} // namespace
