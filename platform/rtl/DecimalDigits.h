// A number as a string of decimal digits: the common ground of the number formatting routines.
// Doubles are turned into digits once (the shortest digits that read back as the same double,
// never through printf or the C locale), currency values exactly from their integer; every later
// rounding works on the digits, so that decimal halves behave as decimal halves.
#pragma once

#include <cstdint>
#include <string>

namespace platform::detail {

// Value = (Negative ? -1 : 1) * 0.D1D2D3... * 10^Exponent. Digits holds '0'..'9' without leading
// or trailing zeros; an empty Digits is zero (Exponent 0).
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;

  bool IsZero() const { return Digits.empty(); }
};

// Digits of a finite double: the shortest text that reads back as the same double, rounded
// halves away from zero to Precision significant digits when Precision is above 0.
TDecimal DecimalFromDouble(double Value, int Precision);

// Exact digits of an integer count of 10^-Scale units (Scale 4 for currency).
TDecimal DecimalFromScaled(std::int64_t Value, int Scale);

// Rounds to Decimals digits after the decimal point, halves away from zero (the display rule).
void RoundDecimalsHalfAway(TDecimal& D, int Decimals);

// Rounds to Significant digits, halves away from zero.
void RoundSignificantHalfAway(TDecimal& D, int Significant);

// The value times 10^Scale rounded halves to even, when it fits an int64; false otherwise.
bool ScaledHalfEven(const TDecimal& D, int Scale, std::int64_t& Result);

} // namespace platform::detail
