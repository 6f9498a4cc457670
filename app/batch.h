// The program's document selection. While an image is open the selection
// is exactly that image's document (the current document); the views, the
// image commands and Save As ask it for the documents to act on.
//
// The current document belongs to the document manager; making another one
// current can delete the one it replaces.
#pragma once

#include <wx/string.h>

#include "common/docselection.h"
#include "foundation/qelthread.h"

class FilterDoc;

class BatchDoc : public amFilterDocSelection {
public:
    // No selection list, no current document, file name the translated
    // "Untitled" (views not notified).
    BatchDoc();
    ~BatchDoc() override;

    // Deletes the current document first when asked and one exists.
    void SetCurrentDocument(FilterDoc* document, bool deletePrevious);
    FilterDoc* GetCurrentDocument() const { return m_currentDocument; }

    // 1 while a current document is set; otherwise the base count.
    int GetSelectionCount() const override;
    // The current document as a one-item list shared by every call, or the
    // base selection list.
    DynList<FilterDoc>* GetSelection() const override;

    // Stores the flag; a change updates the window title.
    void Modify(bool modified) override;
    // The application owns the selection: it stays when its last view goes.
    void OnChangedViewList() override {}

    // Reloads every document whose file is the file (same full path, letter
    // case counted): after a save over that file.
    void ReloadDocumentsOfFile(const wxString& fileName);

private:
    FilterDoc* m_currentDocument = nullptr;
    mutable QelThreadLock m_selectionLock{"bd::gs"};
};

// Submits the document's "Reload Image" command when its file is the given
// file.
void ReloadDocumentIfFile(FilterDoc* document, const wxString& fileName);
