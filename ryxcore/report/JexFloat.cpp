// The float report value.
#include "ryxcore/report/JexFloat.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

#include <cmath>
#include <limits>

namespace ryx {

using platform::Currency;

// The value is truncated before the range check, so 2147483647.9 becomes 2147483647 and passes,
// while 2147483648.0 raises.
std::int32_t JexTruncToInt32(double Value) {
  const double whole = std::trunc(Value);
  // The check is written as a negation because every comparison with NaN is false, so NaN raises
  // too; infinities fail the bounds.
  if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
        whole <= std::numeric_limits<std::int32_t>::max()))
    throw platform::ERangeError(
        QStringLiteral("Floating point value %1 out of range for a 32-bit integer")
            .arg(Value, 0, 'g', 17));
  return static_cast<std::int32_t>(whole);
}

// The calculator is created with the value and owned through FCalc for its whole life.
TJexFloat::TJexFloat() : FCalc(std::make_unique<TJexCalc>()) {
  SetDataType(dtypeFloat);
}

TJexFloat::~TJexFloat() = default;

double TJexFloat::GetValueFloat() const {
  switch (FTotalType) {
  case ttSum:
    return FCalc->Sum();
  case ttCount:
    return FCalc->Count();
  case ttMax:
    return FCalc->Max();
  case ttMin:
    return FCalc->Min();
  case ttAverage:
    return FCalc->GetAverage();
  case ttValue:
    return FCalc->Value();
  }
  // Only reached when FTotalType holds a value outside the listed cases.
  return 0;
}

void TJexFloat::SetValueFloat(double Value) {
  FCalc->NewVal(Value);
}

QString TJexFloat::GetAsString() const {
  return platform::FloatToStr(GetValueFloat());
}

std::int32_t TJexFloat::GetAsInteger() const {
  return JexTruncToInt32(GetValueFloat());
}

double TJexFloat::GetAsFloat() const {
  return GetValueFloat();
}

Currency TJexFloat::GetAsCurrency() const {
  return Currency();
}

bool TJexFloat::GetAsBoolean() const {
  return GetValueFloat() != 0;
}

void TJexFloat::SetAsString(const QString& Value) {
  SetValueFloat(platform::StrToFloat(Value));
}

// Every setter adds an observation rather than replacing the value: after SetAsFloat(2) and
// SetAsFloat(5), ttSum gives 7, ttCount 2 and ttValue 5.
void TJexFloat::SetAsInteger(std::int32_t Value) {
  SetValueFloat(Value);
}

void TJexFloat::SetAsFloat(double Value) {
  SetValueFloat(Value);
}

void TJexFloat::SetAsBoolean(bool Value) {
  SetValueFloat(Value ? 1.0 : 0.0);
}

// Only the double alternative is accepted; an int32, int64 or Currency variant raises
// EInvalidCast.
void TJexFloat::SetValue(const TJexNativeValue& Value) {
  const double* v = std::get_if<double>(&Value);
  if (!v) platform::RaiseInvalidCast();
  FCalc->NewVal(*v);
}

void TJexFloat::SetData(const TJexData& Data) {
  // The cast rejects every other kind, including TJexCurrency, before anything is copied.
  const auto* source = dynamic_cast<const TJexFloat*>(&Data);
  if (!source) platform::RaiseInvalidCast();
  FCalc->Assign(*source->FCalc);
  CopyNull(Data);
}

void TJexFloat::Reset() {
  // The base clears IsNull; the calculator then drops all observations.
  TJexData::Reset();
  FCalc->Reset();
}

} // namespace ryx
