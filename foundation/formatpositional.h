// Positional formatter for user-interface texts, whose translations may
// reorder the arguments:
//   "%" [blanks] ["+"] [N] [":" pattern] letter
// N numbers the arguments from 0 (none means 0); several placeholders may
// name the same argument. Letters (case-insensitive): c character, f double
// through FormatNumberSpec, h 32-bit upper-case hexadecimal padded to the
// pattern's width, i 32-bit decimal, l 64-bit decimal, p pointer as 64-bit
// hexadecimal, s text; "%%" is "%". Any other letter shows nothing.
//
// The arguments are typed, so a placeholder that names a missing argument
// (a translation with more placeholders than the caller passes) shows
// nothing instead of reading past the arguments.
#pragma once

#include <cstdint>
#include <type_traits>

#include "foundation/qelstring.h"

class FormatArg {
public:
    enum Kind { kNone, kInteger, kDouble, kText, kPointer };

    FormatArg() = default;
    template <class T, typename std::enable_if<std::is_integral<T>::value, int>::type = 0>
    FormatArg(T value) : kind_(kInteger), integer_(static_cast<int64_t>(value)) {}
    FormatArg(double value) : kind_(kDouble), double_(value) {}
    FormatArg(float value) : kind_(kDouble), double_(value) {}
    FormatArg(const char* text) : kind_(kText), text_(text) {}
    FormatArg(char* text) : kind_(kText), text_(text) {}
    FormatArg(const string& text) : kind_(kText), text_(text.c_str()) {}
    FormatArg(const void* pointer) : kind_(kPointer), pointer_(pointer) {}

    Kind GetKind() const { return kind_; }
    int64_t AsInteger() const;
    double AsDouble() const;
    const char* AsText() const { return kind_ == kText ? text_ : nullptr; }

private:
    Kind kind_ = kNone;
    int64_t integer_ = 0;
    double double_ = 0;
    const char* text_ = nullptr;
    const void* pointer_ = nullptr;
};

string FormatPositionalArgs(const char* format, const FormatArg* args, size_t count);

template <class... Args>
string FormatPositional(const char* format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return FormatPositionalArgs(format, list, sizeof...(Args));
}
