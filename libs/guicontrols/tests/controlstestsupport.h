// Helpers of the control tests: pumping the toolkit's events until
// something happened, answering modal dialogs, placing the pointer and
// grabbing a window's pixels.
#pragma once

#include <functional>

#include <wx/gdicmn.h>
#include <wx/modalhook.h>
#include <wx/string.h>

class wxDialog;
class wxWindow;

// Processes events until done() holds; false after ms milliseconds.
bool PumpUntil(const std::function<bool()>& done, int ms = 5000);
// Processes events for a while (for effects that must not happen).
void PumpFor(int ms);

// Answers the modal dialogs shown while it lives. The function returns the
// dialog's result without showing it, or wxID_NONE to really show it (then
// drive it with CallAfter from inside).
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

// Moves the pointer out of the way (the top left corner of the screen).
void ParkPointer();
// Clicks with the left button at a point of the window (client coordinates).
void ClickAt(wxWindow* window, const wxPoint& point);

// Writes the window as it is on the screen to screenshots/<name>.png in the
// test's working folder, for a person to look at. Grabbed from the display
// by ImageMagick's import (the toolkit's screen and window DCs missed parts
// of some windows); false when that fails.
bool SaveScreenshot(wxWindow* window, const wxString& name);
