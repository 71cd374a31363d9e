// The float report value: every value given is one more observation of a running-statistics
// calculator, and the value answers with the statistic its TotalType selects (the last value
// unless told otherwise).
#pragma once

#include "ryxcore/report/JexCalc.h"
#include "ryxcore/report/JexData.h"

#include <memory>

namespace ryx {

class TJexFloat : public TJexData {
  RYX_CLASS(TJexFloat, TJexData)
public:
  TJexFloat();
  ~TJexFloat() override;

  // The statistic TotalType selects: sum, count, maximum, minimum, average (0 without values) or
  // the last value.
  virtual double GetValueFloat() const;
  // One more observation.
  virtual void SetValueFloat(double Value);
  double ValueFloat() const { return GetValueFloat(); }

  TJexCalc& Calc() const { return *FCalc; }
  TJexTotalType TotalType() const { return FTotalType; }
  void SetTotalType(TJexTotalType Value) { FTotalType = Value; }

  // General float text (15 significant digits).
  QString GetAsString() const override;
  // Truncated toward zero; ERangeError outside the 32-bit range or for a value that is not finite.
  std::int32_t GetAsInteger() const override;
  double GetAsFloat() const override;
  platform::Currency GetAsCurrency() const override;
  bool GetAsBoolean() const override;
  // EConvertError for text that is not a number.
  void SetAsString(const QString& Value) override;
  void SetAsInteger(std::int32_t Value) override;
  void SetAsFloat(double Value) override;
  void SetAsBoolean(bool Value) override;
  // A double: one more observation.
  void SetValue(const TJexNativeValue& Value) override;
  // The calculator becomes a copy of Data's (a TJexFloat); TotalType stays.
  void SetData(const TJexData& Data) override;
  // Statistics reset; TotalType stays.
  void Reset() override;

private:
  std::unique_ptr<TJexCalc> FCalc;
  TJexTotalType FTotalType = ttValue;
};

// A double value truncated toward zero into 32 bits; ERangeError outside that range or for a
// value that is not finite.
std::int32_t JexTruncToInt32(double Value);

} // namespace ryx
