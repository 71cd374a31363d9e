// Fields: the column objects of a data set through which its current record is read and written,
// with the framework's conversions between types, display texts and error messages.
//
// A field reads the value its data set holds for it in the current record (see TFieldValue) and
// converts it on request: AsString, AsInteger, AsLargeInt, AsFloat, AsCurrency, AsDateTime,
// AsBoolean, AsVariant. A conversion a kind does not offer raises EDatabaseError "Cannot access
// field '<name>' as type <type>"; text that does not parse raises EConvertError or EDatabaseError
// with the framework's texts. Null values read as "", 0, 0.0, false and an invalid QVariant.
//
// Fields are components. Default fields are made by the data set when it opens (owned by it) and
// freed when it closes; persistent fields are made in code (Create<TIntegerField>(owner), then
// SetFieldName and SetDataSet) and stay across openings, keeping their display settings.
#pragma once

#include "platform/data/DBTypes.h"
#include "platform/rtl/Alignment.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace platform {

class TDataSet;
class TStream;
class TStrings;

class TField : public TComponent {
  RYX_CLASS(TField, TComponent)
public:
  TField();
  ~TField() override;

  // The data set whose records this field reads. Setting it makes the field a persistent field
  // of that data set (appended to its Fields); the data set must be closed.
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataSet);

  const QString& FieldName() const { return FFieldName; }
  void SetFieldName(const QString& name);
  TFieldType DataType() const { return FDataType; }
  // Length of a string field, decimals of a BCD field, 0 for most others.
  int Size() const { return FSize; }
  virtual void SetSize(int size);
  // 1-based position of the field's column in the data set's field definitions; 0 for a
  // calculated field or a field not bound to an open data set.
  int FieldNo() const { return FFieldNo; }
  // Position in the data set's Fields; -1 without data set.
  int Index() const;
  void SetIndex(int index);
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind kind);
  bool Calculated() const { return FFieldKind == fkCalculated; }
  virtual bool IsBlob() const { return false; }

  bool IsNull() const;
  // Sets the value to null (the data set must be editing).
  void Clear();

  QString AsString() const { return GetAsString(); }
  void SetAsString(const QString& value) { SetAsStringValue(value); }
  // The value as a 32-bit integer; a value outside that range raises EDatabaseError "<v> is not
  // a valid value for field '<name>'. The allowed range is -2147483648 to 2147483647".
  int AsInteger() const;
  void SetAsInteger(int value) { SetAsLargeIntValue(value); }
  std::int64_t AsLargeInt() const { return GetAsLargeInt(); }
  void SetAsLargeInt(std::int64_t value) { SetAsLargeIntValue(value); }
  double AsFloat() const { return GetAsFloat(); }
  void SetAsFloat(double value) { SetAsFloatValue(value); }
  Currency AsCurrency() const { return GetAsCurrency(); }
  void SetAsCurrency(Currency value) { SetAsCurrencyValue(value); }
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  void SetAsDateTime(TDateTime value) { SetAsDateTimeValue(value); }
  bool AsBoolean() const { return GetAsBoolean(); }
  void SetAsBoolean(bool value) { SetAsBooleanValue(value); }
  // The value as a QVariant: QString, qlonglong, double, bool, QDate/QTime/QDateTime,
  // QByteArray; BCD and FMTBcd values give their exact decimal text. Null gives QVariant().
  QVariant AsVariant() const { return GetAsVariant(); }
  void SetAsVariant(const QVariant& value);
  QVariant Value() const { return GetAsVariant(); }
  void SetValue(const QVariant& value) { SetAsVariant(value); }

  // The text shown for the value (DisplayFormat, EditMask, DisplayValues applied).
  QString DisplayText() const { return GetText(true); }
  // The text for editing (EditFormat applied); setting it parses as AsString does.
  QString Text() const { return GetText(false); }
  void SetText(const QString& text) { SetAsStringValue(text); }

  // DisplayLabel falls back to FieldName; DisplayName is what messages name.
  QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const QString& label) { FDisplayLabel = label; }
  QString DisplayName() const { return DisplayLabel(); }
  // Characters a grid gives the field; each kind has its default until set.
  int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth(); }
  void SetDisplayWidth(int width) { FDisplayWidth = width; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment) { FAlignment = alignment; }
  const QString& EditMask() const { return FEditMask; }
  void SetEditMask(const QString& mask) { FEditMask = mask; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible) { FVisible = visible; }
  bool Required() const { return FRequired; }
  void SetRequired(bool required) { FRequired = required; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

  // Blob fields: the stored bytes to / from a stream (from the stream's position to its end).
  virtual void SaveToStream(TStream& stream) const;
  virtual void LoadFromStream(TStream& stream);

  static void Publish(TPublisher<TField>& p);

protected:
  // Getters and setters of the kinds; the defaults raise the access error.
  virtual QString GetAsString() const;
  virtual std::int64_t GetAsLargeInt() const;
  virtual double GetAsFloat() const;
  virtual Currency GetAsCurrency() const;
  virtual TDateTime GetAsDateTime() const;
  virtual bool GetAsBoolean() const;
  virtual QVariant GetAsVariant() const;
  virtual void SetAsStringValue(const QString& value);
  virtual void SetAsLargeIntValue(std::int64_t value);
  virtual void SetAsFloatValue(double value);
  virtual void SetAsCurrencyValue(Currency value);
  virtual void SetAsDateTimeValue(TDateTime value);
  virtual void SetAsBooleanValue(bool value);
  // The shown text (displayText) or the edit text of the value; "" for null by default.
  virtual QString GetText(bool displayText) const;
  virtual int GetDefaultWidth() const { return 10; }
  // The value in the data set's current record (null without one); raises for a bad value.
  const TFieldValue& GetData() const;
  // Writes the value into the data set's edit buffer.
  void SetData(TFieldValue value);
  void SetDataType(TFieldType type) { FDataType = type; }
  // The size a kind starts with.
  void InitSize(int size) { FSize = size; }
  [[noreturn]] void AccessError(const char* typeName) const;
  [[noreturn]] void RangeError(const QString& value, const QString& min, const QString& max) const;
  // "(MEMO)" / "(memo)" style description of a blob kind, upper case unless null.
  QString GetClassDesc() const;

private:
  friend class TDataSet;
  friend class TFields;
  friend class TFieldDef;

  TDataSet* FDataSet = nullptr;
  QString FFieldName;
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  int FFieldNo = 0;
  // Slot in the data set's calculated-field buffer, -1 for data fields.
  int FCalcIndex = -1;
  TFieldKind FFieldKind = fkData;
  QString FDisplayLabel;
  int FDisplayWidth = 0;
  TAlignment FAlignment = taLeftJustify;
  QString FEditMask;
  bool FVisible = true;
  bool FRequired = false;
  bool FReadOnly = false;
};

// Text fields: ftString, ftFixedChar, ftGuid. The value is kept whole whatever Size says (Size
// is the declared length, used for the display width).
class TStringField : public TField {
  RYX_CLASS(TStringField, TField)
public:
  TStringField();
  static void Publish(TPublisher<TStringField>& p);

protected:
  QString GetAsString() const override;
  std::int64_t GetAsLargeInt() const override;
  double GetAsFloat() const override;
  Currency GetAsCurrency() const override;
  TDateTime GetAsDateTime() const override;
  bool GetAsBoolean() const override;
  QVariant GetAsVariant() const override;
  void SetAsStringValue(const QString& value) override;
  void SetAsLargeIntValue(std::int64_t value) override;
  void SetAsFloatValue(double value) override;
  void SetAsCurrencyValue(Currency value) override;
  void SetAsDateTimeValue(TDateTime value) override;
  void SetAsBooleanValue(bool value) override;
  QString GetText(bool displayText) const override;
  int GetDefaultWidth() const override { return Size() > 0 ? Size() : 20; }
};

// ftWideString, ftFixedWideChar.
class TWideStringField : public TStringField {
  RYX_CLASS(TWideStringField, TStringField)
public:
  TWideStringField();
};

// Numbers: DisplayFormat and EditFormat are FormatFloat patterns; right-aligned.
class TNumericField : public TField {
  RYX_CLASS(TNumericField, TField)
public:
  TNumericField();
  const QString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString& format) { FDisplayFormat = format; }
  const QString& EditFormat() const { return FEditFormat; }
  void SetEditFormat(const QString& format) { FEditFormat = format; }
  static void Publish(TPublisher<TNumericField>& p);

protected:
  // DisplayFormat for shown text, EditFormat (or DisplayFormat when empty) for edit text.
  const QString& FormatFor(bool displayText) const;

private:
  QString FDisplayFormat;
  QString FEditFormat;
};

// Integer kinds. The value is kept as 64 bits; setting one outside the kind's range (or the
// MinValue..MaxValue given) raises EDatabaseError "<v> is not a valid value for field '<name>'.
// The allowed range is <min> to <max>".
class TIntegerField : public TNumericField {
  RYX_CLASS(TIntegerField, TNumericField)
public:
  TIntegerField();
  // 0 and 0: no limit besides the kind's own range.
  std::int64_t MinValue() const { return FMinValue; }
  void SetMinValue(std::int64_t value) { FMinValue = value; }
  std::int64_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(std::int64_t value) { FMaxValue = value; }
  static void Publish(TPublisher<TIntegerField>& p);

protected:
  QString GetAsString() const override;
  std::int64_t GetAsLargeInt() const override;
  double GetAsFloat() const override;
  Currency GetAsCurrency() const override;
  QVariant GetAsVariant() const override;
  void SetAsStringValue(const QString& value) override;
  void SetAsLargeIntValue(std::int64_t value) override;
  void SetAsFloatValue(double value) override;
  void SetAsCurrencyValue(Currency value) override;
  QString GetText(bool displayText) const override;
  int GetDefaultWidth() const override { return 11; }
  void SetRange(std::int64_t min, std::int64_t max);

private:
  std::int64_t FMinValue = 0;
  std::int64_t FMaxValue = 0;
  std::int64_t FMinRange;
  std::int64_t FMaxRange;
};

class TSmallintField : public TIntegerField {
  RYX_CLASS(TSmallintField, TIntegerField)
public:
  TSmallintField();

protected:
  int GetDefaultWidth() const override { return 6; }
};

class TShortintField : public TIntegerField {
  RYX_CLASS(TShortintField, TIntegerField)
public:
  TShortintField();

protected:
  int GetDefaultWidth() const override { return 4; }
};

class TByteField : public TIntegerField {
  RYX_CLASS(TByteField, TIntegerField)
public:
  TByteField();

protected:
  int GetDefaultWidth() const override { return 3; }
};

class TWordField : public TIntegerField {
  RYX_CLASS(TWordField, TIntegerField)
public:
  TWordField();

protected:
  int GetDefaultWidth() const override { return 6; }
};

class TLongWordField : public TIntegerField {
  RYX_CLASS(TLongWordField, TIntegerField)
public:
  TLongWordField();
};

class TAutoIncField : public TIntegerField {
  RYX_CLASS(TAutoIncField, TIntegerField)
public:
  TAutoIncField();
};

class TLargeintField : public TIntegerField {
  RYX_CLASS(TLargeintField, TIntegerField)
public:
  TLargeintField();

protected:
  int GetDefaultWidth() const override { return 15; }
};

// ftFloat (and ftSingle, ftExtended through their classes). Without DisplayFormat the text is
// general with Precision significant digits, or a currency amount when Currency is set.
class TFloatField : public TNumericField {
  RYX_CLASS(TFloatField, TNumericField)
public:
  TFloatField();
  bool Currency() const { return FCurrency; }
  void SetCurrency(bool value) { FCurrency = value; }
  int Precision() const { return FPrecision; }
  void SetPrecision(int value);
  static void Publish(TPublisher<TFloatField>& p);

protected:
  QString GetAsString() const override;
  std::int64_t GetAsLargeInt() const override;
  double GetAsFloat() const override;
  platform::Currency GetAsCurrency() const override;
  QVariant GetAsVariant() const override;
  void SetAsStringValue(const QString& value) override;
  void SetAsLargeIntValue(std::int64_t value) override;
  void SetAsFloatValue(double value) override;
  void SetAsCurrencyValue(platform::Currency value) override;
  QString GetText(bool displayText) const override;

private:
  bool FCurrency = false;
  int FPrecision = 15;
};

class TSingleField : public TFloatField {
  RYX_CLASS(TSingleField, TFloatField)
public:
  TSingleField();
};

class TExtendedField : public TFloatField {
  RYX_CLASS(TExtendedField, TFloatField)
public:
  TExtendedField();
};

// ftCurrency: a float field shown as money.
class TCurrencyField : public TFloatField {
  RYX_CLASS(TCurrencyField, TFloatField)
public:
  TCurrencyField();
  static void Publish(TPublisher<TCurrencyField>& p);
};

// ftBCD: a fixed-point amount with four decimals (Currency); Size is the number of decimals,
// Precision the number of digits.
class TBCDField : public TNumericField {
  RYX_CLASS(TBCDField, TNumericField)
public:
  TBCDField();
  bool Currency() const { return FCurrency; }
  void SetCurrency(bool value) { FCurrency = value; }
  int Precision() const { return FPrecision; }
  void SetPrecision(int value) { FPrecision = value; }
  static void Publish(TPublisher<TBCDField>& p);

protected:
  QString GetAsString() const override;
  std::int64_t GetAsLargeInt() const override;
  double GetAsFloat() const override;
  platform::Currency GetAsCurrency() const override;
  QVariant GetAsVariant() const override;
  void SetAsStringValue(const QString& value) override;
  void SetAsLargeIntValue(std::int64_t value) override;
  void SetAsFloatValue(double value) override;
  void SetAsCurrencyValue(platform::Currency value) override;
  QString GetText(bool displayText) const override;

private:
  bool FCurrency = false;
  int FPrecision = 18;
};

// ftFMTBcd: an exact decimal kept as its text ("-1234.5678"), Precision digits with Size
// decimals; values set are rounded to Size decimals (halves away from zero).
class TFMTBCDField : public TNumericField {
  RYX_CLASS(TFMTBCDField, TNumericField)
public:
  TFMTBCDField();
  bool Currency() const { return FCurrency; }
  void SetCurrency(bool value) { FCurrency = value; }
  int Precision() const { return FPrecision; }
  void SetPrecision(int value) { FPrecision = value; }
  static void Publish(TPublisher<TFMTBCDField>& p);

protected:
  QString GetAsString() const override;
  std::int64_t GetAsLargeInt() const override;
  double GetAsFloat() const override;
  platform::Currency GetAsCurrency() const override;
  QVariant GetAsVariant() const override;
  void SetAsStringValue(const QString& value) override;
  void SetAsLargeIntValue(std::int64_t value) override;
  void SetAsFloatValue(double value) override;
  void SetAsCurrencyValue(platform::Currency value) override;
  QString GetText(bool displayText) const override;

private:
  bool FCurrency = false;
  int FPrecision = 32;
};

// ftBoolean. DisplayValues is "<true text>;<false text>" ("True;False" when empty).
class TBooleanField : public TField {
  RYX_CLASS(TBooleanField, TField)
public:
  TBooleanField();
  const QString& DisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(const QString& values);
  static void Publish(TPublisher<TBooleanField>& p);

protected:
  QString GetAsString() const override;
  bool GetAsBoolean() const override;
  QVariant GetAsVariant() const override;
  void SetAsStringValue(const QString& value) override;
  void SetAsBooleanValue(bool value) override;
  QString GetText(bool displayText) const override;
  int GetDefaultWidth() const override;

private:
  QString FDisplayValues;
  QString FTrueText = QStringLiteral("True");
  QString FFalseText = QStringLiteral("False");
};

// Dates and times: DisplayFormat is a FormatDateTime pattern; without one ftDate shows the short
// date, ftTime the long time and ftDateTime both ("c").
class TDateTimeField : public TField {
  RYX_CLASS(TDateTimeField, TField)
public:
  TDateTimeField();
  const QString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString& format) { FDisplayFormat = format; }
  static void Publish(TPublisher<TDateTimeField>& p);

protected:
  QString GetAsString() const override;
  double GetAsFloat() const override;
  TDateTime GetAsDateTime() const override;
  QVariant GetAsVariant() const override;
  void SetAsStringValue(const QString& value) override;
  void SetAsFloatValue(double value) override;
  void SetAsDateTimeValue(TDateTime value) override;
  QString GetText(bool displayText) const override;
  int GetDefaultWidth() const override { return 18; }

private:
  QString FDisplayFormat;
};

class TDateField : public TDateTimeField {
  RYX_CLASS(TDateField, TDateTimeField)
public:
  TDateField();

protected:
  int GetDefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
  RYX_CLASS(TTimeField, TDateTimeField)
public:
  TTimeField();

protected:
  int GetDefaultWidth() const override { return 10; }
};

// Binary values (ftBlob and the other binary types). AsString gives the bytes as ANSI text;
// DisplayText is "(BLOB)" ("(blob)" when null).
class TBlobField : public TField {
  RYX_CLASS(TBlobField, TField)
public:
  TBlobField();
  bool IsBlob() const override { return true; }
  // The stored bytes (empty for null); for memos the text's bytes as SaveToStream writes them.
  virtual QByteArray AsBytes() const;
  virtual void SetAsBytes(const QByteArray& bytes);
  void SaveToStream(TStream& stream) const override;
  void LoadFromStream(TStream& stream) override;
  void SaveToFile(const QString& fileName) const;
  void LoadFromFile(const QString& fileName);
  static void Publish(TPublisher<TBlobField>& p);

protected:
  QString GetAsString() const override;
  QVariant GetAsVariant() const override;
  void SetAsStringValue(const QString& value) override;
  QString GetText(bool displayText) const override;
};

// ftGraphic: picture bytes.
class TGraphicField : public TBlobField {
  RYX_CLASS(TGraphicField, TBlobField)
public:
  TGraphicField();
};

// ftMemo: text. The stream form is UTF-8 without a byte-order mark; LoadFromStream reads a
// byte-order mark when there is one, else UTF-8 when the bytes are valid UTF-8, else
// Windows-1252.
class TMemoField : public TBlobField {
  RYX_CLASS(TMemoField, TBlobField)
public:
  TMemoField();
  QByteArray AsBytes() const override;
  void SetAsBytes(const QByteArray& bytes) override;

protected:
  QString GetAsString() const override;
  QVariant GetAsVariant() const override;
  void SetAsStringValue(const QString& value) override;
};

// ftWideMemo: text whose stream form is UTF-16LE.
class TWideMemoField : public TMemoField {
  RYX_CLASS(TWideMemoField, TMemoField)
public:
  TWideMemoField();
  QByteArray AsBytes() const override;
  void SetAsBytes(const QByteArray& bytes) override;
};

// The ordered fields of a data set. It does not own them: default fields belong to the data set,
// persistent ones to their owner.
class TFields : public TObject {
  RYX_CLASS(TFields, TObject)
public:
  explicit TFields(TDataSet* dataSet) : FDataSet(dataSet) {}

  TDataSet* DataSet() const { return FDataSet; }
  int Count() const { return static_cast<int>(FList.size()); }
  // A bad index raises EListError "List index out of bounds (<index>)".
  TField* Fields(int index) const;
  TField* operator[](int index) const { return Fields(index); }
  int IndexOf(const TField* field) const;
  // By name, ignoring case; null when absent.
  TField* FindField(const QString& name) const;
  // As FindField; raises EDatabaseError "<data set>: Field '<name>' not found" when absent.
  TField* FieldByName(const QString& name) const;
  // The field whose FieldNo is fieldNo; null when none.
  TField* FieldByNumber(int fieldNo) const;
  void GetFieldNames(TStrings* list) const;

private:
  friend class TDataSet;
  friend class TField;
  void Add(TField* field);
  void Remove(TField* field);
  void SetFieldIndex(TField* field, int index);

  TDataSet* FDataSet;
  std::vector<TField*> FList;
};

} // namespace platform
