#include "foundation/numberformat.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Fields of more than one digit are read whole; the limits keep the text
// within a sane length.
constexpr int kMaxIntegerDigits = 40;
constexpr int kMaxDecimals = 20;

struct NumberLayout {
    int plus = 0; // 1: above 0, 2: 0 and above
    int integerDigits = 1;
    int minDecimals = 0;
    int maxDecimals = 5;
};

NumberLayout ParsePattern(const char* text)
{
    NumberLayout layout;
    if (!text)
        return layout;
    if (text[0] == '+') {
        layout.plus = 1;
        ++text;
        if (text[0] == '+') {
            layout.plus = 2;
            ++text;
        }
    }
    int fields[3] = {-1, -1, -1};
    for (int field = 0; field < 3; ++field) {
        if (*text >= '0' && *text <= '9') {
            int v = 0;
            while (*text >= '0' && *text <= '9') {
                if (v < 1000)
                    v = v * 10 + (*text - '0');
                ++text;
            }
            fields[field] = v;
        }
        if (*text != '.')
            break;
        ++text;
    }
    bool has0 = fields[0] >= 0, has1 = fields[1] >= 0, has2 = fields[2] >= 0;
    if (has0 && has1 && has2) {
        layout.integerDigits = fields[0];
        layout.minDecimals = fields[1];
        layout.maxDecimals = fields[2];
    } else if (has1 && has2) {
        layout.minDecimals = fields[1];
        layout.maxDecimals = fields[2];
    } else if (has0 && (has1 || has2)) {
        layout.integerDigits = fields[0];
        layout.maxDecimals = has1 ? fields[1] : fields[2];
    } else if (has0) {
        layout.integerDigits = fields[0];
    } else if (has1 || has2) {
        layout.maxDecimals = has1 ? fields[1] : fields[2];
    }
    if (layout.integerDigits > kMaxIntegerDigits)
        layout.integerDigits = kMaxIntegerDigits;
    if (layout.minDecimals > kMaxDecimals)
        layout.minDecimals = kMaxDecimals;
    if (layout.maxDecimals > kMaxDecimals)
        layout.maxDecimals = kMaxDecimals;
    return layout;
}

bool AllZeroDigits(const string& digits)
{
    for (size_t i = 0; i < digits.Length(); ++i)
        if (digits[i] != '0' && digits[i] != '.')
            return false;
    return true;
}

} // namespace

string FormatNumberSpec(const char* pattern, double value)
{
    NumberLayout layout = ParsePattern(pattern);
    int decimals = layout.maxDecimals > layout.minDecimals ? layout.maxDecimals : layout.minDecimals;
    const bool negative = value < 0;
    string digits; // magnitude only

    if (!std::isfinite(value)) {
        digits = std::isnan(value) ? "nan" : "inf";
    } else if (decimals == 0) {
        double rounded = std::trunc(std::fabs(value) + 0.5);
        char buffer[400];
        auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, rounded, std::chars_format::fixed, 0);
        *r.ptr = 0;
        digits = string(buffer).PadLeft("0", layout.integerDigits, false);
    } else {
        double magnitude = std::fabs(value);
        if (magnitude < 1e-10)
            magnitude = 0;
        else
            magnitude += 1e-10;
        char buffer[400];
        auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude, std::chars_format::fixed,
                               decimals);
        *r.ptr = 0;
        string text(buffer);
        int point = text.FindChar('.');
        string integerPart = point >= 0 ? text.Left(point) : text;
        string fraction = point >= 0 ? text.Mid(point + 1, 0x7FFFFFFF) : string();
        integerPart = integerPart.TrimLeft("0");
        if (integerPart.IsEmpty())
            integerPart = "0";
        integerPart = integerPart.PadLeft("0", layout.integerDigits, false);
        int keep = static_cast<int>(fraction.Length());
        while (keep > layout.minDecimals && fraction[keep - 1] == '0')
            --keep;
        digits = integerPart;
        if (keep > 0) {
            digits.Append('.');
            digits.Append(fraction.Left(keep).c_str());
        }
    }

    string result;
    if ((layout.plus == 1 && value > 0) || (layout.plus == 2 && value >= 0))
        result.Append('+');
    // A value that shows as zero carries no minus sign.
    if (negative && !AllZeroDigits(digits))
        result.Append('-');
    result.Append(digits.c_str());
    return result;
}
