// Reading the options of the document command text into a document, for
// callers that take them from a command line: the transform options as the
// document image writes them ("--crop=\"x;y;w;h\"" with fractions of the
// unturned source, "--fliphorz", "--rotate=\"90.00\""), the size options
// (read by amSizeSettings::ParseOptions) and the method part ("-m" with a
// method key or name, "-s" with its settings text, read by the method's
// own settings reader).
//
// The tables go into one wxCmdLineParser together with the caller's own
// options; each ends with a wxCMD_LINE_NONE entry.
#pragma once

#include <vector>

#include <wx/cmdline.h>
#include <wx/string.h>

class FilterDoc;

extern const wxCmdLineEntryDesc TransformOptionTable[];
extern const wxCmdLineEntryDesc MethodOptionTable[];

// Appends a table's entries (without its closing entry) to the list.
void AppendOptionEntries(std::vector<wxCmdLineEntryDesc>& entries, const wxCmdLineEntryDesc* table);
// The three tables (transform, size, method) in the order the command text
// writes them, closed by a wxCMD_LINE_NONE entry.
std::vector<wxCmdLineEntryDesc> DocumentOptionEntries();

// Whether the parsed options hold any transform, size or method option.
bool HasDocumentOptions(const wxCmdLineParser& parser);

// Applies the parsed options to the document, whose source must be open:
// the transform to its document image, then the size, then the method (a
// new object of the named method with its default preset, then the
// settings text; a settings text alone applies to the document's present
// method). The size flags are those of amSizeSettings::ParseOptions. False
// at the first option that cannot be read, with a message naming it; the
// options before it stay applied.
bool ApplyDocumentOptions(const wxCmdLineParser& parser, FilterDoc& document, int sizeFlags, wxString& message);
