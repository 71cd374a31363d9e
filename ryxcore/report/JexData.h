// Typed report values and their display formats.
//
// A typed value (TJexData) stores one value of one data type and converts it to and from the
// other types on request; each data type has its own class (TJexString, TJexInteger, ...; the two
// numeric kinds TJexFloat and TJexCurrency live in JexFloat.h and JexCurr.h). A conversion that a
// kind does not implement raises EAbstractError, so callers choose conversions by DataType.
//
// A display format (TJexFormat for text and variable labels, TJexFloatFormat for total labels)
// turns a typed value into the text a label prints: numbers through float or currency
// formatting, strings through an edit mask, date-times through a date-time pattern, Booleans
// through a "true;false" text pair, and the exact pattern "HH:MM" shows a number of days as hours
// and minutes.
//
// Text conversions use platform::DefaultFormatSettings(), the process's current settings.
//
// Streams: blob kinds keep their bytes in a value stream. Text written into a blob starts with
// the UTF-16LE byte-order mark FF FE followed by UTF-16LE code units; a memo may instead hold text
// that a string list saved in the ANSI code page (Windows-1252), without a mark. The text stream
// of the other kinds (GetAsStream) is UTF-16LE without a mark; FormatAsStream's is UTF-16LE with
// the mark. Memo bytes are read by the memo layout's one rule (RyxMemoText): without a mark they
// are ANSI.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypeInfo.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

namespace platform {
class TComponent;
// The names of the platform's float formats, so that display formats can publish FloatFormat.
const TEnumInfo* RyxEnumInfo(TFloatFormat);
} // namespace platform

namespace ryx {

RYX_ENUM(TJexDataTypes, dtypeUnknown, dtypeString, dtypeFloat, dtypeInteger, dtypeBoolean,
         dtypeDateTime, dtypeBlob, dtypeMemo, dtypeGraphic, dtypeCurrency)

RYX_ENUM(TJexTextCase, tcNone, tcUpper, tcLower)

class TJexRootFormat;

// A native value for SetValue. Each kind takes its own type: string QString, integer int32 or
// int64, float double, currency Currency, Boolean bool, date-time double, the blob kinds a
// stream (copied whole from its start). Another type raises EInvalidCast.
using TJexNativeValue = std::variant<QString, std::int32_t, std::int64_t, double, bool,
                                     platform::Currency, platform::TStream*>;

// The base of the typed values. Every conversion raises EAbstractError here, except the text
// stream and the one-line string list built from GetAsString.
class TJexData : public platform::TObject {
  RYX_CLASS(TJexData, platform::TObject)
public:
  TJexData();
  ~TJexData() override;

  TJexDataTypes DataType() const { return FDataType; }
  void SetDataType(TJexDataTypes Value) { FDataType = Value; }
  bool IsNull() const { return FIsNull; }
  void SetIsNull(bool Value) { FIsNull = Value; }

  QString AsString() const { return GetAsString(); }
  std::int32_t AsInteger() const { return GetAsInteger(); }
  double AsFloat() const { return GetAsFloat(); }
  platform::Currency AsCurrency() const { return GetAsCurrency(); }
  platform::TDateTime AsDateTime() const { return GetAsDateTime(); }
  bool AsBoolean() const { return GetAsBoolean(); }
  // Owned by the value; valid until the next call of the same operation or the value's end.
  platform::TStream* AsStream() { return GetAsStream(); }
  platform::TStrings* AsStrings() { return GetAsStrings(); }

  virtual QString GetAsString() const;
  // 32-bit: a value outside that range raises ERangeError.
  virtual std::int32_t GetAsInteger() const;
  virtual double GetAsFloat() const;
  virtual platform::Currency GetAsCurrency() const;
  virtual platform::TDateTime GetAsDateTime() const;
  virtual bool GetAsBoolean() const;
  // The text of GetAsString as UTF-16LE code units (no byte-order mark), rewound.
  virtual platform::TStream* GetAsStream();
  // One item: the whole text of GetAsString (line breaks are not split).
  virtual platform::TStrings* GetAsStrings();
  virtual void SetAsString(const QString& Value);
  virtual void SetAsInteger(std::int32_t Value);
  virtual void SetAsFloat(double Value);
  virtual void SetAsCurrency(platform::Currency Value);
  virtual void SetAsDateTime(platform::TDateTime Value);
  virtual void SetAsBoolean(bool Value);
  virtual void SetAsStream(platform::TStream* Value);
  virtual void SetAsStrings(platform::TStrings* Value);

  // Stores a native value of this kind (see TJexNativeValue); the base ignores it.
  virtual void SetValue(const TJexNativeValue& Value);
  // Copies Data's value and IsNull. String, integer, date-time and Boolean kinds take any kind
  // through its conversion; blob kinds need a blob kind, the numeric kinds the same kind
  // (EInvalidCast otherwise).
  virtual void SetData(const TJexData& Data);
  // IsNull false and the value cleared (empty, 0, false, empty stream, statistics reset).
  virtual void Reset();

  // The text Format makes of this value.
  QString AsFormat(TJexRootFormat& Format) const;

protected:
  // The stream behind the base GetAsStream, created on first use.
  platform::TMemoryStream* GetReturnStream();
  platform::TStringList* Strings() const { return FStrings.get(); }
  // The common part of SetData: IsNull follows Data.
  void CopyNull(const TJexData& Data) { FIsNull = Data.FIsNull; }

private:
  TJexDataTypes FDataType = dtypeUnknown;
  std::unique_ptr<platform::TMemoryStream> FReturnStream;
  std::unique_ptr<platform::TStringList> FStrings;
  bool FIsNull = false;
};

class TJexString : public TJexData {
  RYX_CLASS(TJexString, TJexData)
public:
  TJexString();

  const QString& ValueString() const { return FValueString; }
  void SetValueString(const QString& Value) { FValueString = Value; }

  QString GetAsString() const override;
  // EConvertError for text that is not an integer.
  std::int32_t GetAsInteger() const override;
  // 0 for text that is not a number.
  double GetAsFloat() const override;
  platform::Currency GetAsCurrency() const override;
  // EConvertError for text that is not a date, a time or both.
  platform::TDateTime GetAsDateTime() const override;
  // True when the text starts with T, t, Y or y.
  bool GetAsBoolean() const override;
  void SetAsString(const QString& Value) override;
  void SetAsInteger(std::int32_t Value) override;
  void SetAsFloat(double Value) override;
  // The date alone, in the short date format (the time is dropped).
  void SetAsDateTime(platform::TDateTime Value) override;
  void SetAsBoolean(bool Value) override;
  void SetValue(const TJexNativeValue& Value) override;
  void SetData(const TJexData& Data) override;
  void Reset() override;

private:
  QString FValueString;
};

// Holds a 64-bit integer, so that large-integer fields keep their value; GetAsInteger raises
// ERangeError for a value outside the 32-bit range.
class TJexInteger : public TJexData {
  RYX_CLASS(TJexInteger, TJexData)
public:
  TJexInteger();

  std::int64_t ValueInteger() const { return FValueInteger; }
  void SetValueInteger(std::int64_t Value) { FValueInteger = Value; }

  QString GetAsString() const override;
  std::int32_t GetAsInteger() const override;
  double GetAsFloat() const override;
  platform::Currency GetAsCurrency() const override;
  bool GetAsBoolean() const override;
  // EConvertError for text that is not an integer.
  void SetAsString(const QString& Value) override;
  void SetAsInteger(std::int32_t Value) override;
  // Truncated toward zero; ERangeError beyond the 64-bit range or for a value that is not finite.
  void SetAsFloat(double Value) override;
  void SetAsBoolean(bool Value) override;
  void SetValue(const TJexNativeValue& Value) override;
  void SetData(const TJexData& Data) override;
  void Reset() override;

private:
  std::int64_t FValueInteger = 0;
};

class TJexBoolean : public TJexData {
  RYX_CLASS(TJexBoolean, TJexData)
public:
  TJexBoolean();

  bool ValueBoolean() const { return FValueBoolean; }
  void SetValueBoolean(bool Value) { FValueBoolean = Value; }

  // "True" or "False".
  QString GetAsString() const override;
  std::int32_t GetAsInteger() const override;
  double GetAsFloat() const override;
  platform::Currency GetAsCurrency() const override;
  bool GetAsBoolean() const override;
  // True exactly when the text is "True", ignoring case.
  void SetAsString(const QString& Value) override;
  void SetAsInteger(std::int32_t Value) override;
  void SetAsFloat(double Value) override;
  void SetAsBoolean(bool Value) override;
  void SetValue(const TJexNativeValue& Value) override;
  void SetData(const TJexData& Data) override;
  void Reset() override;

private:
  bool FValueBoolean = false;
};

class TJexDateTime : public TJexData {
  RYX_CLASS(TJexDateTime, TJexData)
public:
  TJexDateTime();

  platform::TDateTime ValueDateTime() const { return FValueDateTime; }
  void SetValueDateTime(platform::TDateTime Value) { FValueDateTime = Value; }

  // Empty for exactly 0 and for a null value; else the date alone in the short date format (the
  // time of day is not shown: a display format shows it where it is wanted).
  QString GetAsString() const override;
  double GetAsFloat() const override;
  platform::Currency GetAsCurrency() const override;
  platform::TDateTime GetAsDateTime() const override;
  bool GetAsBoolean() const override;
  // EConvertError for text that is not a date, a time or both.
  void SetAsString(const QString& Value) override;
  void SetAsFloat(double Value) override;
  void SetAsDateTime(platform::TDateTime Value) override;
  void SetValue(const TJexNativeValue& Value) override;
  void SetData(const TJexData& Data) override;
  void Reset() override;

private:
  platform::TDateTime FValueDateTime = 0;
};

// Raw bytes: pictures and binary fields. Its text cannot be read (GetAsString raises); text
// written into it is stored as FF FE and UTF-16LE code units.
class TJexBlob : public TJexData {
  RYX_CLASS(TJexBlob, TJexData)
public:
  TJexBlob();
  ~TJexBlob() override;

  platform::TMemoryStream* ValueStream() const { return FValueStream.get(); }

  // Exception "I am not allowing blob or graphic value AsString."
  QString GetAsString() const override;
  double GetAsFloat() const override;
  platform::Currency GetAsCurrency() const override;
  bool GetAsBoolean() const override;
  // The value stream itself, rewound.
  platform::TStream* GetAsStream() override;
  void SetAsString(const QString& Value) override;
  // A copy of the whole stream (from its start); null empties the value.
  void SetAsStream(platform::TStream* Value) override;
  void SetValue(const TJexNativeValue& Value) override;
  void SetData(const TJexData& Data) override;
  void Reset() override;

private:
  std::unique_ptr<platform::TMemoryStream> FValueStream;
};

// Text kept as bytes: either FF FE and UTF-16LE (SetAsString) or a string list's text in the ANSI
// code page (SetAsStrings, memo fields). Reading honours a leading byte-order mark (FF FE
// UTF-16LE, FE FF UTF-16BE, EF BB BF UTF-8); without one the bytes are ANSI (RyxMemoText).
class TJexMemo : public TJexBlob {
  RYX_CLASS(TJexMemo, TJexBlob)
public:
  TJexMemo();

  // The stored text, line breaks as stored.
  QString GetAsString() const override;
  // The stored text split into lines.
  platform::TStrings* GetAsStrings() override;
  // Replaces the stored text with Value's lines in the ANSI code page; lines holding a character
  // that code page lacks are stored as FF FE and UTF-16LE, so nothing is lost.
  void SetAsStrings(platform::TStrings* Value) override;
};

class TJexGraphic : public TJexBlob {
  RYX_CLASS(TJexGraphic, TJexBlob)
public:
  TJexGraphic();
};

// The value of a variable whose field is missing or of a type the report cannot show.
class TJexUnknown : public TJexBlob {
  RYX_CLASS(TJexUnknown, TJexBlob)
public:
  TJexUnknown();

  // Always "Unknown type, check to see if field exists."
  QString GetAsString() const override;
};

// A new value of the class that holds DataType (dtypeFloat: TJexFloat, dtypeCurrency:
// TJexCurrency, ...).
std::unique_ptr<TJexData> CreateJexData(TJexDataTypes DataType);

// The display format of a label. Setters invalidate the owning label when a value changes.
class TJexRootFormat : public platform::TPersistent {
  RYX_CLASS(TJexRootFormat, platform::TPersistent)
public:
  static constexpr std::int32_t DefaultWidth = 15;

  TJexRootFormat();
  ~TJexRootFormat() override;

  // Empty or all blanks counts as empty.
  const QString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString& Value);
  TJexTextCase TextCase() const { return FTextCase; }
  void SetTextCase(TJexTextCase Value);
  platform::TFloatFormat FloatFormat() const { return FFloatFormat; }
  void SetFloatFormat(platform::TFloatFormat Value);
  // Significant digits of float output.
  std::int32_t Width() const { return FWidth; }
  void SetWidth(std::int32_t Value);
  // Digits after the decimal separator.
  std::int32_t Digits() const { return FDigits; }
  void SetDigits(std::int32_t Value);
  bool SuppressNulls() const { return FSuppressNulls; }
  void SetSuppressNulls(bool Value);
  // With FloatFormat ffCurrency: the settings' CurrencyDecimals replace Digits.
  bool UseCurrencyDecimals() const { return FUseCurrencyDecimals; }
  void SetCurrencyDecimals(bool Value);

  // The label that owns this format (not owned) and how to repaint it.
  platform::TComponent* JexLabel() const { return FJexLabel; }
  void SetJexLabel(platform::TComponent* Label, std::function<void()> Invalidate);

  // The text of Value. Errors of the platform formatters (a bad pattern) propagate.
  QString FormatAsString(const TJexData& Value);
  // FF FE and the text of FormatAsString as UTF-16LE code units, rewound. Owned by the format;
  // valid until the next call.
  platform::TStream* FormatAsStream(const TJexData& Value);

protected:
  platform::TMemoryStream* GetReturnStream();
  // Repaints the owning label, when there is one.
  void Changed();

  static void Publish(platform::TPublisher<TJexRootFormat>& p);

  // The fields the subclasses set to their own defaults.
  platform::TFloatFormat FFloatFormat = platform::ffGeneral;
  std::int32_t FDigits = 0;

private:
  QString FDisplayFormat;
  TJexTextCase FTextCase = tcNone;
  std::int32_t FWidth = DefaultWidth;
  platform::TComponent* FJexLabel = nullptr;
  std::function<void()> FInvalidate;
  std::unique_ptr<platform::TMemoryStream> FReturnStream;
  bool FSuppressNulls = false;
  bool FUseCurrencyDecimals = false;
};

// The format of text and variable labels: general float format, no digits.
class TJexFormat : public TJexRootFormat {
  RYX_CLASS(TJexFormat, TJexRootFormat)
public:
  TJexFormat() = default;

private:
  static void Publish(platform::TPublisher<TJexFormat>& p);
};

// The format of total labels: number format with two digits.
class TJexFloatFormat : public TJexRootFormat {
  RYX_CLASS(TJexFloatFormat, TJexRootFormat)
public:
  static constexpr platform::TFloatFormat DefaultFloatFormat = platform::ffNumber;
  static constexpr std::int32_t DefaultDigits = 2;

  TJexFloatFormat();

private:
  static void Publish(platform::TPublisher<TJexFloatFormat>& p);
};

} // namespace ryx
