// Base64 with the standard alphabet.
#pragma once

#include <cstddef>

#include "foundation/qelstring.h"

// With `padding`, one "=" follows a final group of one or two bytes.
string EncodeBase64(const void* bytes, size_t length, bool padding);
// Decodes groups of four characters and stops at the first character that
// is not of the alphabet ("=", a blank, the end). The result holds the
// bytes followed by a NUL; `decodedLength`, when given, receives their
// number (the bytes may contain NULs).
string DecodeBase64(const char* text, size_t* decodedLength = nullptr);
