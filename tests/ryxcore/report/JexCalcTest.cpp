// Running statistics of the float and currency report values: what each total type answers over
// a sequence, resets, and the currency rounding (halves to even at 1/10000).
#include "ryxcore/report/JexCalc.h"
#include "ryxcore/report/JexCurr.h"
#include "ryxcore/report/JexFloat.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

using platform::Currency;
using ryx::TJexCurrency;
using ryx::TJexFloat;
using ryx::TJexTotalType;

// Wraps a raw count of 1/10000 units as a Currency, so Raw(10000) is 1.0 and Raw(16667) is 1.6667,
// the scale every currency expectation below uses.
Currency Raw(std::int64_t Units) {
  return Currency::FromRaw(Units);
}

// After the observations 2, 5 and 1, ttValue answers the last one (1), the sum 8, the count 3, the
// extremes 1 and 5 and the average 8/3; GetValueFloat and AsFloat must agree for each total type.
TEST(JexCalcTest, FloatValueAnswersTheSelectedStatistic) {
  TJexFloat value;
  for (double v : {2.0, 5.0, 1.0})
    value.SetAsFloat(v);

  struct TRow {
    TJexTotalType Type;
    double Expected;
  };
  static constexpr TRow rows[] = {
      {ryx::ttValue, 1}, {ryx::ttSum, 8}, {ryx::ttCount, 3},
      {ryx::ttMin, 1},   {ryx::ttMax, 5}, {ryx::ttAverage, 8.0 / 3.0},
  };
  for (const TRow& row : rows) {
    value.SetTotalType(row.Type);
    EXPECT_DOUBLE_EQ(value.GetValueFloat(), row.Expected) << row.Type;
    EXPECT_DOUBLE_EQ(value.AsFloat(), row.Expected) << row.Type;
  }

  value.SetTotalType(ryx::ttAverage);
  // Reset drops the observations, so every statistic, the minimum and maximum included, reads 0
  // afterwards rather than a leftover extreme.
  value.Reset();
  EXPECT_EQ(value.TotalType(), ryx::ttAverage); // Reset keeps the total type
  for (const TRow& row : rows) {
    value.SetTotalType(row.Type);
    EXPECT_EQ(value.GetValueFloat(), 0.0) << row.Type;
  }
}

// A negative first observation shows the extremes are taken from it: if Max were only compared
// against a starting 0 it would read 0 here, not -3.
TEST(JexCalcTest, FirstObservationSetsBothMinimumAndMaximum) {
  ryx::TJexCalc calc;
  calc.NewVal(-3);
  EXPECT_EQ(calc.Min(), -3.0);
  EXPECT_EQ(calc.Max(), -3.0);
  // SetValue records an observation as NewVal does: the count reaches 3, the sum is -3 - 7 + 4 =
  // -6 and Value is the latest, 4.
  calc.SetValue(-7);
  calc.SetValue(4);
  EXPECT_EQ(calc.Min(), -7.0);
  EXPECT_EQ(calc.Max(), 4.0);
  EXPECT_EQ(calc.Value(), 4.0);
  EXPECT_EQ(calc.Count(), 3);
  EXPECT_EQ(calc.Sum(), -6.0);

  // The currency calculator keeps the same first-observation rule; -30000 units is -3.0.
  ryx::TJexCurrCalc curr;
  curr.NewVal(Raw(-30000));
  EXPECT_EQ(curr.Min(), Raw(-30000));
  EXPECT_EQ(curr.Max(), Raw(-30000));
}

// Each setter, whatever the type it takes (float, string, boolean, integer), adds one observation
// even when the value repeats 0; the count of 4 also formats as "4".
TEST(JexCalcTest, EveryObservationCountsEvenWhenRepeated) {
  TJexFloat value;
  value.SetTotalType(ryx::ttCount);
  value.SetAsFloat(0);
  value.SetAsString(QStringLiteral("0"));
  value.SetAsBoolean(false);
  value.SetAsInteger(0);
  EXPECT_EQ(value.GetValueFloat(), 4.0);
  EXPECT_EQ(value.AsString(), QStringLiteral("4"));
}

// Observations 1, 2, 2 in units: the last is 20000, the sum 50000, the count 3 answered as an
// amount (30000), and the average 5/3 = 1.66666... rounded to 16667.
TEST(JexCalcTest, CurrencyValueAnswersAmounts) {
  TJexCurrency value;
  for (double v : {1.0, 2.0, 2.0})
    value.SetAsFloat(v);

  struct TRow {
    TJexTotalType Type;
    std::int64_t Units;
  };
  static constexpr TRow rows[] = {
      {ryx::ttValue, 20000}, {ryx::ttSum, 50000}, {ryx::ttCount, 30000},
      {ryx::ttMin, 10000},   {ryx::ttMax, 20000}, {ryx::ttAverage, 16667},
  };
  for (const TRow& row : rows) {
    value.SetTotalType(row.Type);
    EXPECT_EQ(value.GetValueCurrency(), Raw(row.Units)) << row.Type;
    EXPECT_EQ(value.AsCurrency(), Raw(row.Units)) << row.Type;
  }
  // The float views come from the stored units: the count reads 3.0 and the average 1.6667
  // exactly, the value of the rounded amount, which AsString shows with four decimals.
  value.SetTotalType(ryx::ttCount);
  EXPECT_EQ(value.GetValueFloat(), 3.0);
  value.SetTotalType(ryx::ttAverage);
  EXPECT_EQ(value.GetValueFloat(), 1.6667);
  EXPECT_EQ(value.AsString(), QStringLiteral("1.6667"));
}

// The average of two raw observations is their sum over 2, rounded to the nearest unit with ties
// to even: (2 + 3) / 2 = 2.5 becomes 2, (3 + 4) / 2 = 3.5 becomes 4, and -2.5 becomes -2.
TEST(JexCalcTest, CurrencyAverageRoundsHalvesToEven) {
  struct TRow {
    const char* Name;
    std::int64_t First, Second; // units of 1/10000
    std::int64_t Average;
  };
  static constexpr TRow rows[] = {
      {"1.5 up to 2", 1, 2, 2},   {"2.5 down to 2", 2, 3, 2}, {"3.5 up to 4", 3, 4, 4},
      {"-2.5 to -2", -2, -3, -2}, {"-3.5 to -4", -3, -4, -4}, {"exact", 10000, 30000, 20000},
  };
  for (const TRow& row : rows) {
    ryx::TJexCurrCalc calc;
    calc.NewVal(Raw(row.First));
    calc.NewVal(Raw(row.Second));
    EXPECT_EQ(calc.GetAverage(), Raw(row.Average)) << row.Name;
  }
  // With no observations the average is a zero Currency, not a division by a zero count.
  EXPECT_EQ(ryx::TJexCurrCalc().GetAverage(), Currency()); // no observations
}

TEST(JexCalcTest, CurrencyFromFloatRoundsHalvesToEven) {
  struct TRow {
    const char* Name;
    double Value;
    std::int64_t Units;
  };
  // Products that are exact halves in binary: 0.5, 2.5, 3.5, 4.5 units.
  static constexpr TRow rows[] = {
      {"0.5 to 0", 0.00005, 0},   {"2.5 to 2", 0.00025, 2},     {"3.5 to 4", 0.00035, 4},
      {"4.5 to 4", 0.00045, 4},   {"-2.5 to -2", -0.00025, -2}, {"above half", 1.00015, 10002},
      {"plain", 12.3456, 123456},
  };
  // A fresh value for each row, so Calc().Value() holds only this one conversion; 12.3456 turns
  // into exactly 123456 units.
  for (const TRow& row : rows) {
    TJexCurrency value;
    value.SetValueFloat(row.Value);
    EXPECT_EQ(value.Calc().Value(), Raw(row.Units)) << row.Name;
  }
}

// Each 0.10 becomes exactly 1000 units, so ten of them sum to exactly 10000 (1.0); the same ten
// doubles add up binary error and miss 1.0.
TEST(JexCalcTest, CurrencySumsStayExact) {
  TJexCurrency value;
  value.SetTotalType(ryx::ttSum);
  for (int i = 0; i < 10; ++i)
    value.SetAsFloat(0.10);
  EXPECT_EQ(value.GetValueCurrency(), Raw(10000));

  TJexFloat doubles;
  doubles.SetTotalType(ryx::ttSum);
  for (int i = 0; i < 10; ++i)
    doubles.SetAsFloat(0.10);
  EXPECT_NE(doubles.GetValueFloat(), 1.0); // what the currency kind is for
}

TEST(JexCalcTest, CurrencyOutOfRangeRaises) {
  TJexCurrency value;
  // 1e300 times 10000 is far beyond the 64-bit unit range, so the conversion throws and no
  // observation is recorded, as the zero count shows.
  EXPECT_THROW(value.SetValueFloat(1e300), platform::ERangeError);
  EXPECT_EQ(value.Calc().Count(), 0);

  // One observation at the largest unit count; adding a single unit to the sum must raise rather
  // than wrap around to a negative total.
  value.SetValueCurrency(Raw(std::numeric_limits<std::int64_t>::max()));
  try {
    value.SetValueCurrency(Raw(1));
    FAIL() << "sum overflow not reported";
  } catch (const platform::ERangeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Currency value out of range"));
  }
}

// Worked rows: counting the null as 0 gives 5, 0, 3 (sum 8, count 3, minimum 0); a leading null
// gives 0, -2, -4, so the maximum is 0; with only nulls ignored nothing is observed and every
// statistic is 0.
TEST(JexCalcTest, SequencesWithNulls) {
  // A null record reaches a statistic either as a 0 observation or not at all (when nulls are
  // ignored); the value's own null flag never changes its statistics.
  constexpr double Null = std::numeric_limits<double>::quiet_NaN();
  struct TRow {
    const char* Name;
    std::initializer_list<double> Values;
    bool IgnoreNulls;
    double Sum, Count, Min, Max, Average;
  };
  const TRow rows[] = {
      {"null counted as 0", {5, Null, 3}, false, 8, 3, 0, 5, 8.0 / 3},
      {"null ignored", {5, Null, 3}, true, 8, 2, 3, 5, 4},
      {"leading null counted", {Null, -2, -4}, false, -6, 3, -4, 0, -2},
      {"only nulls ignored", {Null, Null}, true, 0, 0, 0, 0, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TJexFloat value;
    TJexCurrency amount;
    for (double v : row.Values) {
      const bool isNull = std::isnan(v);
      if (isNull && row.IgnoreNulls) continue;
      value.SetAsFloat(isNull ? 0 : v);
      amount.SetAsFloat(isNull ? 0 : v);
      // The null flag is set after the observation and only on the float value, so any effect of
      // it on the statistics would show as a mismatch below.
      value.SetIsNull(isNull);
    }
    const std::pair<TJexTotalType, double> expected[] = {{ryx::ttSum, row.Sum},
                                                         {ryx::ttCount, row.Count},
                                                         {ryx::ttMin, row.Min},
                                                         {ryx::ttMax, row.Max},
                                                         {ryx::ttAverage, row.Average}};
    for (const auto& [type, result] : expected) {
      value.SetTotalType(type);
      amount.SetTotalType(type);
      EXPECT_DOUBLE_EQ(value.GetValueFloat(), result) << type;
      // The currency expectation goes through JexCurrencyFromFloat, so 8/3 is compared after the
      // same rounding to 1/10000.
      EXPECT_EQ(amount.GetValueCurrency(), ryx::JexCurrencyFromFloat(result)) << type;
    }
  }
}

// Assign must overwrite the copy's own observation of 100 with every amount of the source: the
// last value -1, the sum 3, the count 2 and the extremes -1 and 4.
TEST(JexCalcTest, AssignCopiesEveryAmount) {
  ryx::TJexCalc source;
  source.NewVal(4);
  source.NewVal(-1);
  ryx::TJexCalc copy;
  copy.NewVal(100);
  copy.Assign(source);
  EXPECT_EQ(copy.Value(), -1.0);
  EXPECT_EQ(copy.Sum(), 3.0);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Min(), -1.0);
  EXPECT_EQ(copy.Max(), 4.0);
}

} // namespace
