// Number helpers of the runtime library and the decimal digit core shared by the formatting
// routines; see Numbers.h and DecimalDigits.h.
#include "platform/rtl/Numbers.h"

#include "platform/rtl/DecimalDigits.h"
#include "platform/rtl/Exceptions.h"

#include <QString>
#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace detail {

namespace {

// TDecimal's value is 0.Digits times 10^Exponent, so trailing zeros add nothing; an emptied list
// is reset to a plain zero with Exponent 0 and no sign, so no negative zero survives.
void StripTrailingZeros(TDecimal& D) {
  while (!D.Digits.empty() && D.Digits.back() == '0')
    D.Digits.pop_back();
  if (D.Digits.empty()) {
    D.Exponent = 0;
    D.Negative = false;
  }
}

// Keeps the first Keep digits, rounding halves away from zero on the digit that follows.
void RoundAtHalfAway(TDecimal& D, int Keep) {
  if (D.IsZero() || Keep >= static_cast<int>(D.Digits.size())) return;
  // Keep below zero puts the rounding place left of the first digit; the value is then under a
  // tenth of that place, so it rounds to zero.
  if (Keep < 0) {
    D.Digits.clear();
    StripTrailingZeros(D);
    return;
  }
  // Example: 0.996 (digits 996, Exponent 0) kept at two digits: the '6' rounds up, both 9s carry
  // to 0 and the loop runs off the front, so a '1' is prepended and Exponent becomes 1, giving 1
  // after stripping.
  const bool up = D.Digits[static_cast<std::size_t>(Keep)] >= '5';
  D.Digits.resize(static_cast<std::size_t>(Keep));
  if (up) {
    int i = Keep - 1;
    while (i >= 0 && D.Digits[static_cast<std::size_t>(i)] == '9') {
      D.Digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++D.Digits[static_cast<std::size_t>(i)];
    } else {
      D.Digits.insert(D.Digits.begin(), '1');
      ++D.Exponent;
    }
  }
  StripTrailingZeros(D);
}

} // namespace

TDecimal DecimalFromDouble(double Value, int Precision) {
  assert(std::isfinite(Value));
  TDecimal d;
  if (Value == 0) return d;
  // The shortest digits that read back as this double: the decimal the value stands for.
  char buf[64];
  // Scientific format gives d.ddde±XX, e.g. 123.45 prints as 1.2345e+02: Digits are the characters
  // before 'e' without the point, and the exponent gains one because Digits start right after the
  // point.
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific);
  assert(r.ec == std::errc());
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.') d.Digits.push_back(*p);
  }
  int exponent = 0;
  // from_chars rejects a leading '+', so it is skipped; a '-' is parsed with the number.
  if (p < r.ptr) std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exponent);
  d.Exponent = exponent + 1;
  d.Negative = Value < 0;
  StripTrailingZeros(d);
  if (Precision > 0) RoundAtHalfAway(d, Precision);
  return d;
}

TDecimal DecimalFromScaled(std::int64_t Value, int Scale) {
  TDecimal d;
  if (Value == 0) return d;
  // Negating in unsigned arithmetic gives the magnitude of INT64_MIN too, which has no positive
  // int64.
  const std::uint64_t magnitude =
      Value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(Value) : std::uint64_t(Value);
  char buf[32];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, magnitude);
  d.Digits.assign(buf, r.ptr);
  // Example: 12345 with Scale 2 gives digits 12345 and Exponent 3, i.e. 123.45.
  d.Exponent = static_cast<int>(d.Digits.size()) - Scale;
  d.Negative = Value < 0;
  StripTrailingZeros(d);
  return d;
}

void RoundDecimalsHalfAway(TDecimal& D, int Decimals) {
  // Decimals counts from the point, so the digits kept are the integer digits plus Decimals:
  // 123.456 (Exponent 3) at two decimals keeps five digits, 123.46.
  RoundAtHalfAway(D, D.Exponent + Decimals);
}

void RoundSignificantHalfAway(TDecimal& D, int Significant) {
  RoundAtHalfAway(D, Significant);
}

bool ScaledHalfEven(const TDecimal& D, int Scale, std::int64_t& Result) {
  Result = 0;
  if (D.IsZero()) return true;
  // Digits left of the point once the value is scaled by 10^Scale; an int64 magnitude never needs
  // more than 19.
  const int integerDigits = D.Exponent + Scale;
  if (integerDigits > 19) return false;
  // Limit on the magnitude: 2^63 - 1, or 2^63 for a negative result.
  const unsigned __int128 limit =
      static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) +
      (D.Negative ? 1 : 0);
  unsigned __int128 magnitude = 0;
  for (int i = 0; i < integerDigits; ++i) {
    const int digit =
        i < static_cast<int>(D.Digits.size()) ? D.Digits[static_cast<std::size_t>(i)] - '0' : 0;
    magnitude = magnitude * 10 + static_cast<unsigned>(digit);
  }
  // The digits after the units place decide the rounding: above half, half, or below.
  const int firstFraction = std::max(integerDigits, 0);
  if (integerDigits >= 0 && firstFraction < static_cast<int>(D.Digits.size())) {
    const char next = D.Digits[static_cast<std::size_t>(firstFraction)];
    const bool more = firstFraction + 1 < static_cast<int>(D.Digits.size());
    // Trace for 1.00015 at Scale 4: integerDigits 5, magnitude 10001, next '5' with nothing after
    // and magnitude odd, so 10002; 0.00005 gives magnitude 0, even, so 0.
    if (next > '5' || (next == '5' && (more || (magnitude & 1) != 0))) ++magnitude;
  }
  if (magnitude > limit) return false;
  // Negating in __int128 lets a magnitude of 2^63 become INT64_MIN without overflow.
  Result = D.Negative ? static_cast<std::int64_t>(-static_cast<__int128>(magnitude))
                      : static_cast<std::int64_t>(magnitude);
  return true;
}

} // namespace detail

namespace {

// Doubles in [-2^63, 2^63) convert to int64 without overflow.
constexpr double kTwoPow63 = 9223372036854775808.0;

[[noreturn]] void RaiseIntegerRange(double Value) {
  throw ERangeError(QStringLiteral("Floating point value %1 out of range for a 64-bit integer")
                        .arg(Value, 0, 'g', 17));
}

[[noreturn]] void RaiseCurrencyRange() {
  throw ERangeError(QStringLiteral("Currency value out of range"));
}

std::int64_t CheckedInt64(double Whole, double Original) {
  // The negated test also rejects NaN; -2^63 is int64's minimum while 2^63 is one past its
  // maximum.
  if (!(Whole >= -kTwoPow63 && Whole < kTwoPow63)) RaiseIntegerRange(Original);
  return static_cast<std::int64_t>(Whole);
}

// Numerator / Denominator rounded halves to even, raising on a result beyond int64.
std::int64_t DivideHalfEven(__int128 Numerator, __int128 Denominator) {
  // Division truncates toward zero and the remainder takes the numerator's sign, so ties are
  // judged on magnitudes: 25/10 gives 2 (even, kept), 35/10 gives 4, -35/10 gives -4.
  __int128 q = Numerator / Denominator;
  const __int128 r = Numerator % Denominator;
  const __int128 twiceRemainder = 2 * (r < 0 ? -r : r);
  const __int128 absDenominator = Denominator < 0 ? -Denominator : Denominator;
  if (twiceRemainder > absDenominator || (twiceRemainder == absDenominator && (q & 1) != 0))
    q += ((Numerator < 0) != (Denominator < 0)) ? -1 : 1;
  if (q < std::numeric_limits<std::int64_t>::min() || q > std::numeric_limits<std::int64_t>::max())
    RaiseCurrencyRange();
  return static_cast<std::int64_t>(q);
}

} // namespace

std::int64_t Round(double Value) {
  if (!std::isfinite(Value)) RaiseIntegerRange(Value);
  // floor and the difference are exact in binary, so halves are recognised exactly.
  double whole = std::floor(Value);
  const double fraction = Value - whole;
  // Example: -2.5 has floor -3 and fraction 0.5; -3 is odd, so whole becomes -2, while 2.5 stays
  // 2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return CheckedInt64(whole, Value);
}

std::int64_t Trunc(double Value) {
  if (!std::isfinite(Value)) RaiseIntegerRange(Value);
  return CheckedInt64(std::trunc(Value), Value);
}

int MulDiv(int A, int B, int C) {
  if (C == 0) return -1;
  // The product of two ints always fits int64. Ties round away from zero: MulDiv(5, 1, 2) gives 3
  // and MulDiv(-5, 1, 2) gives -3.
  const std::int64_t product = static_cast<std::int64_t>(A) * B;
  std::int64_t q = product / C;
  const std::int64_t r = product % C;
  const std::int64_t absR = r < 0 ? -r : r;
  const std::int64_t absC = C < 0 ? -static_cast<std::int64_t>(C) : C;
  if (2 * absR >= absC) q += ((product < 0) != (C < 0)) ? -1 : 1;
  if (q < std::numeric_limits<int>::min() || q > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(q);
}

Currency Currency::FromDouble(double Value) {
  if (!std::isfinite(Value)) RaiseCurrencyRange();
  std::int64_t raw = 0;
  // Precision 0 leaves the shortest digits unrounded, so rounding to four decimals happens once,
  // halves to even, in ScaledHalfEven.
  if (!detail::ScaledHalfEven(detail::DecimalFromDouble(Value, 0), Decimals, raw))
    RaiseCurrencyRange();
  return FromRaw(raw);
}

Currency Currency::FromInt(std::int64_t Value) {
  std::int64_t raw = 0;
  if (__builtin_mul_overflow(Value, Scale, &raw)) RaiseCurrencyRange();
  return FromRaw(raw);
}

double Currency::ToDouble() const {
  return static_cast<double>(FRaw) / static_cast<double>(Scale);
}

Currency Currency::operator-() const {
  if (FRaw == std::numeric_limits<std::int64_t>::min()) RaiseCurrencyRange();
  return FromRaw(-FRaw);
}

Currency Currency::operator+(Currency Other) const {
  std::int64_t raw = 0;
  if (__builtin_add_overflow(FRaw, Other.FRaw, &raw)) RaiseCurrencyRange();
  return FromRaw(raw);
}

Currency Currency::operator-(Currency Other) const {
  std::int64_t raw = 0;
  if (__builtin_sub_overflow(FRaw, Other.FRaw, &raw)) RaiseCurrencyRange();
  return FromRaw(raw);
}

Currency Currency::operator*(Currency Other) const {
  // Both raws carry the scale, so their __int128 product is divided by it once: 1.5 * 2.5 is 15000
  // * 25000 / 10000 = 37500, i.e. 3.75.
  return FromRaw(DivideHalfEven(static_cast<__int128>(FRaw) * Other.FRaw, Scale));
}

Currency Currency::operator/(Currency Other) const {
  if (Other.FRaw == 0) throw ERangeError(QStringLiteral("Currency division by zero"));
  // The numerator is scaled up first so the quotient keeps four decimals: 1 / 3 is 10000 * 10000 /
  // 30000 = 3333.33..., rounded to 3333.
  return FromRaw(DivideHalfEven(static_cast<__int128>(FRaw) * Scale, Other.FRaw));
}

} // namespace platform
