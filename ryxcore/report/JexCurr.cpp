// The currency report value.
#include "ryxcore/report/JexCurr.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "ryxcore/report/JexFloat.h"

#include <cmath>

namespace ryx {

using platform::Currency;

namespace {

// Doubles in [-2^63, 2^63) fit the raw count of an amount.
constexpr double kTwoPow63 = 9223372036854775808.0;

} // namespace

// A NaN or an infinite Value also ends up in the range error, because the test below is written so
// that any comparison with NaN fails it. For example, 1.23456 scales to 12345.6, which rounds to a
// raw count of 12346.
Currency JexCurrencyFromFloat(double Value) {
  const double scaled = Value * static_cast<double>(Currency::Scale);
  // The upper bound is exclusive because 2^63 itself does not fit a signed 64-bit count, while
  // -2^63 does but is excluded here as well.
  if (!(scaled > -kTwoPow63 && scaled < kTwoPow63))
    throw platform::ERangeError(QStringLiteral("Currency value out of range"));
  return Currency::FromRaw(platform::Round(scaled));
}

// The calculator exists from construction onward, so Calc() and every accessor dereference FCalc
// with no null check. FTotalType starts at ttValue, which reads back the latest observation.
TJexCurrency::TJexCurrency() : FCalc(std::make_unique<TJexCurrCalc>()) {
  SetDataType(dtypeCurrency);
}

TJexCurrency::~TJexCurrency() = default;

double TJexCurrency::GetValueFloat() const {
  // A TotalType outside the listed cases gives 0.
  switch (FTotalType) {
  case ttSum:
    return FCalc->Sum().ToDouble();
  case ttCount:
    return FCalc->Count();
  case ttMax:
    return FCalc->Max().ToDouble();
  case ttMin:
    return FCalc->Min().ToDouble();
  case ttAverage:
    return FCalc->GetAverage().ToDouble();
  case ttValue:
    return FCalc->Value().ToDouble();
  }
  return 0;
}

void TJexCurrency::SetValueFloat(double Value) {
  FCalc->NewVal(JexCurrencyFromFloat(Value));
}

// A TotalType outside the listed cases gives the default amount.
Currency TJexCurrency::GetValueCurrency() const {
  switch (FTotalType) {
  case ttSum:
    return FCalc->Sum();
  case ttCount:
    return Currency::FromInt(FCalc->Count());
  case ttMax:
    return FCalc->Max();
  case ttMin:
    return FCalc->Min();
  case ttAverage:
    return FCalc->GetAverage();
  case ttValue:
    return FCalc->Value();
  }
  return Currency();
}

void TJexCurrency::SetValueCurrency(Currency Value) {
  FCalc->NewVal(Value);
}

QString TJexCurrency::GetAsString() const {
  return platform::FloatToStr(GetValueFloat());
}

// Goes through the double statistic, so the amount is already divided by the scale before
// JexTruncToInt32 sees it.
std::int32_t TJexCurrency::GetAsInteger() const {
  return JexTruncToInt32(GetValueFloat());
}

double TJexCurrency::GetAsFloat() const {
  return GetValueFloat();
}

// Goes through GetValueFloat rather than GetValueCurrency, so the amount is rescaled from a double
// and can raise the same ERangeError.
Currency TJexCurrency::GetAsCurrency() const {
  return JexCurrencyFromFloat(GetValueFloat());
}

bool TJexCurrency::GetAsBoolean() const {
  return GetValueFloat() != 0;
}

void TJexCurrency::SetAsString(const QString& Value) {
  SetValueFloat(platform::StrToFloat(Value));
}

void TJexCurrency::SetAsInteger(std::int32_t Value) {
  SetValueFloat(Value);
}

void TJexCurrency::SetAsFloat(double Value) {
  SetValueFloat(Value);
}

void TJexCurrency::SetAsCurrency(Currency Value) {
  SetValueFloat(Value.ToDouble());
}

void TJexCurrency::SetAsBoolean(bool Value) {
  SetValueFloat(Value ? 1.0 : 0.0);
}

// Only the Currency alternative is accepted: an integer or double variant raises an invalid cast
// instead of converting.
void TJexCurrency::SetValue(const TJexNativeValue& Value) {
  const Currency* v = std::get_if<Currency>(&Value);
  if (!v) platform::RaiseInvalidCast();
  FCalc->NewVal(*v);
}

// The source must be a currency value as well. Its whole calculator state is copied, so later
// observations continue the source's statistics. FTotalType is not copied.
void TJexCurrency::SetData(const TJexData& Data) {
  const auto* source = dynamic_cast<const TJexCurrency*>(&Data);
  if (!source) platform::RaiseInvalidCast();
  FCalc->Assign(*source->FCalc);
  CopyNull(Data);
}

// Clears the null flag first, then the running statistics.
void TJexCurrency::Reset() {
  TJexData::Reset();
  FCalc->Reset();
}

} // namespace ryx
