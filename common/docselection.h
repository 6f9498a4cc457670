// The document that stands for the documents a command acts on: panels and
// menus ask it for its documents and apply a size, a method, a preset or a
// profile to each. A derived class supplies the list (the application's
// batch document, whose one member is the current image's document). Every
// FilterDoc names its selection as its owner, so that changes to a document
// mark the selection modified and reach the views attached to it.
//
// The selection owns the list object; deleting the list frees only its
// array, so the documents in it are deleted by whoever owns them.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/docview.h>

#include "foundation/ptrlist.h"

class FilterDoc;

class amFilterDocSelection : public wxDocument {
public:
    amFilterDocSelection();
    ~amFilterDocSelection() override;

    // Number of documents in the list; 0 without a list.
    virtual int GetSelectionCount() const;
    // The list, or null.
    virtual DynList<FilterDoc>* GetSelection() const;

    // The first document, or null when none is selected.
    FilterDoc* GetFirstSelected() const;
    // The document at the index; null for an index outside the list.
    FilterDoc* GetSelected(int index) const;
    // The document when exactly one is selected, else null.
    FilterDoc* GetSingleSelected() const;
    // True when nothing is selected or every selected document's method has
    // the first one's id (documents without a method only match each other).
    bool HaveSameMethod() const;
    // HaveSameMethod, and every document's values equal the first one's.
    bool HaveSameSettings() const;

protected:
    // For derived classes: the selection takes the list.
    void SetSelectionList(std::unique_ptr<DynList<FilterDoc>> list);

private:
    std::unique_ptr<DynList<FilterDoc>> m_selectionList;

    wxDECLARE_ABSTRACT_CLASS(amFilterDocSelection);
};
