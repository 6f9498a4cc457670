// Exiv2 0.27 still declares std::auto_ptr in its interface; its deprecation
// warnings are silenced here so that the rest of the build stays clean.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

// Uses of Exiv2's AutoPtr types need the same silence.
#define AMP_EXIV2_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wdeprecated-declarations\"")
#define AMP_EXIV2_END _Pragma("GCC diagnostic pop")

// Makes Exiv2 quiet and its XMP toolkit thread-safe; safe to call often,
// also after ShutdownExiv2.
void InitExiv2();
// Ends the XMP toolkit (at exit, when no metadata is in use any more).
void ShutdownExiv2();
