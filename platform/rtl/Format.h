// Number <-> text conversion and the Format routine of the runtime library, following the
// framework's rules. Every routine that depends on locale conventions takes an explicit
// TFormatSettings; the overload without one reads DefaultFormatSettings().
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace platform {

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// One argument of Format: an integer (32 or 64 bits, which %u and %x need to know), a double,
// a string, a pointer or a currency amount.
class TFormatArg {
public:
  enum class TKind { Integer, Int64, Double, String, Pointer, Currency };

  TFormatArg(int Value) : FKind(TKind::Integer), FInt(Value) {}
  TFormatArg(unsigned Value) : FKind(TKind::Int64), FInt(Value) {}
  TFormatArg(long Value) : FKind(TKind::Int64), FInt(Value) {}
  TFormatArg(long long Value) : FKind(TKind::Int64), FInt(Value) {}
  TFormatArg(unsigned long Value) : FKind(TKind::Int64), FInt(static_cast<std::int64_t>(Value)) {}
  TFormatArg(unsigned long long Value)
      : FKind(TKind::Int64), FInt(static_cast<std::int64_t>(Value)) {}
  TFormatArg(double Value) : FKind(TKind::Double), FDouble(Value) {}
  TFormatArg(const QString& Value) : FKind(TKind::String), FString(Value) {}
  TFormatArg(const char* Value) : FKind(TKind::String), FString(QString::fromUtf8(Value)) {}
  TFormatArg(const void* Value) : FKind(TKind::Pointer), FPointer(Value) {}
  TFormatArg(Currency Value) : FKind(TKind::Currency), FCurrency(Value) {}

  TKind Kind() const { return FKind; }
  std::int64_t AsInt() const { return FInt; }
  double AsDouble() const { return FDouble; }
  const QString& AsString() const { return FString; }
  const void* AsPointer() const { return FPointer; }
  Currency AsCurrency() const { return FCurrency; }

private:
  TKind FKind;
  std::int64_t FInt = 0;
  double FDouble = 0;
  QString FString;
  const void* FPointer = nullptr;
  Currency FCurrency;
};

using TFormatArgs = std::vector<TFormatArg>;

// Format specifiers: "%" [index ":"] ["-"] [width] ["." precision] type, with type one of
// d u x e f g n m p s; index, width and precision may be "*" (taken from the arguments); "%%" is a
// percent sign. A bad specifier or an argument of the wrong kind raises EConvertError.
QString Format(const QString& Fmt, const TFormatArgs& Args, const TFormatSettings& Settings);
QString Format(const QString& Fmt, const TFormatArgs& Args);

QString IntToStr(std::int64_t Value);

// General format with 15 significant digits.
QString FloatToStr(double Value, const TFormatSettings& Settings);
QString FloatToStr(double Value);

// Precision: significant digits (1..15); Digits: decimals for ffFixed, ffNumber and ffCurrency
// (0..18), minimum exponent digits for ffGeneral and ffExponent (0..4).
QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                    const TFormatSettings& Settings);
QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);

// Format: up to three sections (positive;negative;zero) of placeholders 0 and #, '.', ',',
// E+ E- e+ e-, quoted text and literal characters.
QString FormatFloat(const QString& Fmt, double Value, const TFormatSettings& Settings);
QString FormatFloat(const QString& Fmt, double Value);
// An integer with a FormatFloat format, from its exact digits (a double would round integers
// above 2^53); a value with more integer digits than a picture holds shows as IntToStr.
QString FormatInteger(const QString& Fmt, std::int64_t Value, const TFormatSettings& Settings);
// A decimal number written with '.' (as exact decimal fields keep their values) with a
// FormatFloat format, from its exact digits; text that is no such number is formatted as
// FormatFloat formats its nearest double.
QString FormatDecimalText(const QString& Fmt, const QString& Text, const TFormatSettings& Settings);

// The currency routines work on the exact decimal of the amount.
QString CurrToStr(Currency Value, const TFormatSettings& Settings);
QString CurrToStr(Currency Value);
QString CurrToStrF(Currency Value, TFloatFormat Format, int Digits,
                   const TFormatSettings& Settings);
QString CurrToStrF(Currency Value, TFloatFormat Format, int Digits);
QString FormatCurr(const QString& Fmt, Currency Value, const TFormatSettings& Settings);
QString FormatCurr(const QString& Fmt, Currency Value);

// Integers: optional leading blanks, a sign, decimal digits or hexadecimal after '$' or "0x".
// EConvertError "'S' is not a valid integer value" when S is not one or does not fit.
int StrToInt(const QString& S);
int StrToIntDef(const QString& S, int Default);
bool TryStrToInt(const QString& S, int& Value);
std::int64_t StrToInt64(const QString& S);
std::int64_t StrToInt64Def(const QString& S, std::int64_t Default);
bool TryStrToInt64(const QString& S, std::int64_t& Value);

// Floats: blanks around, a sign, digits with the settings' decimal separator, an optional
// exponent. EConvertError "'S' is not a valid floating point value".
double StrToFloat(const QString& S, const TFormatSettings& Settings);
double StrToFloat(const QString& S);
double StrToFloatDef(const QString& S, double Default, const TFormatSettings& Settings);
double StrToFloatDef(const QString& S, double Default);
bool TryStrToFloat(const QString& S, double& Value, const TFormatSettings& Settings);
bool TryStrToFloat(const QString& S, double& Value);
// The same text read exactly as a decimal, rounded halves to even at four decimals.
Currency StrToCurr(const QString& S, const TFormatSettings& Settings);
Currency StrToCurr(const QString& S);
bool TryStrToCurr(const QString& S, Currency& Value, const TFormatSettings& Settings);

} // namespace platform
