#include "app/batch.h"

#include <memory>

#include <wx/filename.h>

#include "app/app.h"
#include "common/filterdoc.h"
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

} // namespace

BatchDoc::BatchDoc()
{
    SetFilename(TranslateText("Untitled"), false);
}

BatchDoc::~BatchDoc() = default;

void BatchDoc::SetCurrentDocument(FilterDoc* document, bool deletePrevious)
{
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
    QelThreadLocker locker(m_selectionLock, __LINE__, __FILE__);
    if (!m_currentDocument)
        return amFilterDocSelection::GetSelection();
    DynList<FilterDoc>& list = g_oneItemList.Get();
    if (list.Count() == 1 && list.Get(0) == m_currentDocument)
        return &list;
    list.RemoveAll();
    list.Append(m_currentDocument);
    return &list;
}

void BatchDoc::Modify(bool modified)
{
    const bool changed = modified != IsModified();
    wxDocument::Modify(modified);
    if (!changed)
        return;
    if (LattixApp* app = GetLattixApp())
        app->UpdateTitle();
}

void BatchDoc::ReloadDocumentsOfFile(const wxString& fileName)
{
    if (m_currentDocument)
        ReloadDocumentIfFile(m_currentDocument, fileName);
}

void ReloadDocumentIfFile(FilterDoc* document, const wxString& fileName)
{
    if (!document)
        return;
    wxFileName own(document->GetFilename());
    own.MakeAbsolute();
    wxFileName other(fileName);
    other.MakeAbsolute();
    if (own.GetFullPath() == other.GetFullPath())
        document->ReloadImage();
}
