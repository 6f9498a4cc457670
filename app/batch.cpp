/*
 * Keeps the documents that commands act on and saves the list of batch items. A current document
 * takes precedence: GetSelection then wraps it in one shared list instead of returning the base
 * selection. Batch items are a separate, owned list that the destructor closes. Saving runs from
 * SaveAs through the framework's OnSaveDocument to DoSaveDocument, which gathers the command texts
 * and leaves formatting and writing to the batch file functions.
 */
#include "app/batch.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "app/app.h"
#include "common/filterdoc.h"
#include "foundation/filesys.h"
#include "foundation/translate.h"

namespace {

// The one-item list of the current document. It never owns the document:
// it is emptied before it goes.
class OneItemList {
public:
    ~OneItemList()
    {
        if (m_list)
            m_list->RemoveAll();
    }
    DynList<FilterDoc>& Get()
    {
        if (!m_list)
            m_list = std::make_unique<DynList<FilterDoc>>();
        return *m_list;
    }

private:
    std::unique_ptr<DynList<FilterDoc>> m_list;
};

OneItemList g_oneItemList;

// A document the batch owns: the manager that lists it closes it (its
// views go with it), one that no manager lists is deleted here.
void CloseBatchItem(FilterDoc* document)
{
    wxDocManager* manager = document->GetDocumentManager();
    if (manager && manager->GetDocuments().Member(document))
        manager->CloseDocument(document, true);
    else
        delete document;
}

} // namespace

BatchDoc::BatchDoc()
{
    SetFilename(TranslateText("Untitled"), false);
}

BatchDoc::~BatchDoc()
{
    for (uint64_t i = 0; i < m_items.Count(); ++i)
        CloseBatchItem(m_items.Get(i));
    // The documents are gone by now; emptying the list keeps its own destruction from touching
    // them.
    m_items.RemoveAll();
}

void BatchDoc::SetCurrentDocument(FilterDoc* document, bool deletePrevious)
{
    // The last test matters: making the current document current again must not delete it and then
    // keep the dangling pointer.
    if (deletePrevious && m_currentDocument && m_currentDocument != document)
        delete m_currentDocument;
    m_currentDocument = document;
}

int BatchDoc::GetSelectionCount() const
{
    if (m_currentDocument)
        return 1;
    return amFilterDocSelection::GetSelectionCount();
}

DynList<FilterDoc>* BatchDoc::GetSelection() const
{
    // Held while the shared list is compared and refilled; the member is mutable because this
    // method is const.
    QelThreadLocker locker(m_selectionLock, __LINE__, __FILE__);
    if (!m_currentDocument)
        return amFilterDocSelection::GetSelection();
    DynList<FilterDoc>& list = g_oneItemList.Get();
    // An unchanged list is returned as it is. After a switch from document A to B, the first call
    // drops A and appends B, so a caller still holding the pointer then sees B.
    if (list.Count() == 1 && list.Get(0) == m_currentDocument)
        return &list;
    list.RemoveAll();
    list.Append(m_currentDocument);
    return &list;
}

void BatchDoc::Modify(bool modified)
{
    // Taken before the flag is stored, as afterwards the two values would be equal and the title
    // would never be updated.
    const bool changed = modified != IsModified();
    wxDocument::Modify(modified);
    if (!changed)
        return;
    if (LattixApp* app = GetLattixApp())
        app->UpdateTitle();
}

void BatchDoc::ReloadDocumentsOfFile(const wxString& fileName)
{
    for (uint64_t i = 0; i < m_items.Count(); ++i)
        ReloadDocumentIfFile(m_items.Get(i), fileName);
    if (m_currentDocument)
        ReloadDocumentIfFile(m_currentDocument, fileName);
}

void BatchDoc::AddItem(FilterDoc* document)
{
    if (document)
        m_items.Append(document);
}

void BatchDoc::SetFileSystem(std::unique_ptr<FileSys> fileSys)
{
    m_fileSys = std::move(fileSys);
}

// Created on first use, unless SetFileSystem has already supplied one.
FileSys& BatchDoc::GetFileSystem()
{
    if (!m_fileSys)
        m_fileSys.reset(CreateFileSys());
    return *m_fileSys;
}

bool BatchDoc::SaveAs()
{
    const wxFileName current(GetFilename());
    FileDialogRequest request;
    request.kind = kSaveFileDialog;
    request.parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    request.title = TranslateText("Save Batch As");
    request.folder = current.GetPath(wxPATH_GET_VOLUME);
    request.defaultFile = current.GetName();
    request.wildcard = GetBatchFileFilter();
    request.changeFolder = true;
    const FileDialogAnswer answer = GetFileDialogRunner()(request);
    if (!answer.ok)
        return true;
    wxFileName chosen(answer.path);
    if (!chosen.IsOk())
        return false;
    if (!chosen.HasExt())
        chosen.SetExt(kBatchFileExtension);
    const wxString path = chosen.GetFullPath();
    // Name and flag are set before writing, so OnSaveDocument works on the chosen path.
    SetFilename(path, false);
    Modify(true);
    // Clears the modified flag and keeps the name when the file was written.
    return OnSaveDocument(path);
}

bool BatchDoc::DoSaveDocument(const wxString& fileName)
{
    wxBusyCursor busy;
    std::vector<wxString> commands;
    commands.reserve(m_items.Count());
    for (uint64_t i = 0; i < m_items.Count(); ++i)
        commands.push_back(GetDocumentCommandLine(*m_items.Get(i)));
    // A formatting failure is logged here, whereas WriteBatchFile logs its own failures, so
    // neither is reported twice.
    std::string content;
    if (!FormatBatchFile(commands, m_settings, content)) {
        wxLogError("%s", TranslateText("Saving batch failed."));
        return false;
    }
    return WriteBatchFile(GetFileSystem(), fileName, content);
}

void ReloadDocumentIfFile(FilterDoc* document, const wxString& fileName)
{
    if (!document)
        return;
    // Both names are made absolute before comparing: with /photos as the working folder, "a.png"
    // and "/photos/a.png" are the same file.
    wxFileName own(document->GetFilename());
    own.MakeAbsolute();
    wxFileName other(fileName);
    other.MakeAbsolute();
    if (own.GetFullPath() == other.GetFullPath())
        document->ReloadImage();
}
