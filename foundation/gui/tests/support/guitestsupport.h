// Helpers of the GUI tests: pumping the toolkit's events without a main
// loop until something happened, answering modal dialogs, and a watchdog
// for a dialog that a test shows for real.
#pragma once

#include <functional>

#include <wx/modalhook.h>

class wxDialog;

// Processes events until done() holds; false after ms milliseconds.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000);
// Processes events for a while (for effects that must not happen).
void PumpFor(int ms);
// Handles the events that are waiting now.
void PumpPending();

// Answers the modal dialogs (message boxes included) shown while it lives.
// The function returns the dialog's result without showing it, or
// wxID_NONE to really show it (then drive it with CallAfter from inside).
class DialogAnswer : public wxModalDialogHook {
public:
    explicit DialogAnswer(std::function<int(wxDialog*)> answer);
    ~DialogAnswer() override;

    int GetShownCount() const { return m_shown; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> m_answer;
    int m_shown = 0;
};

// True while a DialogAnswer lives: the program's catch-all hook then keeps
// out of the way (it would cancel the dialogs that a test lets show).
bool IsAnsweringDialogs();

// Ends the dialog's modal loop with wxID_ABORT after ms milliseconds, in
// case simulated input misses it.
void ArmDialogWatchdog(wxDialog* dialog, int ms = 5000);
