#pragma once

namespace studio
{

// The readers of the editor's exports turn value texts into numbers through these, never
// through atoi and atof, so that every text gives a defined answer whatever the C locale.

// An integer as atoi reads it ("12abc" is 12), saturating at the ends of the 32-bit range;
// null reads as 0.
int intFromText(const char* text);

// A float as atof reads it, but always with a decimal point: leading blanks and a "+" are
// skipped, "nan" and "inf" give NaN and infinity (the caller checks), a value beyond the float
// range gives the largest float of its sign and one too small for it 0; no number reads as 0.
float floatFromText(const char* text);

// A double as atof reads it, with a decimal point whatever the locale: leading blanks and a "+"
// are skipped, "nan" and "inf" give NaN and infinity, a value beyond the double range infinity of
// its sign (the caller checks); no number reads as 0.
double doubleFromText(const char* text);

// A double narrowed to float, beyond the float range the largest float of its sign.
float floatFromDouble(double value);

} // namespace studio
