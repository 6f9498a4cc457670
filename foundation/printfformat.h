// printf-style formatting of user-interface texts with typed arguments.
// The translated texts keep the printf placeholders of their English keys
// ("%s", "%d", "%u", "%.2f"), and a translation that needs another word
// order numbers them ("%2$s ... %1$s"). Because the arguments are typed
// and counted, a translation whose placeholders do not match what the
// caller passes shows nothing for the odd placeholder instead of reading a
// missing or mistyped argument.
#pragma once

#include "foundation/formatpositional.h"

// Conversions: d i u x X o c s f F e E g G p, with flags "-+ 0#", width,
// precision and length modifiers (ignored: the argument's own type
// decides); "%%" is "%". "N$" after the "%" picks argument N (from 1);
// otherwise placeholders take the arguments in order. Numbers never
// depend on the C locale.
string FormatPrintfArgs(const char* format, const FormatArg* args, size_t count);

template <class... Args>
string FormatPrintf(const char* format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return FormatPrintfArgs(format, list, sizeof...(Args));
}
