// Number helpers of the runtime library: the framework's rounding rules (Round to even, MulDiv
// away from zero, Trunc toward zero) and Currency, a fixed-point amount in 1/10000 units.
#pragma once

#include <compare>
#include <cstdint>

namespace platform {

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). ERangeError when the value
// is not finite or outside the int64 range.
std::int64_t Round(double Value);

// Integer part, toward zero. ERangeError when not finite or outside the int64 range.
std::int64_t Trunc(double Value);

// A * B / C through a 64-bit product, rounded halves away from zero. Answers -1 when C is zero
// or the result does not fit an int.
int MulDiv(int A, int B, int C);

// A currency amount: an int64 count of 1/10000 units. Arithmetic keeps four decimals, rounds
// halves to even and raises ERangeError on overflow or division by zero.
class Currency {
public:
  static constexpr std::int64_t Scale = 10000;
  static constexpr int Decimals = 4;

  constexpr Currency() = default;

  static constexpr Currency FromRaw(std::int64_t Raw) {
    Currency c;
    c.FRaw = Raw;
    return c;
  }
  // The double read as the decimal it prints as, rounded halves to even at four decimals, so
  // 0.00005 gives 0 and 1.00015 gives 1.0002.
  static Currency FromDouble(double Value);
  static Currency FromInt(std::int64_t Value);

  constexpr std::int64_t Raw() const { return FRaw; }
  double ToDouble() const;

  Currency operator-() const;
  Currency operator+(Currency Other) const;
  Currency operator-(Currency Other) const;
  Currency operator*(Currency Other) const;
  Currency operator/(Currency Other) const;
  Currency& operator+=(Currency Other) { return *this = *this + Other; }
  Currency& operator-=(Currency Other) { return *this = *this - Other; }
  Currency& operator*=(Currency Other) { return *this = *this * Other; }
  Currency& operator/=(Currency Other) { return *this = *this / Other; }

  friend constexpr bool operator==(Currency, Currency) = default;
  friend constexpr std::strong_ordering operator<=>(Currency, Currency) = default;

private:
  std::int64_t FRaw = 0;
};

} // namespace platform
