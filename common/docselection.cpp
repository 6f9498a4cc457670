/*
 * Answers questions about the documents a command acts on: how many there are, which one stands at
 * an index, and whether they agree in method and settings. The queries go through the virtual
 * count and list getters, so a derived class that overrides one must keep the other in step.
 * Comparisons take document 0 as the reference, and settings are compared only once the methods
 * agree.
 */
#include "common/docselection.h"

#include "common/filter.h"
#include "common/filterdoc.h"

wxIMPLEMENT_ABSTRACT_CLASS(amFilterDocSelection, wxDocument);

namespace {

// As presets compare: the same number of values and every pair equal.
bool SameValues(const amMethodSettings& a, const amMethodSettings& b)
{
    // Equal counts must be established first, as the loop uses the same index on both sides.
    if (a.GetSettingCount() != b.GetSettingCount())
        return false;
    for (int i = 0; i < a.GetSettingCount(); ++i) {
        if (!a.GetSetting(i)->IsEqual(*b.GetSetting(i)))
            return false;
    }
    return true;
}

} // namespace

amFilterDocSelection::amFilterDocSelection() : wxDocument(nullptr) {}

amFilterDocSelection::~amFilterDocSelection() = default;

int amFilterDocSelection::GetSelectionCount() const
{
    return m_selectionList ? static_cast<int>(m_selectionList->Count()) : 0;
}

DynList<FilterDoc>* amFilterDocSelection::GetSelection() const
{
    return m_selectionList.get();
}

void amFilterDocSelection::SetSelectionList(std::unique_ptr<DynList<FilterDoc>> list)
{
    // Replacing the list destroys the old list object, so a pointer obtained earlier from
    // GetSelection is no longer valid.
    m_selectionList = std::move(list);
}

FilterDoc* amFilterDocSelection::GetFirstSelected() const
{
    return GetSelectionCount() != 0 ? GetSelected(0) : nullptr;
}

FilterDoc* amFilterDocSelection::GetSelected(int index) const
{
    const DynList<FilterDoc>* list = GetSelection();
    if (!list || index < 0 || static_cast<uint64_t>(index) >= list->Count())
        return nullptr;
    return list->Get(static_cast<uint64_t>(index));
}

FilterDoc* amFilterDocSelection::GetSingleSelected() const
{
    return GetSelectionCount() == 1 ? GetSelected(0) : nullptr;
}

bool amFilterDocSelection::HaveSameMethod() const
{
    const int count = GetSelectionCount();
    if (count == 0)
        return true;
    const FilterDoc* first = GetSelected(0);
    const Filter* method = first ? first->GetFilter() : nullptr;
    for (int i = 1; i < count; ++i) {
        const FilterDoc* other = GetSelected(i);
        const Filter* otherMethod = other ? other->GetFilter() : nullptr;
        if (!method || !otherMethod) {
            // Two missing methods match and the loop goes on; one missing method against a present
            // one is a difference.
            if (method != otherMethod)
                return false;
            continue;
        }
        if (otherMethod->GetId() != method->GetId())
            return false;
    }
    return true;
}

bool amFilterDocSelection::HaveSameSettings() const
{
    if (!HaveSameMethod())
        return false;
    const int count = GetSelectionCount();
    const FilterDoc* first = count ? GetSelected(0) : nullptr;
    const Filter* method = first ? first->GetFilter() : nullptr;
    // HaveSameMethod has passed, so if the first document has no method none of the others has
    // one, and there are no values to compare.
    if (!method)
        return true;
    for (int i = 1; i < count; ++i) {
        const FilterDoc* document = GetSelected(i);
        const Filter* other = document ? document->GetFilter() : nullptr;
        if (!other || !SameValues(*method, *other))
            return false;
    }
    return true;
}
