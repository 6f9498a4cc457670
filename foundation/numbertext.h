// Number texts of sizes and byte counts: in the point format for stored
// texts (never depending on the locale) or in the user's locale for
// display.
#pragma once

#include <cstdint>

#include <wx/string.h>

// The value with that many decimals, "." as the separator, whatever the
// locale.
wxString FormatNumberC(double value, int decimals);
// The value with that many decimals in the user's locale (the C library's
// numeric locale, which the toolkit's locale sets).
wxString FormatNumberLocal(double value, int decimals);

// A value within 1e-12 of 0 is 0; others are moved 1e-12 away from 0 and
// written with `decimals` decimals (at least minDecimals), then the
// integer part is padded with zeros to minIntegerDigits and trailing zeros
// of the fraction are removed down to minDecimals (the separator too when
// no decimals remain). A value that shows as zero carries no minus sign.
wxString FormatNumberText(int minIntegerDigits, int minDecimals, int decimals, bool pointFormat,
                          double value);

// Reads a whole text as a number in the user's locale, else in the point
// format. False (and the value unchanged) when neither reads it or the
// number is not finite.
bool ParseNumber(const wxString& text, double& value);

// "1000 bytes", "1.5 KB", ... up to TB, with at most two decimals in the
// user's locale and the unit word translated.
wxString FormatByteSize(uint64_t bytes);
