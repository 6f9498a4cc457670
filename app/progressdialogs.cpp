/*
 * Puts wxProgressDialog behind the ProgressDialogView interface. InstallProgressDialogs registers
 * the provider, whose CreateDialog wraps a new toolkit dialog in a view for each request.
 */
#include "app/progressdialogs.h"

#include <wx/app.h>
#include <wx/progdlg.h>

namespace {

class ToolkitProgressView : public ProgressDialogView {
public:
    // The dialog is a member, so it lives and closes with the view; without an application object
    // it gets no parent.
    ToolkitProgressView(const wxString& title, const wxString& message, int range, int style)
        : m_dialog(title, message, range, wxTheApp ? wxTheApp->GetTopWindow() : nullptr, style)
    {
    }
    bool Update(int value, const wxString& message) override { return m_dialog.Update(value, message); }
    bool Pulse(const wxString& message) override { return m_dialog.Pulse(message); }

private:
    wxProgressDialog m_dialog;
};

// CreateDialog passes style on unconverted, so the bits must match.
static_assert(kProgressCanAbort == wxPD_CAN_ABORT && kProgressAppModal == wxPD_APP_MODAL &&
                  kProgressAutoHide == wxPD_AUTO_HIDE && kProgressSmooth == wxPD_SMOOTH,
              "the style bits are the toolkit's");

} // namespace

std::unique_ptr<ProgressDialogView> ToolkitProgressDialogs::CreateDialog(const wxString& title,
                                                                         const wxString& message, int range,
                                                                         int style)
{
    return std::make_unique<ToolkitProgressView>(title, message, range, style);
}

void InstallProgressDialogs()
{
    // Static because its address is handed over and must stay valid after the return.
    static ToolkitProgressDialogs provider;
    SetProgressDialogProvider(&provider);
    EnableProgressDialogs(true);
}
