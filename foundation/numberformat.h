// Number text driven by a small number pattern:
//   [+|++] I[.m[.M]]  (see FormatNumberSpec)
#pragma once

#include "foundation/qelstring.h"

// "+" writes a plus sign for values above 0, "++" for values of 0 and
// above. Up to three "."-separated fields: minimum integer digits I
// (default 1), minimum decimals m (default 0), maximum decimals M (default
// 5); which fields are present decides their meaning. Values are moved
// 1e-10 away from zero before rounding, so that 0.125 with two decimals
// gives 0.13. The text never depends on the locale.
string FormatNumberSpec(const char* pattern, double value);
