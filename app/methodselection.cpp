/*
 * Carries setting states and values between the methods of the selected documents, the rows of a
 * page and the listed presets. For display, the selected methods are merged into one copy, which
 * is then spread over the rows; a changed row travels back into each method and the presets are
 * matched again. Rows and methods meet through rowIndices, which turns a page position into a
 * descriptor row. Rows must be in page order, because a group header governs the rows after it up
 * to the next header. The last listed preset is a fallback: it is chosen when no earlier one
 * matches and is not compared itself.
 */
#include "app/methodselection.h"

#include <wx/checkbox.h>

#include "common/docselection.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"

namespace {

// Check boxes and group switches keep their position as a float, and these two numbers are what
// gets written for them.
constexpr float kOn = 1.0f;
constexpr float kOff = 0.0f;

// A null row or one without a descriptor gives -1, which ends in the default branch of the
// switches below.
int KindOf(const amMethodSettingValue* row)
{
    return row && row->GetInfo() ? row->GetInfo()->kind : -1;
}

bool IsHeaderKind(int kind)
{
    return kind == kSettingGroupWithSwitch || kind == kSettingGroup;
}

// A list shorter than the rows falls back to the page position: with {3, 5}, i = 1 gives 5 and i =
// 2 gives 2. An empty list therefore maps each row to itself.
int RowIndex(const std::vector<int>& rowIndices, size_t i)
{
    return i < rowIndices.size() ? rowIndices[i] : static_cast<int>(i);
}

} // namespace

std::vector<FilterDoc*> SelectedDocuments(const amFilterDocSelection* selection)
{
    std::vector<FilterDoc*> documents;
    if (!selection)
        return documents;
    const int count = selection->GetSelectionCount();
    for (int i = 0; i < count; ++i) {
        // Null entries are dropped, so an index into the result need not be the selection index.
        if (FilterDoc* document = selection->GetSelected(i))
            documents.push_back(document);
    }
    return documents;
}

std::vector<Filter*> SelectedMethods(const amFilterDocSelection* selection)
{
    std::vector<Filter*> methods;
    // Documents without a method leave no gap, so positions here cannot be paired with those of
    // SelectedDocuments.
    for (FilterDoc* document : SelectedDocuments(selection)) {
        if (Filter* method = document->GetFilter())
            methods.push_back(method);
    }
    return methods;
}

Filter* GetFirstSelectedFilter(const amFilterDocSelection* selection)
{
    // This is not the same as the first entry of SelectedMethods: when the first document has no
    // method the answer is null, even if a later document has one.
    FilterDoc* first = selection ? selection->GetFirstSelected() : nullptr;
    return first ? first->GetFilter() : nullptr;
}

std::unique_ptr<Filter> MergeSelectedMethods(const amFilterDocSelection& selection)
{
    const Filter* first = GetFirstSelectedFilter(&selection);
    if (!first)
        return nullptr;
    // The marks go into a clone, so the documents' own methods stay as they are.
    std::unique_ptr<Filter> merged = first->Clone();
    if (!merged)
        return nullptr;
    const std::vector<FilterDoc*> documents = SelectedDocuments(&selection);
    for (int i = 0; i < merged->GetSettingCount(); ++i) {
        // Starts at 1 because entry 0 stands for the document whose method was cloned.
        for (size_t d = 1; d < documents.size(); ++d) {
            const Filter* other = documents[d]->GetFilter();
            // Compares with the first method and not with the merged copy. Only the state is
            // marked: for 4, 4 and 6 the row becomes mixed and goes on holding 4.
            if (other && other->GetSettingValue(i) != first->GetSettingValue(i))
                merged->SetSettingState(i, kSettingMixed);
        }
    }
    return merged;
}

void ShowMethodValues(const std::vector<amMethodSettingValue*>& rows, const std::vector<int>& rowIndices,
                      const amMethodSettings& method)
{
    // Carries the state of the latest header down to the rows below it. Rows ahead of any header
    // count as members of a group that is on.
    int group = kSettingOn;
    for (size_t i = 0; i < rows.size(); ++i) {
        amMethodSettingValue* row = rows[i];
        const int r = RowIndex(rowIndices, i);
        switch (KindOf(row)) {
        case kSettingGroup:
            group = kSettingOn;
            break;
        case kSettingGroupWithSwitch:
            group = method.GetSettingState(r);
            row->Set(group, row->GetValue());
            break;
        case kSettingSlider:
        case kSettingCheckBox:
            // The real value is passed on even when the state is forced to off, so a later reader
            // of the row, such as CreateFilterFromRows, still finds the method's number.
            row->Set(group == kSettingOn ? method.GetSettingState(r) : kSettingOff, method.GetSettingValue(r));
            break;
        default:
            break;
        }
    }
}

int FindShownPreset(const Filter& method, const amMethodSettings& values)
{
    const std::vector<amMethodPreset*> listed = method.GetListedPresets();
    if (listed.empty())
        return -1;
    // Writing k + 1 < size keeps the last entry out of the comparison. With four listed presets, 0
    // to 2 are tried and 3 is the fallback; a single preset is returned as 0 without a comparison.
    for (size_t k = 0; k + 1 < listed.size(); ++k) {
        if (listed[k]->Matches(values))
            return static_cast<int>(k);
    }
    return static_cast<int>(listed.size()) - 1;
}

int PushSettingToMethods(const std::vector<amMethodSettingValue*>& rows, const std::vector<int>& rowIndices, int i,
                         int checkState, bool threeState, const std::vector<Filter*>& methods, int shownPreset)
{
    if (i < 0 || static_cast<size_t>(i) >= rows.size())
        return -1;
    amMethodSettingValue* widget = rows[static_cast<size_t>(i)];
    const int kind = KindOf(widget);
    const int row = RowIndex(rowIndices, static_cast<size_t>(i));
    // Methods are handled one at a time with the first one complete before the others, because its
    // member values are put into the rows and the later methods read them from there.
    for (size_t d = 0; d < methods.size(); ++d) {
        Filter* method = methods[d];
        switch (kind) {
        case kSettingSlider:
            method->SetSettingValue(row, widget->GetValue());
            break;
        case kSettingCheckBox:
            // Anything but checked, undetermined included, is written as 0.
            method->SetSettingValue(row, checkState == wxCHK_CHECKED ? kOn : kOff);
            break;
        // Checked gives on with 1 and unchecked gives off with 0. Undetermined gives mixed with 1
        // if threeState is set, otherwise off with 0.
        case kSettingGroupWithSwitch: {
            int state = checkState;
            float value = kOff;
            if (state == wxCHK_UNDETERMINED && !threeState) {
                state = kSettingOff;
                value = kOff;
            } else if (state == wxCHK_UNDETERMINED) {
                state = kSettingMixed;
                value = kOn;
            } else {
                state = state == wxCHK_CHECKED ? kSettingOn : kSettingOff;
                value = state == kSettingOn ? kOn : kOff;
            }
            widget->Set(state, value);
            method->SetSettingState(row, state);
            method->SetSettingValue(row, value);
            // Members run up to the next header of either kind or the end of the page. For header,
            // slider, check box, header and i = 0, rows 1 and 2 are written.
            for (size_t j = static_cast<size_t>(i) + 1; j < rows.size() && !IsHeaderKind(KindOf(rows[j])); ++j) {
                const int member = RowIndex(rowIndices, j);
                if (d == 0) {
                    rows[j]->Set(state, method->GetSettingValue(member));
                    method->SetSettingState(member, state);
                } else {
                    method->SetSettingState(member, state);
                    // Switching off or to mixed changes only the state of a further method's
                    // members, so their differing values survive until the group is switched on.
                    if (state == kSettingOn)
                        method->SetSettingValue(member, rows[j]->GetValue());
                }
            }
            break;
        }
        default:
            break;
        }
    }

    // Without methods the loop above did nothing, so the row itself has not been changed either.
    if (methods.empty())
        return -1;
    Filter* first = methods.front();
    const std::vector<amMethodPreset*> listed = first->GetListedPresets();
    if (listed.empty())
        return -1;
    for (size_t k = 0; k + 1 < listed.size(); ++k) {
        if (listed[k]->Matches(*first))
            return static_cast<int>(k);
    }
    const int customMade = static_cast<int>(listed.size()) - 1;
    // The setting is changed in place inside the last preset, and just for this one descriptor
    // row.
    if (amMethodSettingValue* remembered = listed.back()->GetSetting(row))
        remembered->Set(first->GetSettingState(row), first->GetSettingValue(row));
    // Returns -1 if the fallback is already selected. With four listed presets and no match,
    // shownPreset 1 gives 3 and shownPreset 3 gives -1.
    return shownPreset == customMade ? -1 : customMade;
}

std::unique_ptr<Filter> CreateFilterFromRows(int methodIndex, const std::vector<amMethodSettingValue*>& rows,
                                             const std::vector<int>& rowIndices, const amMethodPreset* preset)
{
    // Preset index -1 returns the method just as CreateFilter built it; page rows and then the
    // preset are laid over that.
    std::unique_ptr<Filter> method = CreateFilterWithPreset(methodIndex, -1);
    if (!method)
        return nullptr;
    std::vector<bool> covered(static_cast<size_t>(method->GetSettingCount()), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int kind = KindOf(rows[i]);
        const int row = RowIndex(rowIndices, i);
        // Also guards the index into covered, whose size is the method's setting count.
        if (row < 0 || row >= method->GetSettingCount())
            continue;
        // Marked before the kind is checked, so a plain group header on the page also keeps the
        // preset away from its descriptor row.
        covered[static_cast<size_t>(row)] = true;
        if (kind != kSettingGroupWithSwitch && kind != kSettingSlider && kind != kSettingCheckBox)
            continue;
        method->SetSettingState(row, rows[i]->GetState());
        method->SetSettingValue(row, rows[i]->GetValue());
    }
    if (preset) {
        for (int row = 0; row < method->GetSettingCount(); ++row) {
            if (!covered[static_cast<size_t>(row)] && preset->GetSetting(row))
                method->SetSetting(row, *preset->GetSetting(row));
        }
    }
    return method;
}

std::unique_ptr<Filter> CreateFilterWithPreset(int methodIndex, int presetIndex)
{
    if (methodIndex < 0 || methodIndex >= GetFilterCount())
        return nullptr;
    std::unique_ptr<Filter> method = CreateFilter(methodIndex);
    // The -1 case has to leave before the range check below, which turns other negative indices
    // into null.
    if (!method || presetIndex == -1)
        return method;
    const std::vector<amMethodPreset*> listed = method->GetListedPresets();
    if (presetIndex < 0 || static_cast<size_t>(presetIndex) >= listed.size())
        return nullptr;
    const amMethodPreset& preset = *listed[static_cast<size_t>(presetIndex)];
    for (int row = 0; row < method->GetSettingCount(); ++row) {
        // Rows the preset has no setting for keep the value the method was created with.
        if (const amMethodSettingValue* value = preset.GetSetting(row))
            method->SetSetting(row, *value);
    }
    return method;
}

bool ApplyListedPreset(amFilterDocSelection& selection, int presetIndex)
{
    Filter* first = GetFirstSelectedFilter(&selection);
    if (presetIndex < 0 || !first)
        return false;
    const std::vector<amMethodPreset*> listed = first->GetListedPresets();
    if (static_cast<size_t>(presetIndex) >= listed.size())
        return false;
    const amMethodPreset& preset = *listed[static_cast<size_t>(presetIndex)];
    const uint32_t id = first->GetId();
    // The first method is itself part of this list, so it receives the preset along with the
    // others.
    for (Filter* method : SelectedMethods(&selection)) {
        // Preset rows are copied by number, so a method with another id is passed over.
        if (method->GetId() != id)
            continue;
        for (int row = 0; row < method->GetSettingCount(); ++row) {
            if (const amMethodSettingValue* value = preset.GetSetting(row))
                method->SetSetting(row, *value);
        }
    }
    first->SetDefaultPresetName(preset.GetName());
    return true;
}

bool GiveMethodToSelection(amFilterDocSelection& selection, const Filter* method)
{
    // The list is complete before the first document is written to.
    const std::vector<FilterDoc*> documents = SelectedDocuments(&selection);
    if (!method || documents.empty())
        return false;
    for (FilterDoc* document : documents)
        document->SetFilter(method);
    return true;
}
