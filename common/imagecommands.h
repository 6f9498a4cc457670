// Undoable commands on a document's source image: crop, flips, quarter
// turns, and the reset and reload that cannot be undone. Each changes the
// document image's transform (and, where the output size depends on it,
// the size settings), sets the line cache up again, marks the document
// modified and tells the views through an amUpdateViewHint.
//
// knCommandProcessor names the commands in the user's language in the Undo
// and Redo items of the Edit menu.
//
// Commands run on the GUI thread. While the preview navigator waits for its
// render pass to stop, commands refuse to run (the application installs the
// question with SetRenderStopQuery).
#pragma once

#include <wx/cmdproc.h>
#include <wx/string.h>

#include "foundation/imagerect.h"

class FilterDoc;
class wxView;

enum FilterCommandKind : int {
    kCommandCrop = 1,        // keeps the output's scale
    kCommandCropExtend = 2,  // keeps the output's size
    kCommandFlipHorizontal = 3,
    kCommandFlipVertical = 4,
    kCommandRotateLeft = 5,
    kCommandRotateRight = 6,
    kCommandResetImage = 7,  // cannot be undone
    kCommandReloadImage = 8, // cannot be undone
};

// The English name of a command kind (translated where it is shown).
const char* GetFilterCommandName(int kind);

// Asks whether the preview is stopping its render pass; a command must not
// run inside that wait. Null (the default) means never.
using RenderStopQuery = bool (*)();
void SetRenderStopQuery(RenderStopQuery query);
bool IsRenderStopping();

class amFilterCommand : public wxCommand {
public:
    // The rectangle is the crop in fractions (or pixels) of the document's
    // current view (crop kinds only); the view is the navigator view that issued a flip
    // or a turn, or null.
    amFilterCommand(int kind, FilterDoc* document, wxView* view = nullptr, const ImageRect& rect = ImageRect());

    bool Do() override;
    bool Undo() override;

    // Runs the command in the do or the undo direction; true when it ran.
    bool Apply(bool undo);

    int GetKind() const { return m_kind; }
    FilterDoc* GetDocument() const { return m_document; }
    const ImageRect& GetRect() const { return m_rect; }
    // The relative crop a crop command replaced.
    const ImageRect& GetUndoRect() const { return m_undoRect; }
    wxView* GetView() const { return m_view; }

private:
    // The navigator selection follows the picture through a change of the
    // view by the quarter turns and the mirror.
    void TransformSelection(int quarterTurns, bool mirrored);
    // Sets the relative crop; with keepScale the absolute sizes follow the
    // change of the cropped size.
    void CropTo(const ImageRect& relative, bool keepScale);

    int m_kind;
    FilterDoc* m_document;
    ImageRect m_rect;
    ImageRect m_undoRect;
    wxView* m_view;
};

class knCommandProcessor : public wxCommandProcessor {
public:
    // maxCommands -1: no limit.
    explicit knCommandProcessor(int maxCommands = -1);

    // Labels and enables the Undo (wxID_UNDO) and Redo (wxID_REDO) items of
    // the Edit menu; nothing without one.
    void SetMenuStrings() override;
    // "Undo Crop", "Can't Undo Reset Image", or "Undo" without a current
    // command, translated, with the undo accelerator.
    wxString GetUndoMenuText() const;
    // "Redo Crop" for the command after the current one, or "Redo",
    // translated, with the redo accelerator.
    wxString GetRedoMenuText() const;

private:
    wxDECLARE_DYNAMIC_CLASS(knCommandProcessor);
};
