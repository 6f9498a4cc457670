/*
 * Long operations report their progress through a start, update, end sequence that shares one
 * static state. Starting only records the time; it is a later update that creates the dialog
 * through the provider, once the delay has passed, and from then on passes on values at a limited
 * rate. An update returns false only when the dialog itself does, so without a dialog an operation
 * always runs on.
 */
#include "common/openprogress.h"

#include <wx/thread.h>

#include "foundation/clock.h"
#include "foundation/translate.h"

namespace {

// The one operation in progress; touched on the main thread only.
struct ProgressState {
    ProgressDialogProvider* provider = nullptr;
    bool enabled = false;
    wxString message;
    bool abortAllowed = false;
    bool running = false;       // the stopwatch runs
    int64_t startTime = 0;
    std::unique_ptr<ProgressDialogView> dialog;
    int64_t lastUpdate = 0;
    float lastFraction = 0;
};

ProgressState& State()
{
    static ProgressState state;
    return state;
}

int64_t Now()
{
    ProgressState& state = State();
    // The start time and every later reading must come from the same clock, so a provider's own
    // clock takes precedence.
    return state.provider ? state.provider->GetMilliseconds() : GetMilliseconds();
}

} // namespace

int64_t ProgressDialogProvider::GetMilliseconds()
{
    return ::GetMilliseconds();
}

void SetProgressDialogProvider(ProgressDialogProvider* provider)
{
    if (!wxIsMainThread())
        return;
    ProgressState& state = State();
    // The dialog came from the old provider, so it is closed before that provider is replaced.
    state.dialog.reset();
    state.provider = provider;
}

ProgressDialogProvider* GetProgressDialogProvider()
{
    return State().provider;
}

void EnableProgressDialogs(bool enable)
{
    State().enabled = enable;
}

bool AreProgressDialogsEnabled()
{
    return State().enabled;
}

void StartProgressDialog(const wxString& message, bool abortAllowed)
{
    ProgressState& state = State();
    if (!state.enabled || !wxIsMainThread())
        return;
    state.abortAllowed = abortAllowed;
    state.message = message;
    state.lastUpdate = 0;
    state.lastFraction = 0;
    state.running = true;
    state.startTime = Now();
    state.dialog.reset();
}

void EndProgressDialog()
{
    if (!wxIsMainThread())
        return;
    ProgressState& state = State();
    state.running = false;
    state.dialog.reset();
}

bool IsProgressDialogShown()
{
    return State().dialog != nullptr;
}

bool UpdateProgressDialog(float fraction)
{
    ProgressState& state = State();
    if (!wxIsMainThread() || !state.enabled || !state.running)
        return true;
    if (fraction >= 1) {
        EndProgressDialog();
        return true;
    }
    const int64_t now = Now();
    if (!state.dialog && state.provider && now - state.startTime >= kProgressShowDelayMs) {
        const int style = kProgressStyle | (state.abortAllowed ? kProgressCanAbort : 0);
        state.dialog = state.provider->CreateDialog(TranslateText("Progress"), state.message, kProgressRange, style);
    }
    if (!state.dialog)
        return true;
    // The interval depends on the previously shown fraction, so after a pulse the next update may
    // follow in 100 ms. An update that comes too early returns true without asking the dialog, and
    // an abort is noticed only at the next one that gets through.
    const int64_t interval = state.lastFraction < 0 ? kProgressPulseIntervalMs : kProgressUpdateIntervalMs;
    if (now - state.lastUpdate < interval)
        return true;

    state.lastFraction = fraction;
    bool goOn;
    if (fraction >= 0)
        goOn = state.dialog->Update(static_cast<int>(fraction * static_cast<float>(kProgressRange)), state.message);
    else
        goOn = state.dialog->Pulse(state.message);
    state.lastUpdate = now;
    return goOn;
}
