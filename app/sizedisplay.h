// What the new-size panel shows for the selected documents: the width and
// height of one pair (pixels or print size) in one unit, the resolution,
// the aspect choice, and the pane title with the size of the output in
// memory. A value the documents do not share is shown as an empty edit.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "foundation/units.h"

class FilterDoc;

struct ShownSizeValues {
    // The edits show the print size (else the pixel size).
    bool printPair = false;
    UnitCode sizeUnit = kUnitPixels;
    bool hasWidth = false;
    double width = 0;
    bool hasHeight = false;
    double height = 0;
    // With a unit group that offers lengths.
    bool offersResolution = false;
    UnitCode resolutionUnit = kUnitPixelsPerInch;
    bool hasResolution = false;
    double resolution = 0;
    // The common aspect choice; -1 when the documents differ.
    int aspectChoice = -1;
};

// The pair a document shows: with lengths only the print size, with pixels
// only the pixel size; with both the one that is set (print before
// pixels), and, when neither is, the one of the size unit.
bool ShowsPrintPair(const FilterDoc& document, UnitGroup sizeGroup, UnitCode sizeUnit);

// Gathers the shown values of the documents (at least one). A side
// without a unit takes its partner's, a pair without any the unit
// control's; units that differ between the documents (or between the two
// sides of one) empty the values and take the control's unit too.
ShownSizeValues GatherShownSize(const std::vector<FilterDoc*>& documents, UnitGroup sizeGroup,
                                UnitCode sizeControlUnit, UnitCode resolutionControlUnit);

// The output image's size in memory: its pixel size times the bits of the
// source's pixel format (24 for formats of fewer bits).
uint64_t GetOutputByteSize(FilterDoc& document);
// "New size", with " (<bytes>)" for a single document.
wxString FormatNewSizeTitle(bool single, uint64_t bytes);

// "Adjust..." is offered with one document in crop mode.
bool ShouldShowAdjustButton(int documentCount, int mode);
