// Tests of the rounding rules (Round to even, MulDiv away from zero) and of Currency's exact
// decimal conversion and fixed-point arithmetic.
#include "platform/rtl/Numbers.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// Returns the message of the ERangeError that Call throws, or a marker text if Call returns
// normally, so a missing throw shows up as a mismatch; any other exception type passes through.
template <typename F> QString RangeMessage(F&& Call) {
  try {
    Call();
  } catch (const ERangeError& e) {
    return e.Message();
  }
  return QStringLiteral("<no ERangeError>");
}

TEST(NumbersTest, RoundHalvesToEven) {
  struct Case {
    double Value;
    std::int64_t Expected;
  };
  // Exact halves go to the even neighbour (2.5 gives 2, 3.5 gives 4, -0.5 gives 0), and anything
  // else goes to the nearest integer. 1e15 + 0.5 is exactly representable and rounds down to the
  // even 1e15, and -2^63 is exactly the int64 minimum, so it is accepted.
  constexpr Case cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {-0.5, 0},
      {1.5, 2},
      {2.4999999999, 2},
      {2.5000000001, 3},
      {-2.5000000001, -3},
      {1e15 + 0.5, 1000000000000000},
      {-9223372036854775808.0, kInt64Min},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Round(c.Value), c.Expected) << c.Value;
}

TEST(NumbersTest, TruncTowardZero) {
  EXPECT_EQ(Trunc(2.9), 2);
  EXPECT_EQ(Trunc(-2.9), -2);
  EXPECT_EQ(Trunc(-0.1), 0);
}

TEST(NumbersTest, RoundAndTruncRejectWhatNoInt64Holds) {
  EXPECT_EQ(RangeMessage([] { Round(1e19); }),
            QStringLiteral("Floating point value 1e+19 out of range for a 64-bit integer"));
  // 9223372036854775808.0 is 2^63, one above the int64 maximum; the message prints it with 17
  // significant digits.
  EXPECT_EQ(RangeMessage([] { Trunc(9223372036854775808.0); }),
            QStringLiteral(
                "Floating point value 9.2233720368547758e+18 out of range for a 64-bit integer"));
  // NaN and the infinities fail the same range check.
  EXPECT_THROW(Round(std::nan("")), ERangeError);
  EXPECT_THROW(Trunc(-std::numeric_limits<double>::infinity()), ERangeError);
}

TEST(NumbersTest, MulDiv) {
  struct Case {
    int A, B, C, Expected;
  };
  // The product is taken in 64 bits and halves of the quotient round away from zero: 5*3/2 = 7.5
  // gives 8, 2/4 = 0.5 gives 1, and 1/4 = 0.25 gives 0. A zero divisor, or a result that does not
  // fit in int, answers -1 instead of throwing.
  constexpr Case cases[] = {
      {5, 3, 2, 8},   // 7.5 away from zero
      {-5, 3, 2, -8}, // -7.5 away from zero
      {5, 3, -2, -8},       {-5, -3, 2, 8},
      {1, 2, 0, -1}, // zero divisor
      {10, 10, 3, 33},      {2, 1, 4, 1},
      {1, 1, 4, 0},         {kIntMax, kIntMax, kIntMax, kIntMax}, // the product needs 64 bits
      {kIntMax, 2, 1, -1},                                        // the result needs more than 32
      {96, 1440, 72, 1920},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Expected) << c.A << "*" << c.B << "/" << c.C;
}

TEST(NumbersTest, CurrencyFromDoubleRoundsDecimalHalvesToEven) {
  struct Case {
    double Value;
    std::int64_t Raw;
  };
  // Each double is read as the decimal it prints as, so binary artefacts do not move a half.
  constexpr Case cases[] = {
      {0.00005, 0},          {0.00015, 2},     {0.00025, 2},     {1.00015, 10002}, {1.00025, 10002},
      {-1.00015, -10002},    {1.23456, 12346}, {2.675, 26750},   {0.1, 1000},      {-0.00005, 0},
      {1234.5678, 12345678}, {0.000049999, 0}, {0.000050001, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Currency::FromDouble(c.Value).Raw(), c.Raw) << c.Value;
  EXPECT_DOUBLE_EQ(Currency::FromRaw(12345678).ToDouble(), 1234.5678);
}

TEST(NumbersTest, CurrencyRangeErrors) {
  // 1e15 is beyond the largest Currency value of about 9.22e14 whole units.
  EXPECT_EQ(RangeMessage([] { Currency::FromDouble(1e15); }),
            QStringLiteral("Currency value out of range"));
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), ERangeError);
  // FromInt accepts at most kInt64Max / 10000 = 922337203685477 whole units; one more overflows
  // the raw value. The negative of that limit still fits, as the next check shows.
  EXPECT_THROW(Currency::FromInt(kInt64Max / 10000 + 1), ERangeError);
  EXPECT_EQ(Currency::FromInt(-922337203685477).Raw(), -9223372036854770000);
  const Currency max = Currency::FromRaw(kInt64Max);
  const Currency min = Currency::FromRaw(kInt64Min);
  EXPECT_THROW(max + Currency::FromRaw(1), ERangeError);
  EXPECT_THROW(min - Currency::FromRaw(1), ERangeError);
  // Negating the minimum overflows, because |kInt64Min| is one larger than kInt64Max.
  EXPECT_THROW(-min, ERangeError);
  EXPECT_THROW(max * Currency::FromInt(2), ERangeError);
  EXPECT_EQ(RangeMessage([] { Currency::FromInt(1) / Currency(); }),
            QStringLiteral("Currency division by zero"));
}

TEST(NumbersTest, CurrencyArithmeticKeepsFourDecimalsHalfEven) {
  struct Case {
    const char* Name;
    Currency Result;
    std::int64_t Raw;
  };
  // Products multiply the raw values and divide by 10000 with half-even rounding: 15000 * 15000 /
  // 10000 = 22500, 1 * 5000 / 10000 = 0.5 gives 0, and 3 * 5000 / 10000 = 1.5 gives 2. Quotients
  // round the same way: 1/3 gives 3333 and 2/3 gives 6667. For 9e8 * 1000 the raw product is 9e12
  // * 1e7 = 9e19, which is already past int64 before it is scaled back, yet the expected result is
  // still exact.
  const Case cases[] = {
      {"sum", Currency::FromRaw(15000) + Currency::FromRaw(2500), 17500},
      {"difference", Currency::FromRaw(15000) - Currency::FromRaw(25000), -10000},
      {"product", Currency::FromRaw(15000) * Currency::FromRaw(15000), 22500},
      {"product half down to even", Currency::FromRaw(1) * Currency::FromRaw(5000), 0},
      {"product half up to even", Currency::FromRaw(3) * Currency::FromRaw(5000), 2},
      {"negative product half", Currency::FromRaw(-3) * Currency::FromRaw(5000), -2},
      {"quotient", Currency::FromInt(1) / Currency::FromInt(3), 3333},
      {"quotient rounds", Currency::FromInt(2) / Currency::FromInt(3), 6667},
      {"quotient half to even", Currency::FromRaw(1) / Currency::FromInt(2), 0},
      {"large product without overflow", Currency::FromInt(900000000) * Currency::FromInt(1000),
       9000000000000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Result.Raw(), c.Raw) << c.Name;

  // A default-constructed Currency is zero, so 0 + 5 - 2 leaves a raw value of 3.
  Currency total;
  total += Currency::FromRaw(5);
  total -= Currency::FromRaw(2);
  EXPECT_EQ(total.Raw(), 3);
  EXPECT_LT(Currency::FromRaw(-1), Currency());
  EXPECT_EQ(Currency::FromInt(2), Currency::FromRaw(20000));
}

} // namespace
} // namespace platform
