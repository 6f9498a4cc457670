// The modal window in which the user adjusts the crop of an image to new
// proportions: the picture with the crop area (CropControl), an
// explanation, "Maximize" and OK / Cancel. The side panel with the
// proportion fields and "Lock selection" is built but has no function yet;
// the one caller hides it.
//
// CropWindowBase builds the controls and connects each control event to a
// virtual handler that lets the event pass; CropWindow fills the handlers.
#pragma once

#include <wx/dialog.h>

#include "foundation/geometry.h"

class CropControl;
class QelImage;
class wxButton;
class wxCheckBox;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

// The picture that the crop window shows and lets the user crop: its size
// in pixels, and the whole picture drawn scaled into a rectangle of the
// window's image. The new-size panel implements it over a document.
class CropImageProvider {
public:
    virtual ~CropImageProvider() = default;
    virtual void GetSize(int& width, int& height) const = 0;
    virtual void DrawImage(QelImage& target, int x, int y, int width, int height) = 0;
};

// The smallest size of the window and of its picture.
constexpr int kCropWindowMinSide = 400;
constexpr int kCropControlMinSide = 300;

class CropWindowBase : public wxDialog {
public:
    CropWindowBase(wxWindow* parent, wxWindowID id, const wxString& title, long style);
    ~CropWindowBase() override;

    CropControl* GetCropControl() const { return m_cropControl; }
    wxPanel* GetSidePanel() const { return m_sidePanel; }
    wxStaticText* GetExplanation() const { return m_explanation; }
    wxButton* GetMaximizeButton() const { return m_maximizeButton; }
    wxButton* GetOkButton() const { return m_okButton; }
    wxButton* GetCancelButton() const { return m_cancelButton; }

protected:
    virtual void OnProportionWidthText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnProportionHeightText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMaximize(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }

    wxPanel* m_sidePanel = nullptr;
    wxTextCtrl* m_proportionWidth = nullptr;
    wxTextCtrl* m_proportionHeight = nullptr;
    wxCheckBox* m_lockSelection = nullptr;
    wxStaticText* m_explanation = nullptr;
    CropControl* m_cropControl = nullptr;
    wxButton* m_maximizeButton = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
};

class CropWindow : public CropWindowBase {
public:
    // The selection is in fractions of the picture; it is read now and
    // written when the window ends with OK.
    CropWindow(wxWindow* parent, const wxString& title, CropImageProvider* provider, DoubleRect* selection,
               bool showSidePanel);

protected:
    void OnProportionWidthText(wxCommandEvent&) override {}
    void OnProportionHeightText(wxCommandEvent&) override {}
    void OnMaximize(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    DoubleRect* m_result;
};
