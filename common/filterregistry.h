// The process-wide method registry: one prototype per resize method in menu
// order, with each method's descriptor rows, presets and default preset
// name (indexed by the method index, the 0-based registration position),
// and the preview cache, which lives while methods are registered.
//
// Registration, lookups and preset changes belong to the GUI thread; the
// preview cache to the preview's render thread.
#pragma once

#include <memory>

#include "common/filter.h"

class PreviewCache;
class wxConfigBase;

// Registers the prototype (the registry takes it) and answers its 1-based
// position; a prototype already registered answers its position. The first
// registration creates the preview cache. With a configuration the
// method's default preset name and the user's presets are read from it.
// Then the prototype takes the default preset's values. 0 for null.
int RegisterFilter(Filter* prototype, wxConfigBase* config);
int GetFilterCount();
// Null for an index out of range.
Filter* GetFilter(int index);
// The index of the registered method with the first id of the preferred
// list ('ltx2', 'ltxm', 'ltxl', 'ltxs') that is registered (the last one
// registered with that id); 0 when none is.
int GetDefaultFilterIndex();
// The index of the method with the id, or -1.
int FindFilterIndexById(uint32_t id);
// A new object of the method (-1: the default method) with the default
// preset's values; null for an index out of range.
std::unique_ptr<Filter> CreateFilter(int index);
// Releases every method's tables (last registered first), then the
// prototypes and the preview cache.
void UnregisterFilters();
// Writes each registered method's default preset name (an empty one
// removes the entry) to the application's configuration.
void SaveDefaultPresets();

// The preview cache; null while no method is registered.
PreviewCache* GetPreviewCache();
// Forgets every cached preview row (the source image was reloaded).
void ClearPreviewCache();

// Registers the eleven methods in menu order: Lattix XL, Lattix, Lanczos,
// Bicubic, B-Spline, Catmull-Rom, Mitchell, Bell, Hermite, Bilinear and
// Nearest Neighbour.
void RegisterStandardFilters(wxConfigBase* config);
