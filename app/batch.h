// The program's document selection. While an image is open the selection
// is exactly that image's document (the current document); the views, the
// image commands and Save As ask it for the documents to act on.
//
// The current document belongs to the document manager; making another one
// current can delete the one it replaces.
//
// The selection also holds a list of batch items (documents it owns) with
// the batch settings, and saves them as a batch file through its own "Save
// Batch As" dialog (batchfile.h). Nothing in the program fills the list or
// asks for the save yet.
#pragma once

#include <memory>

#include <wx/string.h>

#include "app/batchfile.h"
#include "common/docselection.h"
#include "foundation/qelthread.h"
#include "libs/wxkt/src/imageapp/gui/filedialogs.h"

class FileSys;
class FilterDoc;

class BatchDoc : public amFilterDocSelection {
public:
    // No selection list, no current document, no items, the default batch
    // settings, file name the translated "Untitled" (views not notified).
    BatchDoc();
    // Closes every batch item (through the document manager that lists
    // it, else directly). The current document is not touched.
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

    // Reloads every batch item, then the current document, whose file is
    // the file (same full path, letter case counted): after a save over
    // that file.
    void ReloadDocumentsOfFile(const wxString& fileName);

    // The batch takes the document over and appends it to its items.
    void AddItem(FilterDoc* document);
    const DynList<FilterDoc>& GetItems() const { return m_items; }
    const BatchSettings& GetBatchSettings() const { return m_settings; }
    void SetBatchSettings(const BatchSettings& settings) { m_settings = settings; }

    // "Save Batch As": asks for a file name (the extension "amb" added when
    // the name has none), marks the batch modified and saves it there.
    // True after a save and after a cancelled dialog; false when the name
    // is no file name or the save failed.
    bool SaveAs() override;

    // Where the batch file is written; the platform's file system until a
    // test gives another.
    void SetFileSystem(std::unique_ptr<FileSys> fileSys);
    FileSys& GetFileSystem();

protected:
    // Writes the batch file under the busy cursor; true when it stands
    // whole under the name.
    bool DoSaveDocument(const wxString& fileName) override;

private:
    FilterDoc* m_currentDocument = nullptr;
    mutable QelThreadLock m_selectionLock{"bd::gs"};
    BatchSettings m_settings;
    // Owned; closed by the destructor.
    DynList<FilterDoc> m_items;
    std::unique_ptr<FileSys> m_fileSys;
};

// Submits the document's "Reload Image" command when its file is the given
// file.
void ReloadDocumentIfFile(FilterDoc* document, const wxString& fileName);

