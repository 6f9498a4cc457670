#include "foundation/formatpositional.h"

#include <cstdlib>

#include "foundation/numberformat.h"
#include "foundation/ptrlist.h"

int64_t FormatArg::AsInteger() const
{
    switch (kind_) {
    case kInteger:
        return integer_;
    case kDouble:
        if (double_ != double_)
            return 0;
        if (double_ >= 9.2e18)
            return INT64_MAX;
        if (double_ <= -9.2e18)
            return INT64_MIN;
        return static_cast<int64_t>(double_);
    case kPointer:
        return static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer_));
    default:
        return 0;
    }
}

double FormatArg::AsDouble() const
{
    switch (kind_) {
    case kInteger:
        return static_cast<double>(integer_);
    case kDouble:
        return double_;
    default:
        return 0;
    }
}

namespace {

struct Placeholder {
    bool valid = false;   // names an argument
    int64_t number = 0;   // argument number
    string pattern;
    char letter = 0;      // lower-cased conversion letter, 0 at the end of text
};

// Parses the placeholder after a "%" (not "%%"); returns the position after
// its conversion letter.
const char* ParsePlaceholder(const char* p, Placeholder& out)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+')
        ++p;
    bool negative = false;
    if (*p == '-') {
        // A negative argument number names no argument.
        negative = true;
        ++p;
    }
    int64_t number = 0;
    while (*p >= '0' && *p <= '9') {
        if (number < 1000000)
            number = number * 10 + (*p - '0');
        ++p;
    }
    out.valid = !negative;
    out.number = number;
    if (*p == ':') {
        ++p;
        const char* start = p;
        while (*p == '+' || *p == '.' || *p == '-' || *p == ' ' || *p == '\t' ||
               (*p >= '0' && *p <= '9'))
            ++p;
        out.pattern = string(start, static_cast<size_t>(p - start));
    }
    char c = *p;
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    out.letter = c;
    if (*p)
        ++p;
    return p;
}

bool ConsumesArgument(char letter)
{
    switch (letter) {
    case 'c': case 'f': case 'h': case 'i': case 'l': case 'p': case 's':
        return true;
    default:
        return false;
    }
}

string HexText(uint64_t value, const char* pattern)
{
    int width = std::atoi(pattern);
    return string(value, true).PadLeft("0", width, false);
}

string ArgumentText(const FormatArg& arg, char letter, const char* pattern)
{
    if (arg.GetKind() == FormatArg::kNone)
        return string();
    bool numeric = arg.GetKind() == FormatArg::kInteger || arg.GetKind() == FormatArg::kDouble;
    switch (letter) {
    case 'c': {
        string text;
        if (numeric && arg.AsInteger() != 0)
            text.Append(static_cast<char>(arg.AsInteger()));
        return text;
    }
    case 'f':
        return numeric ? FormatNumberSpec(pattern, arg.AsDouble()) : string();
    case 'h':
        if (!numeric)
            return string();
        return HexText(static_cast<uint32_t>(arg.AsInteger()), pattern);
    case 'i':
        return numeric ? string(static_cast<int32_t>(arg.AsInteger())) : string();
    case 'l': {
        string text;
        if (numeric)
            text.SetNumber(arg.AsInteger());
        return text;
    }
    case 'p':
        if (arg.GetKind() == FormatArg::kText)
            return string();
        return HexText(static_cast<uint64_t>(arg.AsInteger()), pattern);
    case 's':
        return string(arg.AsText());
    default:
        return string();
    }
}

} // namespace

string FormatPositionalArgs(const char* format, const FormatArg* args, size_t count)
{
    if (!format)
        return string();

    // Each argument is shown with the conversion of the first placeholder
    // that names it.
    DynList<string> texts;
    texts.Reserve(count);
    for (size_t i = 0; i < count; ++i)
        texts.Append(nullptr);
    for (const char* p = format; *p;) {
        if (*p++ != '%')
            continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        Placeholder placeholder;
        p = ParsePlaceholder(p, placeholder);
        if (!placeholder.valid || !ConsumesArgument(placeholder.letter))
            continue;
        if (placeholder.number < 0 || static_cast<uint64_t>(placeholder.number) >= count)
            continue;
        auto index = static_cast<uint64_t>(placeholder.number);
        if (!texts[index])
            texts.SetItem(index, new string(ArgumentText(args[index], placeholder.letter,
                                                         placeholder.pattern.c_str())));
    }

    string result;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            const char* start = p;
            while (*p && *p != '%')
                ++p;
            result.Append(start, static_cast<size_t>(p - start));
            continue;
        }
        ++p;
        if (*p == '%') {
            result.Append('%');
            ++p;
            continue;
        }
        Placeholder placeholder;
        p = ParsePlaceholder(p, placeholder);
        if (!placeholder.valid || !ConsumesArgument(placeholder.letter))
            continue;
        if (static_cast<uint64_t>(placeholder.number) >= count)
            continue;
        if (string* text = texts[static_cast<uint64_t>(placeholder.number)])
            result.Append(text->c_str());
    }
    texts.DeleteAll();
    return result;
}
