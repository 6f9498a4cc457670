#include "foundation/printfformat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    int width = -1;
    int precision = -1;
    char conversion = 0;
};

// Integer text in a base, upper- or lower-case digits, without sign.
std::string Digits(uint64_t value, int base, bool upper)
{
    char buffer[72];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    std::string text(buffer, r.ptr);
    if (upper)
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string FloatText(double value, const Spec& spec)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    int precision = spec.precision < 0 ? 6 : (spec.precision > 60 ? 60 : spec.precision);
    std::chars_format format = std::chars_format::fixed;
    switch (spec.conversion) {
    case 'e': case 'E':
        format = std::chars_format::scientific;
        break;
    case 'g': case 'G':
        format = std::chars_format::general;
        if (precision == 0)
            precision = 1;
        break;
    default:
        break;
    }
    char buffer[512];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (r.ec != std::errc())
        return std::string();
    std::string text(buffer, r.ptr);
    if (spec.conversion == 'E' || spec.conversion == 'G')
        for (char& c : text)
            if (c == 'e')
                c = 'E';
    return text;
}

// Applies sign, precision of integers, width and padding.
std::string Pad(std::string body, const Spec& spec, bool numeric, bool negative)
{
    std::string sign;
    if (numeric) {
        if (negative)
            sign = "-";
        else if (spec.plus)
            sign = "+";
        else if (spec.space)
            sign = " ";
    }
    size_t length = sign.size() + body.size();
    if (spec.width > 0 && length < static_cast<size_t>(spec.width)) {
        size_t fill = static_cast<size_t>(spec.width) - length;
        if (spec.left)
            return sign + body + std::string(fill, ' ');
        if (spec.zero && numeric)
            return sign + std::string(fill, '0') + body;
        return std::string(fill, ' ') + sign + body;
    }
    return sign + body;
}

std::string Convert(const FormatArg& arg, const Spec& spec)
{
    const bool numeric = arg.GetKind() == FormatArg::kInteger || arg.GetKind() == FormatArg::kDouble;
    switch (spec.conversion) {
    case 's': {
        const char* text = arg.AsText();
        if (!text)
            return std::string();
        std::string body = spec.precision >= 0 ? std::string(text, strnlen(text, spec.precision))
                                               : std::string(text);
        return Pad(body, spec, false, false);
    }
    case 'c': {
        if (!numeric || arg.AsInteger() == 0)
            return std::string();
        return Pad(std::string(1, static_cast<char>(arg.AsInteger())), spec, false, false);
    }
    case 'd': case 'i': {
        if (!numeric)
            return std::string();
        int64_t v = arg.AsInteger();
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        std::string body = Digits(magnitude, 10, false);
        if (spec.precision > static_cast<int>(body.size()))
            body.insert(0, static_cast<size_t>(spec.precision) - body.size(), '0');
        Spec padding = spec;
        if (spec.precision >= 0)
            padding.zero = false;
        return Pad(body, padding, true, v < 0);
    }
    case 'u': case 'x': case 'X': case 'o': case 'p': {
        if (!numeric && !(spec.conversion == 'p' && arg.GetKind() == FormatArg::kPointer))
            return std::string();
        auto v = static_cast<uint64_t>(arg.AsInteger());
        // Negative values given to an unsigned conversion read as the
        // 32-bit pattern printf would show for an int.
        if (arg.GetKind() == FormatArg::kInteger && arg.AsInteger() < 0 &&
            arg.AsInteger() >= INT32_MIN && spec.conversion != 'p')
            v = static_cast<uint32_t>(arg.AsInteger());
        int base = spec.conversion == 'u' ? 10 : (spec.conversion == 'o' ? 8 : 16);
        std::string body = Digits(v, base, spec.conversion == 'X');
        if (spec.precision > static_cast<int>(body.size()))
            body.insert(0, static_cast<size_t>(spec.precision) - body.size(), '0');
        if (spec.conversion == 'p' || (spec.alternate && base == 16 && v != 0))
            body.insert(0, spec.conversion == 'X' ? "0X" : "0x");
        return Pad(body, spec, true, false);
    }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        if (!numeric)
            return std::string();
        double v = arg.AsDouble();
        std::string body = FloatText(std::fabs(v), spec);
        return Pad(body, spec, true, std::signbit(v) && v != 0);
    }
    default:
        return std::string();
    }
}

} // namespace

string FormatPrintfArgs(const char* format, const FormatArg* args, size_t count)
{
    std::string out;
    if (!format)
        return string();
    size_t next = 0;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        ++p;
        if (*p == '%') {
            out.push_back('%');
            ++p;
            continue;
        }
        // An argument number "N$".
        long position = -1;
        const char* q = p;
        long number = 0;
        while (*q >= '0' && *q <= '9' && number < 100000)
            number = number * 10 + (*q++ - '0');
        bool badPosition = false;
        if (q != p && *q == '$') {
            position = number - 1;
            badPosition = number == 0;
            p = q + 1;
        }
        Spec spec;
        for (;; ++p) {
            if (*p == '-')
                spec.left = true;
            else if (*p == '+')
                spec.plus = true;
            else if (*p == ' ')
                spec.space = true;
            else if (*p == '0')
                spec.zero = true;
            else if (*p == '#')
                spec.alternate = true;
            else
                break;
        }
        // A "*" width or precision would read an argument printf takes
        // from the caller; texts never use it, so it shows nothing.
        bool star = false;
        if (*p == '*') {
            star = true;
            ++p;
        }
        while (*p >= '0' && *p <= '9') {
            spec.width = (spec.width < 0 ? 0 : spec.width);
            if (spec.width < 10000)
                spec.width = spec.width * 10 + (*p - '0');
            ++p;
        }
        if (*p == '.') {
            ++p;
            spec.precision = 0;
            if (*p == '*') {
                star = true;
                ++p;
            }
            while (*p >= '0' && *p <= '9') {
                if (spec.precision < 10000)
                    spec.precision = spec.precision * 10 + (*p - '0');
                ++p;
            }
        }
        while (*p && std::strchr("hlLqjzt", *p))
            ++p;
        spec.conversion = *p;
        if (*p)
            ++p;
        if (!std::strchr("diuxXocsfFeEgGp", spec.conversion) || spec.conversion == 0 || star ||
            badPosition)
            continue;
        size_t index = position >= 0 ? static_cast<size_t>(position) : next++;
        if (index < count)
            out += Convert(args[index], spec);
    }
    return string(out.c_str());
}
