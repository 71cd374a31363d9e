// Running statistics of the numeric report values: every value given is one more observation,
// and the calculator keeps the last value, the sum, the count, the minimum and the maximum. The
// float calculator works on doubles; the currency calculator on fixed-point amounts (1/10000
// units), so sums of amounts stay exact. TJexTotalType says which of these a numeric value
// answers with.
#pragma once

#include "platform/rtl/Numbers.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/TypeInfo.h"

#include <cstdint>

namespace ryx {

RYX_ENUM(TJexTotalType, ttSum, ttCount, ttMax, ttMin, ttAverage, ttValue)

class TJexCalc : public platform::TObject {
  RYX_CLASS(TJexCalc, platform::TObject)
public:
  TJexCalc() { Reset(); }

  double Value() const { return FValue; }
  // One more observation: the value becomes V and the statistics follow it.
  void SetValue(double V) { NewVal(V); }
  double Sum() const { return FSum; }
  std::int32_t Count() const { return FCount; }
  double Min() const { return FMin; }
  double Max() const { return FMax; }
  double Average() const { return GetAverage(); }

  void NewVal(double V);
  // Adds Value to the statistics; the first observation sets both Min and Max.
  virtual void Update();
  // All amounts and the count back to 0.
  void Reset();
  // Sum / Count; 0 without observations.
  double GetAverage() const;

  // Becomes an exact copy of Source (value, sum, count, minimum, maximum).
  void Assign(const TJexCalc& Source);

private:
  double FValue = 0;
  double FSum = 0;
  double FMin = 0;
  double FMax = 0;
  std::int32_t FCount = 0;
};

// The same statistics over currency amounts. Sums raise ERangeError when they overflow.
class TJexCurrCalc : public platform::TObject {
  RYX_CLASS(TJexCurrCalc, platform::TObject)
public:
  TJexCurrCalc() { Reset(); }

  platform::Currency Value() const { return FValue; }
  void SetValue(platform::Currency V) { NewVal(V); }
  platform::Currency Sum() const { return FSum; }
  std::int32_t Count() const { return FCount; }
  platform::Currency Min() const { return FMin; }
  platform::Currency Max() const { return FMax; }
  platform::Currency Average() const { return GetAverage(); }

  void NewVal(platform::Currency V);
  virtual void Update();
  void Reset();
  // Sum / Count rounded to the nearest 1/10000, halves to even; 0 without observations.
  platform::Currency GetAverage() const;

  void Assign(const TJexCurrCalc& Source);

private:
  platform::Currency FValue;
  platform::Currency FSum;
  platform::Currency FMin;
  platform::Currency FMax;
  std::int32_t FCount = 0;
};

} // namespace ryx
