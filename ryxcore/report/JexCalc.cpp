// Running statistics of the numeric report values.
#include "ryxcore/report/JexCalc.h"

namespace ryx {

using platform::Currency;

void TJexCalc::NewVal(double V) {
  FValue = V;
  Update();
}

// The first observation seeds Min and Max instead of comparing against the zeros Reset left. For
// example, -3 then -5 gives Min -5 and Max -3, never 0.
void TJexCalc::Update() {
  FSum += FValue;
  if (FCount == 0) {
    FMin = FValue;
    FMax = FValue;
  }
  if (FValue > FMax) FMax = FValue;
  if (FValue < FMin) FMin = FValue;
  ++FCount;
}

void TJexCalc::Reset() {
  FValue = 0;
  FSum = 0;
  FMin = 0;
  FMax = 0;
  FCount = 0;
}

double TJexCalc::GetAverage() const {
  // A zero count answers 0 instead of dividing. For example, 2, 4 and 9 give 15 / 3 = 5.
  return FCount == 0 ? 0.0 : FSum / FCount;
}

void TJexCalc::Assign(const TJexCalc& Source) {
  FValue = Source.FValue;
  FSum = Source.FSum;
  FMin = Source.FMin;
  FMax = Source.FMax;
  FCount = Source.FCount;
}

void TJexCurrCalc::NewVal(Currency V) {
  FValue = V;
  Update();
}

void TJexCurrCalc::Update() {
  // The rules match the double version. Any overflow surfaces here, in the Currency addition to
  // FSum, before the count moves.
  FSum += FValue;
  if (FCount == 0) {
    FMin = FValue;
    FMax = FValue;
  }
  if (FValue > FMax) FMax = FValue;
  if (FValue < FMin) FMin = FValue;
  ++FCount;
}

void TJexCurrCalc::Reset() {
  FValue = Currency();
  FSum = Currency();
  FMin = Currency();
  FMax = Currency();
  FCount = 0;
}

Currency TJexCurrCalc::GetAverage() const {
  // Currency division rounds the quotient halves to even at four decimals.
  return FCount == 0 ? Currency() : FSum / Currency::FromInt(FCount);
}

void TJexCurrCalc::Assign(const TJexCurrCalc& Source) {
  FValue = Source.FValue;
  FSum = Source.FSum;
  FMin = Source.FMin;
  FMax = Source.FMax;
  FCount = Source.FCount;
}

} // namespace ryx
