// The standard output sizes (paper, envelope, photo, video and screen
// sizes) that the size menus offer, loaded once at start-up into a
// process-wide list with their names in the user's language, and the
// reading of size values written as text: a number with an optional unit
// word, the unit words, and where asked for the name of a standard size in
// place of a number.
//
// The built-in rows shape the menus: a name beginning with "+" opens a
// submenu named by the rest (its unit names the menus that show the group),
// "-" with no unit closes it, and an empty name with no unit is a separator.
//
// The list is filled and emptied on the GUI thread, at start-up and at the
// end; it is only read in between.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

// One built-in row.
struct StandardSizeRow {
    const char* name;
    bool translate; // the name is shown in the user's language
    double width;
    double height;
    int unit; // UnitCode
};

constexpr size_t kStandardSizeCount = 162;
extern const StandardSizeRow StandardSizeTable[kStandardSizeCount];

// One entry of the loaded list.
class Dimension {
public:
    Dimension(const wxString& name, double width, double height, int unit);

    const wxString& GetName() const { return m_name; }
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }
    int GetUnit() const { return m_unit; }
    bool IsSeparator() const;
    bool IsSubmenuStart() const;
    bool IsSubmenuEnd() const;
    // A size a document can take: no separator, submenu or closing row.
    bool HasSize() const;
    // "US Letter (8 1/2 x 11 inch)", or "8 1/2 x 11 inch" without a name.
    wxString GetMenuText() const;

private:
    wxString m_name;
    double m_width;
    double m_height;
    int32_t m_unit;
};

// Appends one entry per row (the built-in table when rows is null), names
// translated where the row asks for it; a submenu's or closing row's first
// character stays as it is.
void LoadStandardSizes(const StandardSizeRow* rows = nullptr, size_t count = 0);
size_t GetStandardSizeCount();
// Null for an index out of range.
const Dimension* GetStandardSize(size_t index);
void ClearStandardSizes();

// 8.5 gives "8 1/2": the whole part and the first fraction i/j (j from 2
// to 9, smallest first) that equals the rest exactly; other values as
// numbers in the user's locale with at most 3 decimals.
wxString FormatFraction(double value);

// What a unit word is read for.
enum UnitContext {
    kUnitContextPixel = 0,      // as found
    kUnitContextPrint = 1,      // percent of the print size, or a length (inch by default)
    kUnitContextResolution = 2, // percent of the resolution, or pixels per inch / cm
    kUnitContextAnySize = 3,    // percent of the print size in place of percent
};

// Flags of the value readers.
enum ParseValueFlags {
    kParseAcceptZero = 1,
    kParseAcceptStandardSize = 2, // the name of a standard size in place of a number
};

// ParseSizeValue and ParseResolutionValue when no value could be read.
constexpr int kParseValueFailed = -65535;

// The unit of a (lower-case) unit word: the first known word that begins
// with it, pixels when none does (so an empty word and "pixels" read as
// pixels), then adjusted to the context.
void ParseUnitName(const wxString& word, int& unit, int context);
// Reads a positive, finite number with an optional unit word ("12.5 mm",
// "50%"); with kParseAcceptStandardSize a standard size's name gives its
// width and unit. False leaves the value as it was (0 for an empty text).
bool ParseNumberWithUnit(const wxString& text, double& value, wxString& unitWord, int flags);
// ParseNumberWithUnit, then the unit word in the context: 0, or
// kParseValueFailed with value and unit unchanged.
int ParseSizeValue(const wxString& text, double& value, int& unit, int context, int flags);
int ParseResolutionValue(const wxString& text, double& value, int& unit, int flags);
// The loaded entry whose name, reduced to letters and digits, equals the
// text so reduced (case ignored), else the one entry found by a prefix
// that no other name of the same length shares; only entries with a size.
const Dimension* FindStandardSizeByName(const wxString& text);
