// Steps that several scenarios take, each as a person takes it in the main
// window: set the new size, choose a method, wait for the preview, Save As
// through the saving dialog.
#pragma once

#include <string>

#include <wx/string.h>

class FilterDoc;
class Script;
class SaveDialog;
class amDestSizePanel;
class wxWindow;

// The parts of the main window the steps point at (GUI thread only).
FilterDoc* CurrentDocument();
amDestSizePanel* SizePanel();
wxWindow* WidthField();
wxWindow* ActivePreview();

// The window at a size a person would give it (there is no window manager
// to do it): the whole side panel in view.
void ArrangeWindow(Script& script);
// The output size in pixels of the current document.
std::pair<unsigned, unsigned> OutputSize(Script& script);
// Types the width into the new-size panel in the unit it shows.
void SetWidth(Script& script, const std::string& width);
// Picks the unit of the new size in its list ("pixels", "percent", ...).
void ChooseSizeUnit(Script& script, const wxString& unit);
// Picks the resize method in the method section's list by its name.
void ChooseMethod(Script& script, const wxString& name);
// The current document's method as the list names it.
std::string MethodName(Script& script);
// Waits until the preview of what is shown has been rendered (after a step
// that waited for its change to be taken).
bool WaitForPreview(Script& script, int ms = 30000);

// How Save As is asked for: File, Save As... from the menu, or Ctrl+S.
enum class SaveCommand { kMenu, kKeyboard };

// Save As: the file dialog is answered with the path and the file type of
// the extension, then the saving dialog runs the job. With a screenshot
// name, the dialog is photographed at the end. Returns the label of the
// dialog's button at the end ("Done" or "Close"), after clicking it; empty
// when the dialog never came.
std::string SaveAs(Script& script, const std::string& path, const std::string& extension,
                   const std::string& screenshot = std::string(), SaveCommand command = SaveCommand::kMenu);
