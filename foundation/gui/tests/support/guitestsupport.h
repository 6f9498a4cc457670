// Helpers of the GUI tests: pumping the toolkit's events without a main
// loop until something happened, answering modal dialogs, a watchdog for a
// dialog that a test shows for real, and screenshots for a person to look
// at.
#pragma once

#include <functional>

#include <wx/modalhook.h>
#include <wx/string.h>

class wxDialog;
class wxWindow;

// Processes events until done() holds; false after ms milliseconds.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000);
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

// Writes the window as it is on the screen to screenshots/<name>.png in the
// test's working folder, and its path to *path when given. Grabbed from the
// display by ImageMagick's import (the toolkit's screen and window DCs
// missed parts of some windows); false when there is no window or the grab
// fails.
bool SaveScreenshot(wxWindow* window, const wxString& name, wxString* path = nullptr);
