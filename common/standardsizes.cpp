/*
 * Keeps a process-wide list of named sizes and turns typed text into a number with a unit.
 * LoadStandardSizes fills the list, the menu and name lookups read it, and ClearStandardSizes
 * empties it, so names resolve only in between. Text enters through ParseSizeValue or
 * ParseResolutionValue: ParseNumberWithUnit separates the value from the unit word, consulting the
 * list if the flags allow names, and ParseUnitName then maps the word to a unit that suits the
 * context.
 */
#include "common/standardsizes.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include <wx/wxcrt.h>

#include "foundation/numbertext.h"
#include "foundation/ptrlist.h"
#include "foundation/translate.h"
#include "foundation/units.h"

namespace {

// Filled at start-up and emptied at the end, on the GUI thread.
DynList<Dimension> g_standardSizes;

struct UnitNameRow {
    const char* word;
    int unit;
};

// Searched in order: the first word that begins with the given one wins,
// so "p" is pixels and "pic" pica. The last two rows never match first.
const UnitNameRow kUnitNameTable[] = {
    {"pixel", kUnitPixels},
    {"pr%", kUnitPrintPercent},
    {"print%", kUnitPrintPercent},
    {"pr-percentage", kUnitPrintPercent},
    {"prpercentage", kUnitPrintPercent},
    {"print-percentage", kUnitPrintPercent},
    {"printpercentage", kUnitPrintPercent},
    {"%", kUnitPercent},
    {"percentage", kUnitPercent},
    {"mm", kUnitMillimetre},
    {"millimeter", kUnitMillimetre},
    {"milimeter", kUnitMillimetre},
    {"cm", kUnitCentimetre},
    {"centimeter", kUnitCentimetre},
    {"inch", kUnitInch},
    {"pica", kUnitPica},
    {"point", kUnitPoint},
    {"dotsperinch", kUnitPixelsPerInch},
    {"dpinch", kUnitPixelsPerInch},
    {"dotspercentimeter", kUnitPixelsPerCm},
    {"dpcm", kUnitPixelsPerCm},
    {"dotspercm", kUnitPixelsPerCm},
    {"%", kUnitDensityPercent},
    {"percentage", kUnitDensityPercent},
};

constexpr int kLargestDenominator = 9;
constexpr int kFractionDecimals = 3;

bool IsAsciiDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiPunctuation(wxUniChar c)
{
    // std::ispunct is defined only for unsigned char values and EOF, so the ASCII test has to come
    // first.
    return c.IsAscii() && std::ispunct(static_cast<unsigned char>(c.GetValue()));
}

bool IsLetterOrDigit(wxUniChar c)
{
    if (c.IsAscii())
        return std::isalnum(static_cast<unsigned char>(c.GetValue())) != 0;
    return wxIsalnum(c);
}

// The letters and digits of a text, lower-cased.
wxString ReduceName(const wxString& text)
{
    wxString reduced;
    for (wxUniChar c : text)
        if (IsLetterOrDigit(c))
            reduced += c;
    return reduced.Lower();
}

// Whether the text begins with a number that no double holds: an
// overflowing exponent, an infinity or not-a-number, in the point format or
// with a decimal comma.
bool StartsWithNonFiniteNumber(const wxString& text)
{
    wxString number = text;
    number.Replace(",", ".");
    // std::from_chars takes no leading plus, and the sign does not matter for whether the number
    // is finite.
    if (number.StartsWith("+") || number.StartsWith("-"))
        number.Remove(0, 1);
    const wxScopedCharBuffer utf8 = number.utf8_str();
    const char* begin = utf8.data();
    const char* end = begin + utf8.length();
    double value = 0;
    const std::from_chars_result result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ptr == begin)
        return false;
    // An exponent too small, as in "1e-999", is reported as out of range too, so such text is
    // refused as well.
    return result.ec == std::errc::result_out_of_range || (result.ec == std::errc() && !std::isfinite(value));
}

wxString TranslateRowName(const StandardSizeRow& row)
{
    const wxString name = wxString::FromUTF8(row.name ? row.name : "");
    if (!row.translate || name.empty())
        return name;
    // The leading sign marks a submenu start or end for Dimension, so it stays out of the
    // translated text and is put back in front.
    if (name[0] == '+' || name[0] == '-')
        return name.Left(1) + TranslateText(name.Mid(1));
    return TranslateText(name);
}

} // namespace

Dimension::Dimension(const wxString& name, double width, double height, int unit)
    : m_name(name), m_width(width), m_height(height), m_unit(unit)
{
}

bool Dimension::IsSeparator() const
{
    // An empty name alone is not enough: with a real unit the entry is a nameless size, which
    // GetMenuText shows by its dimensions.
    return m_unit == kUnitNone && m_name.empty();
}

bool Dimension::IsSubmenuStart() const
{
    return m_name.StartsWith("+");
}

bool Dimension::IsSubmenuEnd() const
{
    return m_unit == kUnitNone && m_name == "-";
}

bool Dimension::HasSize() const
{
    return !IsSeparator() && !IsSubmenuStart() && !IsSubmenuEnd();
}

wxString Dimension::GetMenuText() const
{
    const wxString width = FormatFraction(m_width);
    const wxString height = FormatFraction(m_height);
    const wxString unit = GetUnitName(static_cast<UnitCode>(m_unit), false);
    if (m_name.empty())
        return wxString::Format("%s x %s %s", width, height, unit);
    return wxString::Format("%s (%s x %s %s)", m_name, width, height, unit);
}

// Appends to whatever the list holds, so loading twice without ClearStandardSizes duplicates each
// entry, and abbreviated names then stop being unique. A null table selects the built-in one and
// ignores the count. Names are translated here, once, so lookups compare against the translated
// text.
void LoadStandardSizes(const StandardSizeRow* rows, size_t count)
{
    if (!rows) {
        rows = StandardSizeTable;
        count = kStandardSizeCount;
    }
    for (size_t i = 0; i < count; ++i) {
        const StandardSizeRow& row = rows[i];
        g_standardSizes.Append(new Dimension(TranslateRowName(row), row.width, row.height, row.unit));
    }
}

size_t GetStandardSizeCount()
{
    return static_cast<size_t>(g_standardSizes.Count());
}

// The pointer refers to the list's own entry; it must not be used after ClearStandardSizes.
const Dimension* GetStandardSize(size_t index)
{
    return index < g_standardSizes.Count() ? g_standardSizes[index] : nullptr;
}

void ClearStandardSizes()
{
    g_standardSizes.DeleteAll();
}

wxString FormatFraction(double value)
{
    // Whole parts that an int holds; the rest are written as numbers.
    if (std::isfinite(value) && std::fabs(value) < 2147483647.0) {
        const double whole = std::floor(value);
        const double rest = value - whole;
        // Denominators rise from 2, so a half is found as 1/2 before 2/4 is tried. The match is
        // exact: 8.5 leaves 0.5 and gives "8 1/2", while 8.51 matches nothing and is written as a
        // decimal number.
        for (int denominator = 2; denominator <= kLargestDenominator; ++denominator) {
            for (int numerator = 1; numerator < denominator; ++numerator) {
                if (static_cast<double>(numerator) / denominator == rest)
                    return wxString::Format("%d %u/%u", static_cast<int>(whole), static_cast<unsigned>(numerator),
                                            static_cast<unsigned>(denominator));
            }
        }
    }
    return FormatNumberText(1, 0, kFractionDecimals, false, value);
}

void ParseUnitName(const wxString& word, int& unit, int context)
{
    // Stays in force when no row begins with the word: "pixels" is longer than "pixel" and matches
    // nothing, yet still gives pixels. An empty word matches the first row, with the same result.
    unit = kUnitPixels;
    for (const UnitNameRow& row : kUnitNameTable) {
        if (wxString(row.word).StartsWith(word)) {
            unit = row.unit;
            break;
        }
    }
    switch (context) {
    case kUnitContextAnySize:
        if (unit == kUnitPercent)
            unit = kUnitPrintPercent;
        break;
    case kUnitContextPrint:
        if (unit == kUnitPercent)
            unit = kUnitPrintPercent;
        else if (GetUnitGroup(static_cast<UnitCode>(unit)) != kGroupLength)
            unit = kUnitInch;
        break;
    // Here a percentage of any kind means density, and a unit that is no density falls back to
    // pixels per inch, so a bare "300" can be read as a resolution.
    case kUnitContextResolution:
        if (IsPercentUnit(static_cast<UnitCode>(unit)))
            unit = kUnitDensityPercent;
        else if (!IsDensityUnit(static_cast<UnitCode>(unit)))
            unit = kUnitPixelsPerInch;
        break;
    default:
        break;
    }
}

// Returns false for unusable text; value is then unchanged, except that empty text sets it to 0.
// The unit word may already be filled on failure.
bool ParseNumberWithUnit(const wxString& text, double& value, wxString& unitWord, int flags)
{
    unitWord.clear();
    if (text.empty()) {
        value = 0;
        return false;
    }
    wxString lower = text.Lower();
    if (lower.Contains("%")) {
        lower.Replace("%", "");
        unitWord = "%";
    }
    lower.Trim(true).Trim(false);

    double number = 0;
    if (ParseNumber(lower, number)) {
        if (!std::isfinite(number) || number < 0)
            return false;
        // Only a number without a unit word, or with just a percent sign, can be zero; the split
        // further down demands more than 0.
        if (number == 0 && !(flags & kParseAcceptZero))
            return false;
        value = number;
        return true;
    }

    if (flags & kParseAcceptStandardSize) {
        // Names go before the split, which would read "a4" as the number 4 with the unit word "a".
        // Only the width of the size found is returned.
        if (const Dimension* size = FindStandardSizeByName(lower)) {
            value = size->GetWidth();
            unitWord = GetUnitName(static_cast<UnitCode>(size->GetUnit()), false);
            return true;
        }
    }

    // A number too large for a double ("1e999") or no number at all ("inf")
    // would otherwise lose its exponent in the split below.
    if (StartsWithNonFiniteNumber(lower))
        return false;

    // A number written together with a unit word: "12.5mm", "300 dpi".
    wxString word;
    wxString digits;
    for (wxUniChar c : lower) {
        const bool numeric = IsAsciiDigit(c) || IsAsciiPunctuation(c);
        word += numeric ? wxUniChar(' ') : c;
        if (numeric)
            digits += c;
    }
    // Replaces the "%" noted earlier: "50pr%" arrives here as "50pr" and yields "pr", which
    // ParseUnitName finds at the start of "pr%".
    unitWord = word.Trim(true).Trim(false);
    if (!ParseNumber(digits, number) || !std::isfinite(number) || number <= 0)
        return false;
    value = number;
    return true;
}

int ParseSizeValue(const wxString& text, double& value, int& unit, int context, int flags)
{
    // A local copy keeps the caller's value intact on failure, since empty text makes
    // ParseNumberWithUnit write 0.
    double read = value;
    wxString word;
    if (!ParseNumberWithUnit(text, read, word, flags))
        return kParseValueFailed;
    value = read;
    ParseUnitName(word, unit, context);
    return 0;
}

int ParseResolutionValue(const wxString& text, double& value, int& unit, int flags)
{
    return ParseSizeValue(text, value, unit, kUnitContextResolution, flags);
}

// Tries an exact match of the reduced names first, where the earliest entry wins, then treats the
// key as an abbreviation. Case, spaces and punctuation do not count.
const Dimension* FindStandardSizeByName(const wxString& text)
{
    const wxString key = ReduceName(text);
    // An empty key would match the rows that carry no size.
    if (key.empty())
        return nullptr;

    const uint64_t count = g_standardSizes.Count();
    // Entries without a size keep an empty string here, which the length test in the prefix search
    // rejects.
    std::vector<wxString> reduced(count);
    size_t longest = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const Dimension* entry = g_standardSizes[i];
        if (!entry->HasSize())
            continue;
        reduced[i] = ReduceName(entry->GetName());
        if (reduced[i] == key)
            return entry;
        if (reduced[i].length() > longest)
            longest = reduced[i].length();
    }

    // A prefix of the key's length that one name of its length alone has:
    // cut k characters off every name longer than k.
    for (size_t k = 1; k < longest; ++k) {
        const Dimension* found = nullptr;
        int matches = 0;
        for (uint64_t i = 0; i < count; ++i) {
            const wxString& name = reduced[i];
            // The lengths are unsigned, so the comparison with k must precede the subtraction,
            // which would otherwise wrap around.
            if (name.length() > k && name.length() - k == key.length() && name.Left(key.length()) == key) {
                found = g_standardSizes[i];
                ++matches;
            }
        }
        // Shorter names are tried first. With "Legal" and "Letter" loaded, "le" finds "Legal" at k
        // = 3, before "Letter" at k = 4. With "A3" and "A4", "a" matches both at k = 1, so the
        // search goes on to longer names.
        if (matches == 1)
            return found;
    }
    return nullptr;
}
