// What the resize-method section computes without a window: the method it
// shows for the selected documents (mixed where they differ), the state
// each setting row shows inside its group, the preset that matches, and
// the writing of one changed setting, a preset or a whole method into the
// selected documents.
//
// A page's setting rows are given as values (the page's widgets are
// setting values themselves) with the descriptor row each one stands for;
// the kind of a row is its descriptor's.
#pragma once

#include <memory>
#include <vector>

#include "common/filter.h"

class amFilterDocSelection;
class FilterDoc;

// The selected documents in order; empty without a selection.
std::vector<FilterDoc*> SelectedDocuments(const amFilterDocSelection* selection);
// Their methods (documents without one are left out).
std::vector<Filter*> SelectedMethods(const amFilterDocSelection* selection);
// The method of the first selected document, or null.
Filter* GetFirstSelectedFilter(const amFilterDocSelection* selection);

// A copy of the first selected document's method in which every row whose
// value differs in a further document (float comparison) has the mixed
// state; null when nothing is selected or the first document has no
// method.
std::unique_ptr<Filter> MergeSelectedMethods(const amFilterDocSelection& selection);

// Shows the method on the rows: a group header with a switch takes the
// method's state (keeping its own value); a value or check box takes the
// method's state and value inside a group that is on, state 0 inside a
// group that is off or mixed. A group header without a switch starts a
// group that is on.
void ShowMethodValues(const std::vector<amMethodSettingValue*>& rows, const std::vector<int>& rowIndices,
                      const amMethodSettings& method);

// The index among the method's listed presets of the first one before the
// last ("Custom-made") that matches the values, else of the last one; -1
// when the method lists no preset.
int FindShownPreset(const Filter& method, const amMethodSettings& values);

// Writes row i of the page into each method in order. The check state
// (wxCHK_* codes) is that of row i's check box for the check-box kinds.
// Switching a group header writes the new state into every member of its
// group: the first method keeps its member values and the rows show them;
// the further methods take the rows' values when the group is switched on.
// Then the first method's presets are matched: the answer is the listed
// preset to select, or -1 to leave the list as it is; when none matches,
// "Custom-made" remembers row i of the first method.
int PushSettingToMethods(const std::vector<amMethodSettingValue*>& rows, const std::vector<int>& rowIndices, int i,
                         int checkState, bool threeState, const std::vector<Filter*>& methods, int shownPreset);

// A new method of the registry index with the rows' states and values; the
// descriptor rows that no page row stands for take the preset's values
// (when there is one). Null for an index out of range.
std::unique_ptr<Filter> CreateFilterFromRows(int methodIndex, const std::vector<amMethodSettingValue*>& rows,
                                             const std::vector<int>& rowIndices, const amMethodPreset* preset);

// A new method of the registry index with the values of its listed preset
// (-1: the default preset). Null for an index out of range or -1, and for
// a preset index out of range.
std::unique_ptr<Filter> CreateFilterWithPreset(int methodIndex, int presetIndex);

// Every selected document whose method has the first one's id takes the
// values of the first method's listed preset, and the preset's name
// becomes the method's default preset name. False (nothing changed) for
// index -1, an index beyond the listed presets, or no selected document.
bool ApplyListedPreset(amFilterDocSelection& selection, int presetIndex);

// Every selected document gets a copy of the method. False when nothing is
// selected or there is no method.
bool GiveMethodToSelection(amFilterDocSelection& selection, const Filter* method);
