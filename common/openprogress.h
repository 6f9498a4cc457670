// The progress dialog of long operations on source images (opening an
// image, scanning folders): shown only on the main thread, only after a
// second has passed, and updated at most once a second (ten times a second
// while it pulses). The dialog itself comes from a provider that the
// application installs (the toolkit's progress dialog with the main frame
// as parent); this layer never touches a window, so tests install a fake
// provider with a clock of their own.
//
// One operation at a time: the state is process-wide and belongs to the
// main thread; on any other thread the functions do nothing.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

// The gauge's range.
constexpr int kProgressRange = 32000;
// Style bits of the dialog: application-modal, auto-hide and smooth, and
// the abort button when aborting is allowed (the toolkit's wxPD_* values).
constexpr int kProgressCanAbort = 0x0001;
constexpr int kProgressAppModal = 0x0002;
constexpr int kProgressAutoHide = 0x0004;
constexpr int kProgressSmooth = 0x0020;
constexpr int kProgressStyle = kProgressAppModal | kProgressAutoHide | kProgressSmooth;

// No dialog before this many milliseconds have passed since the start.
constexpr int64_t kProgressShowDelayMs = 1000;
// Least time between two updates of the dialog, and while it pulses.
constexpr int64_t kProgressUpdateIntervalMs = 1000;
constexpr int64_t kProgressPulseIntervalMs = 100;

// A shown progress dialog. Destroying it closes it.
class ProgressDialogView {
public:
    virtual ~ProgressDialogView() = default;
    // Sets the gauge (0..range) and the message; false when the user asked
    // to abort.
    virtual bool Update(int value, const wxString& message) = 0;
    // Moves an indeterminate gauge; false when the user asked to abort.
    virtual bool Pulse(const wxString& message) = 0;
};

class ProgressDialogProvider {
public:
    virtual ~ProgressDialogProvider() = default;
    // A new dialog with the title, message, range and style bits; null when
    // none can be shown.
    virtual std::unique_ptr<ProgressDialogView> CreateDialog(const wxString& title, const wxString& message,
                                                             int range, int style) = 0;
    // Milliseconds of a monotonic clock.
    virtual int64_t GetMilliseconds();
};

// Installs the provider (not owned; null: none, no dialog is shown). An
// open dialog is closed first.
void SetProgressDialogProvider(ProgressDialogProvider* provider);
ProgressDialogProvider* GetProgressDialogProvider();
// Off until the application switches the dialogs on at start-up.
void EnableProgressDialogs(bool enable);
bool AreProgressDialogsEnabled();

// Starts an operation: stores the message and whether aborting is allowed,
// starts the stopwatch, and closes a dialog left from an earlier operation.
void StartProgressDialog(const wxString& message, bool abortAllowed);
// Reports the fraction done (negative: unknown, the gauge pulses). A
// fraction of 1 or more ends the operation. False when the user aborted.
bool UpdateProgressDialog(float fraction);
// Ends the operation and closes the dialog.
void EndProgressDialog();
// Whether a dialog is shown now.
bool IsProgressDialogShown();
