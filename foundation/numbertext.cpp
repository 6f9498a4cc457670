#include "foundation/numbertext.h"

#include <charconv>
#include <cmath>

#include "foundation/translate.h"

namespace {

constexpr int kMaxDecimals = 40;

int ClampDecimals(int decimals)
{
    return decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
}

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

bool AllZeros(const wxString& text)
{
    for (wxUniChar c : text)
        if (c != '0')
            return false;
    return true;
}

bool ParsePointFormat(const wxString& text, double& value)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    if (trimmed.StartsWith("+"))
        trimmed.Remove(0, 1);
    const wxScopedCharBuffer utf8 = trimmed.utf8_str();
    const char* begin = utf8.data();
    const char* end = begin + utf8.length();
    if (begin == end)
        return false;
    double parsed = 0;
    const std::from_chars_result result = std::from_chars(begin, end, parsed, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

} // namespace

wxString FormatNumberC(double value, int decimals)
{
    // Enough for the integer digits of any double and the decimals.
    char buffer[360];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                                      std::chars_format::fixed, ClampDecimals(decimals));
    if (result.ec != std::errc())
        return wxString();
    return wxString(buffer, result.ptr - buffer);
}

wxString FormatNumberLocal(double value, int decimals)
{
    return wxString::Format("%.*f", ClampDecimals(decimals), value);
}

wxString FormatNumberText(int minIntegerDigits, int minDecimals, int decimals, bool pointFormat,
                          double value)
{
    if (std::fabs(value) < 1e-12)
        value = 0;
    else
        value += value > 0 ? 1e-12 : -1e-12;
    const int minimum = ClampDecimals(minDecimals);
    const int used = ClampDecimals(decimals > minimum ? decimals : minimum);
    const wxString text = pointFormat ? FormatNumberC(value, used) : FormatNumberLocal(value, used);
    if (!std::isfinite(value))
        return text;

    // Sign, integer digits, then the separator (whatever the locale writes)
    // and the fraction digits.
    const bool negative = text.StartsWith("-");
    size_t position = negative ? 1 : 0;
    size_t integerEnd = position;
    while (integerEnd < text.length() && IsDigit(text[integerEnd]))
        ++integerEnd;
    wxString integer = text.Mid(position, integerEnd - position);
    size_t fractionStart = integerEnd;
    while (fractionStart < text.length() && !IsDigit(text[fractionStart]))
        ++fractionStart;
    const wxString separator = text.Mid(integerEnd, fractionStart - integerEnd);
    wxString fraction = text.Mid(fractionStart);

    while (fraction.length() > static_cast<size_t>(minimum) && fraction.Last() == '0')
        fraction.RemoveLast();
    if (integer.length() < static_cast<size_t>(minIntegerDigits))
        integer.Prepend(wxString('0', minIntegerDigits - integer.length()));

    wxString result;
    if (negative && !(AllZeros(integer) && AllZeros(fraction)))
        result = "-";
    result += integer;
    if (!fraction.empty())
        result += separator + fraction;
    return result;
}

bool ParseNumber(const wxString& text, double& value)
{
    double parsed = 0;
    if (text.ToDouble(&parsed) && std::isfinite(parsed)) {
        value = parsed;
        return true;
    }
    return ParsePointFormat(text, value);
}

wxString FormatByteSize(uint64_t bytes)
{
    struct Unit {
        uint64_t below;
        double size;
        const char* word;
    };
    static const Unit kUnits[] = {
        {1ull << 10, 1.0, "bytes"},
        {1ull << 20, 1024.0, "KB"},
        {1ull << 30, 1048576.0, "MB"},
        {1ull << 40, 1073741824.0, "GB"},
    };
    double size = 1099511627776.0;
    const char* word = "TB";
    for (const Unit& unit : kUnits) {
        if (bytes < unit.below) {
            size = unit.size;
            word = unit.word;
            break;
        }
    }
    const wxString number = FormatNumberText(0, 0, 2, false, static_cast<double>(bytes) / size);
    return number + " " + TranslateText(word);
}
