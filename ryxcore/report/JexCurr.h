// The currency report value: like the float value, a running-statistics calculator with a
// TotalType, but over fixed-point amounts (1/10000 units), so sums of amounts stay exact.
#pragma once

#include "ryxcore/report/JexCalc.h"
#include "ryxcore/report/JexData.h"

#include <memory>

namespace ryx {

class TJexCurrency : public TJexData {
  RYX_CLASS(TJexCurrency, TJexData)
public:
  TJexCurrency();
  ~TJexCurrency() override;

  // The selected statistic as a double: amounts / 10000, the count as it is.
  virtual double GetValueFloat() const;
  // One more observation: Value × 10000 rounded to a whole unit, halves to even.
  virtual void SetValueFloat(double Value);
  // The selected statistic as an amount: the count as a whole amount (3 -> 3.0000).
  virtual platform::Currency GetValueCurrency() const;
  // One more observation, the amount unchanged.
  virtual void SetValueCurrency(platform::Currency Value);
  double ValueFloat() const { return GetValueFloat(); }
  platform::Currency ValueCurrency() const { return GetValueCurrency(); }

  TJexCurrCalc& Calc() const { return *FCalc; }
  TJexTotalType TotalType() const { return FTotalType; }
  void SetTotalType(TJexTotalType Value) { FTotalType = Value; }

  QString GetAsString() const override;
  std::int32_t GetAsInteger() const override;
  double GetAsFloat() const override;
  // GetValueFloat × 10000 rounded halves to even.
  platform::Currency GetAsCurrency() const override;
  bool GetAsBoolean() const override;
  void SetAsString(const QString& Value) override;
  void SetAsInteger(std::int32_t Value) override;
  void SetAsFloat(double Value) override;
  // Through SetValueFloat with the amount as a double.
  void SetAsCurrency(platform::Currency Value) override;
  void SetAsBoolean(bool Value) override;
  // A Currency: one more observation.
  void SetValue(const TJexNativeValue& Value) override;
  void SetData(const TJexData& Data) override;
  void Reset() override;

private:
  std::unique_ptr<TJexCurrCalc> FCalc;
  TJexTotalType FTotalType = ttValue;
};

// Value × 10000 rounded to a whole unit, halves to even; ERangeError "Currency value out of
// range" when that is not finite or beyond the 64-bit range.
platform::Currency JexCurrencyFromFloat(double Value);

} // namespace ryx
