// Fields: value conversions, display texts and the field list of a data set.
#include "platform/data/Fields.h"

#include "platform/data/DBConsts.h"
#include "platform/data/DataSet.h"
#include "platform/data/DecimalText.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/MaskText.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

using dbconsts::Msg;

namespace {

// GetData returns this by reference when the field has no data set, so it needs static lifetime to
// keep that reference valid.
const TFieldValue NullValue;

// Kept as int64 so AsInteger and the integer ranges compare 64-bit values without narrowing.
constexpr std::int64_t IntMin = std::numeric_limits<int>::min();
constexpr std::int64_t IntMax = std::numeric_limits<int>::max();

// The settings every field text follows: the process default, as the framework's globals.
const TFormatSettings& Settings() {
  return DefaultFormatSettings();
}

// Values of the fixed-point and decimal kinds as exact text with a '.' point.
const TFormatSettings& InvariantSettings() {
  // Built once on first use; its '.' point matches the text that the decimal helpers produce and
  // read.
  static const TFormatSettings settings = TFormatSettings::USEnglish();
  return settings;
}

// Any other alternative, null included, yields the fallback, so the typed getters give 0, false or
// empty text for a null value.
template <class T> T ValueOr(const TFieldValue& v, T fallback) {
  if (const T* p = std::get_if<T>(&v)) return *p;
  return fallback;
}

// Currency amount rounded to a whole number, halves to even, exactly.
std::int64_t RoundCurrency(Currency c) {
  // Division truncates toward zero and the remainder takes the sign of raw, so both halves are
  // checked: 2.5 gives whole 2 with rest exactly half, and 2 is even, so the result stays 2; 3.5
  // gives 4; -3.5 gives whole -3 and rest -half, and -3 is odd, so the result is -4.
  const std::int64_t raw = c.Raw();
  std::int64_t whole = raw / Currency::Scale;
  const std::int64_t rest = raw % Currency::Scale;
  const std::int64_t half = Currency::Scale / 2;
  if (rest > half || (rest == half && (whole & 1)))
    ++whole;
  else if (rest < -half || (rest == -half && (whole & 1)))
    --whole;
  return whole;
}

// Text decoded from memo bytes: a byte-order mark decides, else UTF-8 when valid, else ANSI.
QString DecodeText(const QByteArray& bytes) {
  // A byte-order mark is stripped before decoding, so it never shows up in the text.
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  if (bytes.startsWith("\xFF\xFE")) {
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    return decoder(bytes.mid(2));
  }
  if (bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(QStringDecoder::Utf16BE);
    return decoder(bytes.mid(2));
  }
  // The stateless decoder records invalid UTF-8 in hasError, which sends such bytes to the ANSI
  // conversion instead.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  return AnsiToUnicode(bytes);
}

QByteArray ReadRest(TStream& stream) {
  // Reads from the current position to the end, so a stream that is already at or past its end
  // yields an empty array.
  const std::int64_t size = stream.Size() - stream.Position();
  QByteArray bytes;
  if (size <= 0) return bytes;
  bytes.resize(static_cast<qsizetype>(size));
  stream.ReadBuffer(bytes.data(), size);
  return bytes;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TField

TField::TField() = default;

TField::~TField() {
  // Unregisters from the data set's list so that list keeps no pointer to a destroyed field.
  if (FDataSet) FDataSet->RemoveField(this);
}

void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  // Both the old and the new data set are checked to be inactive, and the duplicate-name check is
  // made, before the field is detached from the old list.
  if (FDataSet) FDataSet->CheckInactive();
  if (dataSet) {
    dataSet->CheckInactive();
    TField* same = dataSet->FindField(FFieldName);
    // An unnamed field can join any data set, since the duplicate check needs a name.
    if (!FFieldName.isEmpty() && same)
      DatabaseError(Msg(dbconsts::SDuplicateFieldName).arg(FFieldName), dataSet);
  }
  if (FDataSet) FDataSet->RemoveField(this);
  FDataSet = dataSet;
  if (dataSet) dataSet->Fields()->Add(this);
}

void TField::SetFieldName(const QString& name) {
  if (name == FFieldName) return;
  if (FDataSet) {
    FDataSet->CheckInactive();
    TField* same = FDataSet->FindField(name);
    // FindField ignores case, so renaming "id" to "ID" finds this same field, and that is allowed.
    if (same && same != this) DatabaseError(Msg(dbconsts::SDuplicateFieldName).arg(name), FDataSet);
  }
  FFieldName = name;
}

void TField::SetSize(int size) {
  if (FDataSet) FDataSet->CheckInactive();
  FSize = size;
}

int TField::Index() const {
  // Answers -1 for a field without a data set; SetIndex does nothing in that case.
  return FDataSet ? FDataSet->Fields()->IndexOf(this) : -1;
}

void TField::SetIndex(int index) {
  if (FDataSet) FDataSet->Fields()->SetFieldIndex(this, index);
}

void TField::SetFieldKind(TFieldKind kind) {
  if (FDataSet) FDataSet->CheckInactive();
  FFieldKind = kind;
}

const TFieldValue& TField::GetData() const {
  if (!FDataSet) return NullValue;
  const TFieldValue& v = FDataSet->FieldValue(this);
  // A stored TBadValue raises its message as soon as the value is read; the returned reference
  // points into the data set's storage.
  if (const auto* bad = std::get_if<TBadValue>(&v)) DatabaseError(bad->Message);
  return v;
}

void TField::SetData(TFieldValue value) {
  // A field without a data set cannot take a value and reports that it is not editing.
  if (!FDataSet) DatabaseError(Msg(dbconsts::SNotEditing));
  FDataSet->SetFieldValue(this, std::move(value));
}

bool TField::IsNull() const {
  // Reads the value directly, so a bad value counts as not null instead of raising, and a detached
  // field counts as null.
  return !FDataSet || IsNullValue(FDataSet->FieldValue(this));
}

void TField::Clear() {
  // std::monostate stands for a null value.
  SetData(std::monostate());
}

int TField::AsInteger() const {
  const std::int64_t v = GetAsLargeInt();
  // GetAsLargeInt may hold more than an int, so 3000000000 is reported as a range error instead of
  // wrapping.
  if (v < IntMin || v > IntMax) RangeError(IntToStr(v), IntToStr(IntMin), IntToStr(IntMax));
  return static_cast<int>(v);
}

void TField::AccessError(const char* typeName) const {
  DatabaseError(Msg(dbconsts::SFieldAccessError).arg(DisplayName(), QLatin1String(typeName)));
}

void TField::RangeError(const QString& value, const QString& min, const QString& max) const {
  DatabaseError(Msg(dbconsts::SFieldRangeError).arg(value, DisplayName(), min, max));
}

QString TField::GetClassDesc() const {
  // Drops the first letter and a trailing "Field": for a class named TBlobField this gives
  // "(BLOB)" with a value and "(blob)" when null.
  QString name = ClassName().mid(1);
  if (name.endsWith(QLatin1String("Field"))) name.chop(5);
  return u'(' + (IsNull() ? name.toLower() : name.toUpper()) + u')';
}

QString TField::GetAsString() const {
  // These base getters and setters only report an access error that names the requested type; the
  // field classes below replace the ones they support.
  AccessError("String");
}
std::int64_t TField::GetAsLargeInt() const {
  AccessError("Integer");
}
double TField::GetAsFloat() const {
  AccessError("Float");
}
Currency TField::GetAsCurrency() const {
  AccessError("Currency");
}
TDateTime TField::GetAsDateTime() const {
  AccessError("DateTime");
}
bool TField::GetAsBoolean() const {
  AccessError("Boolean");
}
QVariant TField::GetAsVariant() const {
  AccessError("Variant");
}
void TField::SetAsStringValue(const QString&) {
  AccessError("String");
}
void TField::SetAsLargeIntValue(std::int64_t) {
  AccessError("Integer");
}
void TField::SetAsFloatValue(double) {
  AccessError("Float");
}
void TField::SetAsCurrencyValue(Currency) {
  AccessError("Currency");
}
void TField::SetAsDateTimeValue(TDateTime) {
  AccessError("DateTime");
}
void TField::SetAsBooleanValue(bool) {
  AccessError("Boolean");
}

QString TField::GetText(bool) const {
  // The display flag is ignored here; a null field shows empty text.
  return IsNull() ? QString() : GetAsString();
}

void TField::SetAsVariant(const QVariant& value) {
  // An invalid or null variant clears the field instead of storing a value.
  if (!value.isValid() || value.isNull()) {
    Clear();
    return;
  }
  switch (value.metaType().id()) {
  case QMetaType::Bool:
    SetAsBoolean(value.toBool());
    break;
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Long:
  case QMetaType::LongLong:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
    SetAsLargeInt(value.toLongLong());
    break;
  case QMetaType::ULong:
  case QMetaType::ULongLong: {
    const qulonglong u = value.toULongLong();
    // Unsigned values above the int64 maximum go through the field's own string parsing, which a
    // decimal field can accept and an integer field refuses.
    if (u > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max()))
      SetAsString(QString::number(u));
    else
      SetAsLargeInt(static_cast<std::int64_t>(u));
    break;
  }
  case QMetaType::Double:
  case QMetaType::Float:
    SetAsFloat(value.toDouble());
    break;
  case QMetaType::QDate:
    SetAsDateTime(QDateToDateTime(value.toDate()));
    break;
  case QMetaType::QTime:
    SetAsDateTime(QTimeToDateTime(value.toTime()));
    break;
  case QMetaType::QDateTime:
    SetAsDateTime(QDateTimeToDateTime(value.toDateTime()));
    break;
  case QMetaType::QByteArray:
    // Blob fields take the bytes as they are; every other field gets them decoded as UTF-8 text.
    if (auto* blob = dynamic_cast<TBlobField*>(this))
      blob->SetAsBytes(value.toByteArray());
    else
      SetAsString(QString::fromUtf8(value.toByteArray()));
    break;
  default:
    // Any other type is passed on as its text, so the field's string parser decides whether it is
    // accepted.
    SetAsString(value.toString());
    break;
  }
}

void TField::SaveToStream(TStream&) const {
  AccessError("Blob");
}

void TField::LoadFromStream(TStream&) {
  AccessError("Blob");
}

void TField::Publish(TPublisher<TField>& p) {
  // Most properties are bound through their setters, so the setters' checks, such as the inactive
  // and duplicate-name checks, also apply when the properties are loaded.
  p.Property("Alignment", &TField::Alignment, &TField::SetAlignment).Default(taLeftJustify);
  p.Property("DisplayLabel", &TField::FDisplayLabel);
  p.Property("DisplayWidth", &TField::FDisplayWidth).Default(0);
  p.Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(fkData);
  p.Property("FieldName", &TField::FieldName, &TField::SetFieldName);
  p.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false);
  p.Property("Required", &TField::Required, &TField::SetRequired).Default(false);
  p.Property("Visible", &TField::Visible, &TField::SetVisible).Default(true);
}

// ---------------------------------------------------------------------------------------------
// Strings

TStringField::TStringField() {
  SetDataType(ftString);
  // Matches the published Size default of 20.
  InitSize(20);
}

TWideStringField::TWideStringField() {
  SetDataType(ftWideString);
}

QString TStringField::GetAsString() const {
  return ValueOr<QString>(GetData(), QString());
}

std::int64_t TStringField::GetAsLargeInt() const {
  if (IsNull()) return 0;
  return StrToInt64(GetAsString());
}

double TStringField::GetAsFloat() const {
  if (IsNull()) return 0;
  return StrToFloat(GetAsString(), Settings());
}

Currency TStringField::GetAsCurrency() const {
  if (IsNull()) return {};
  return StrToCurr(GetAsString(), Settings());
}

TDateTime TStringField::GetAsDateTime() const {
  if (IsNull()) return 0;
  return StrToDateTime(GetAsString(), Settings());
}

bool TStringField::GetAsBoolean() const {
  const QString s = GetAsString();
  // Only the first character counts: text starting with T, t, Y or y is true, and empty or null
  // text is false.
  return !s.isEmpty() && QStringLiteral("TtYy").contains(s[0]);
}

QVariant TStringField::GetAsVariant() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  return ValueOr<QString>(v, QString());
}

void TStringField::SetAsStringValue(const QString& value) {
  // Stored exactly as given; unlike the numeric fields, an empty string is stored and does not
  // clear the field.
  SetData(value);
}
void TStringField::SetAsLargeIntValue(std::int64_t value) {
  SetData(IntToStr(value));
}
void TStringField::SetAsFloatValue(double value) {
  SetData(FloatToStr(value, Settings()));
}
void TStringField::SetAsCurrencyValue(Currency value) {
  SetData(CurrToStr(value, Settings()));
}
void TStringField::SetAsDateTimeValue(TDateTime value) {
  SetData(DateTimeToStr(value, Settings()));
}
void TStringField::SetAsBooleanValue(bool value) {
  SetData(value ? QStringLiteral("True") : QStringLiteral("False"));
}

QString TStringField::GetText(bool displayText) const {
  const QString s = GetAsString();
  // The edit mask shapes only the display text; edit text is the raw value.
  if (displayText && !EditMask().isEmpty()) return FormatMaskText(EditMask(), s, Settings());
  return s;
}

void TStringField::Publish(TPublisher<TStringField>& p) {
  p.Property("EditMask", &TStringField::EditMask, &TStringField::SetEditMask);
  p.Property("Size", &TStringField::Size, &TStringField::SetSize).Default(20);
}

// ---------------------------------------------------------------------------------------------
// Numbers

TNumericField::TNumericField() {
  // Numbers are right-aligned, matching the Alignment default that Publish gives for these fields.
  SetAlignment(taRightJustify);
}

const QString& TNumericField::FormatFor(bool displayText) const {
  // Display text always uses DisplayFormat; edit text uses EditFormat and falls back to
  // DisplayFormat when EditFormat is empty.
  return displayText || FEditFormat.isEmpty() ? FDisplayFormat : FEditFormat;
}

void TNumericField::Publish(TPublisher<TNumericField>& p) {
  p.Property("Alignment", &TNumericField::Alignment, &TNumericField::SetAlignment)
      .Default(taRightJustify);
  p.Property("DisplayFormat", &TNumericField::FDisplayFormat);
  p.Property("EditFormat", &TNumericField::FEditFormat);
}

TIntegerField::TIntegerField() {
  SetDataType(ftInteger);
  SetRange(IntMin, IntMax);
}

void TIntegerField::SetRange(std::int64_t min, std::int64_t max) {
  // This is the storage range of the type; the published MinValue and MaxValue can narrow it in
  // SetAsLargeIntValue.
  FMinRange = min;
  FMaxRange = max;
}

TSmallintField::TSmallintField() {
  SetDataType(ftSmallint);
  SetRange(-32768, 32767);
}

TShortintField::TShortintField() {
  SetDataType(ftShortint);
  SetRange(-128, 127);
}

TByteField::TByteField() {
  SetDataType(ftByte);
  SetRange(0, 255);
}

TWordField::TWordField() {
  SetDataType(ftWord);
  SetRange(0, 65535);
}

TLongWordField::TLongWordField() {
  SetDataType(ftLongWord);
  // The unsigned 32-bit maximum still fits in the int64 bounds.
  SetRange(0, std::numeric_limits<std::uint32_t>::max());
}

TAutoIncField::TAutoIncField() {
  SetDataType(ftAutoInc);
}

TLargeintField::TLargeintField() {
  SetDataType(ftLargeint);
  SetRange(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

QString TIntegerField::GetAsString() const {
  const TFieldValue& v = GetData();
  return IsNullValue(v) ? QString() : IntToStr(ValueOr<std::int64_t>(v, 0));
}

std::int64_t TIntegerField::GetAsLargeInt() const {
  return ValueOr<std::int64_t>(GetData(), 0);
}

double TIntegerField::GetAsFloat() const {
  return static_cast<double>(GetAsLargeInt());
}

Currency TIntegerField::GetAsCurrency() const {
  return Currency::FromInt(GetAsLargeInt());
}

QVariant TIntegerField::GetAsVariant() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  return QVariant::fromValue<qlonglong>(ValueOr<std::int64_t>(v, 0));
}

void TIntegerField::SetAsStringValue(const QString& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  std::int64_t v = 0;
  // Text that is not an integer, such as "1.5", is rejected with the field's name.
  if (!TryStrToInt64(value, v))
    DatabaseError(Msg(dbconsts::SInvalidIntegerValue).arg(value, DisplayName()));
  SetAsLargeIntValue(v);
}

void TIntegerField::SetAsLargeIntValue(std::int64_t value) {
  // The published bounds apply as soon as either of them is non-zero: with MaxValue 100 and
  // MinValue 0, a value of -5 is refused even though the type's range allows it; with both zero,
  // the type range applies.
  const bool limited = FMinValue != 0 || FMaxValue != 0;
  const std::int64_t min = limited ? FMinValue : FMinRange;
  const std::int64_t max = limited ? FMaxValue : FMaxRange;
  if (value < min || value > max) RangeError(IntToStr(value), IntToStr(min), IntToStr(max));
  SetData(value);
}

void TIntegerField::SetAsFloatValue(double value) {
  SetAsLargeIntValue(Round(value));
}

void TIntegerField::SetAsCurrencyValue(Currency value) {
  // Rounds halves to even, so 2.5 is stored as 2 and 3.5 as 4.
  SetAsLargeIntValue(RoundCurrency(value));
}

QString TIntegerField::GetText(bool displayText) const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  const std::int64_t i = ValueOr<std::int64_t>(v, 0);
  const QString& format = FormatFor(displayText);
  // Without a format the text is the plain integer; null values were already answered with empty
  // text.
  if (format.isEmpty()) return IntToStr(i);
  return FormatInteger(format, i, Settings());
}

void TIntegerField::Publish(TPublisher<TIntegerField>& p) {
  p.Property("MaxValue", &TIntegerField::FMaxValue);
  p.Property("MinValue", &TIntegerField::FMinValue);
}

TFloatField::TFloatField() {
  SetDataType(ftFloat);
}

TSingleField::TSingleField() {
  SetDataType(ftSingle);
  SetPrecision(7);
}

TExtendedField::TExtendedField() {
  SetDataType(ftExtended);
}

TCurrencyField::TCurrencyField() {
  SetDataType(ftCurrency);
  SetCurrency(true);
}

void TFloatField::SetPrecision(int value) {
  // Clamped into 2..15, so 1 becomes 2 and 20 becomes 15.
  FPrecision = value < 2 ? 2 : (value > 15 ? 15 : value);
}

QString TFloatField::GetAsString() const {
  const TFieldValue& v = GetData();
  return IsNullValue(v) ? QString() : FloatToStr(ValueOr<double>(v, 0), Settings());
}

std::int64_t TFloatField::GetAsLargeInt() const {
  return Round(GetAsFloat());
}

double TFloatField::GetAsFloat() const {
  return ValueOr<double>(GetData(), 0);
}

platform::Currency TFloatField::GetAsCurrency() const {
  return platform::Currency::FromDouble(GetAsFloat());
}

QVariant TFloatField::GetAsVariant() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  return ValueOr<double>(v, 0);
}

void TFloatField::SetAsStringValue(const QString& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  double v = 0;
  if (!TryStrToFloat(value, v, Settings()))
    DatabaseError(Msg(dbconsts::SInvalidFloatValue).arg(value, DisplayName()));
  SetAsFloatValue(v);
}

void TFloatField::SetAsLargeIntValue(std::int64_t value) {
  SetAsFloatValue(static_cast<double>(value));
}

void TFloatField::SetAsFloatValue(double value) {
  // A single keeps only float precision: the double goes through float and back, so what is stored
  // is exactly what a float can hold.
  if (DataType() == ftSingle) value = static_cast<float>(value);
  SetData(value);
}

void TFloatField::SetAsCurrencyValue(platform::Currency value) {
  SetAsFloatValue(value.ToDouble());
}

QString TFloatField::GetText(bool displayText) const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  const double f = ValueOr<double>(v, 0);
  const QString& format = FormatFor(displayText);
  // An explicit format wins; otherwise a currency field shows currency style for display and fixed
  // style for editing, both with CurrencyDecimals, and any other field uses the general form with
  // Precision digits.
  if (!format.isEmpty()) return FormatFloat(format, f, Settings());
  if (FCurrency)
    return FloatToStrF(f, displayText ? ffCurrency : ffFixed, FPrecision,
                       Settings().CurrencyDecimals, Settings());
  return FloatToStrF(f, ffGeneral, FPrecision, 0, Settings());
}

void TFloatField::Publish(TPublisher<TFloatField>& p) {
  p.Property("Currency", &TFloatField::FCurrency).Default(false);
  p.Property("Precision", &TFloatField::Precision, &TFloatField::SetPrecision).Default(15);
}

void TCurrencyField::Publish(TPublisher<TCurrencyField>& p) {
  p.Property("Currency", &TCurrencyField::Currency, &TCurrencyField::SetCurrency).Default(true);
}

TBCDField::TBCDField() {
  SetDataType(ftBCD);
  // Matches the published Size default of 4.
  InitSize(4);
}

QString TBCDField::GetAsString() const {
  const TFieldValue& v = GetData();
  return IsNullValue(v) ? QString() : CurrToStr(ValueOr<platform::Currency>(v, {}), Settings());
}

std::int64_t TBCDField::GetAsLargeInt() const {
  return RoundCurrency(GetAsCurrency());
}

double TBCDField::GetAsFloat() const {
  return GetAsCurrency().ToDouble();
}

platform::Currency TBCDField::GetAsCurrency() const {
  return ValueOr<platform::Currency>(GetData(), {});
}

QVariant TBCDField::GetAsVariant() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  // The variant is text built with the invariant settings, so it has a '.' point whatever the
  // local separator is.
  return CurrToStr(ValueOr<platform::Currency>(v, {}), InvariantSettings());
}

void TBCDField::SetAsStringValue(const QString& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  platform::Currency c;
  // Rejected text reports the float message, as TFloatField does.
  if (!TryStrToCurr(value, c, Settings()))
    DatabaseError(Msg(dbconsts::SInvalidFloatValue).arg(value, DisplayName()));
  SetAsCurrencyValue(c);
}

void TBCDField::SetAsLargeIntValue(std::int64_t value) {
  SetAsCurrencyValue(platform::Currency::FromInt(value));
}

void TBCDField::SetAsFloatValue(double value) {
  SetAsCurrencyValue(platform::Currency::FromDouble(value));
}

void TBCDField::SetAsCurrencyValue(platform::Currency value) {
  SetData(value);
}

QString TBCDField::GetText(bool displayText) const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  const platform::Currency c = ValueOr<platform::Currency>(v, {});
  const QString& format = FormatFor(displayText);
  // Same order of choice as TFloatField::GetText, but working on the exact Currency value.
  if (!format.isEmpty()) return FormatCurr(format, c, Settings());
  if (FCurrency)
    return CurrToStrF(c, displayText ? ffCurrency : ffFixed, Settings().CurrencyDecimals,
                      Settings());
  return CurrToStrF(c, ffGeneral, 0, Settings());
}

void TBCDField::Publish(TPublisher<TBCDField>& p) {
  p.Property("Currency", &TBCDField::FCurrency).Default(false);
  p.Property("Precision", &TBCDField::FPrecision).Default(18);
  p.Property("Size", &TBCDField::Size, &TBCDField::SetSize).Default(4);
}

TFMTBCDField::TFMTBCDField() {
  SetDataType(ftFMTBcd);
  // The stored value is canonical decimal text, and a positive Size is used as the number of
  // decimals it is rounded to.
  InitSize(8);
}

QString TFMTBCDField::GetAsString() const {
  QString s = ValueOr<QString>(GetData(), QString());
  // Stored text always has a '.' point, and it is shown with the local separator; a null value
  // gives empty text.
  if (Settings().DecimalSeparator != u'.') s.replace(u'.', Settings().DecimalSeparator);
  return s;
}

std::int64_t TFMTBCDField::GetAsLargeInt() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return 0;
  const QString text = ValueOr<QString>(v, QString());
  std::int64_t i = 0;
  // Rounds halves away from zero, so "2.5" gives 3 and "-2.5" gives -3; values beyond int64 report
  // a range error with the int64 bounds.
  if (!DecimalToInt64(text, i))
    RangeError(text, IntToStr(std::numeric_limits<std::int64_t>::min()),
               IntToStr(std::numeric_limits<std::int64_t>::max()));
  return i;
}

double TFMTBCDField::GetAsFloat() const {
  return ValueOr<QString>(GetData(), QString()).toDouble();
}

platform::Currency TFMTBCDField::GetAsCurrency() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  const QString text = ValueOr<QString>(v, QString());
  platform::Currency c;
  // The invariant settings match the stored '.' point; a value outside Currency's range reports a
  // range error with Currency's bounds.
  if (!TryStrToCurr(text, c, InvariantSettings()))
    RangeError(text, QStringLiteral("-922337203685477.5808"),
               QStringLiteral("922337203685477.5807"));
  return c;
}

QVariant TFMTBCDField::GetAsVariant() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  return ValueOr<QString>(v, QString());
}

void TFMTBCDField::SetAsStringValue(const QString& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  QString canonical;
  // Both the local separator and '.' are accepted; with Size 2 and ',' as separator, "1,005"
  // becomes "1.005" and is stored as "1.01".
  if (!NormalizeDecimal(value, canonical, Settings().DecimalSeparator))
    DatabaseError(Msg(dbconsts::SInvalidFloatValue).arg(value, DisplayName()));
  SetData(Size() > 0 ? RoundDecimal(canonical, Size()) : canonical);
}

void TFMTBCDField::SetAsLargeIntValue(std::int64_t value) {
  // An integer's text already has no fraction, so no rounding by Size is needed.
  SetData(IntToStr(value));
}

void TFMTBCDField::SetAsFloatValue(double value) {
  QString canonical;
  // NaN and infinities have no decimal form and are rejected.
  if (!DoubleToDecimal(value, canonical))
    DatabaseError(Msg(dbconsts::SInvalidFloatValue).arg(QString::number(value), DisplayName()));
  SetData(Size() > 0 ? RoundDecimal(canonical, Size()) : canonical);
}

void TFMTBCDField::SetAsCurrencyValue(platform::Currency value) {
  QString canonical;
  // Currency text written with the invariant settings uses '.', which is NormalizeDecimal's
  // default separator.
  NormalizeDecimal(CurrToStr(value, InvariantSettings()), canonical);
  SetData(Size() > 0 ? RoundDecimal(canonical, Size()) : canonical);
}

QString TFMTBCDField::GetText(bool displayText) const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  const QString text = ValueOr<QString>(v, QString());
  const QString& format = FormatFor(displayText);
  // Amounts with up to four decimals format through Currency; others from their own digits.
  platform::Currency c;
  // Values with more decimals than Currency keeps, or outside its range, are not exact and are
  // formatted from their own digits.
  const bool exact = DecimalScale(text) <= platform::Currency::Decimals &&
                     TryStrToCurr(text, c, InvariantSettings());
  if (!format.isEmpty())
    return exact ? FormatCurr(format, c, Settings()) : FormatDecimalText(format, text, Settings());
  if (FCurrency && exact)
    return CurrToStrF(c, displayText ? ffCurrency : ffFixed, Settings().CurrencyDecimals,
                      Settings());
  // When no format applies, or the currency style cannot apply to a value that is not exact, the
  // plain text with the local separator is shown.
  return GetAsString();
}

void TFMTBCDField::Publish(TPublisher<TFMTBCDField>& p) {
  p.Property("Currency", &TFMTBCDField::FCurrency).Default(false);
  p.Property("Precision", &TFMTBCDField::FPrecision).Default(32);
  p.Property("Size", &TFMTBCDField::Size, &TFMTBCDField::SetSize).Default(8);
}

// ---------------------------------------------------------------------------------------------
// Boolean

TBooleanField::TBooleanField() {
  SetDataType(ftBoolean);
}

void TBooleanField::SetDisplayValues(const QString& values) {
  FDisplayValues = values;
  if (values.isEmpty()) {
    FTrueText = QStringLiteral("True");
    FFalseText = QStringLiteral("False");
    return;
  }
  const qsizetype semicolon = values.indexOf(u';');
  // "Yes;No" gives true text "Yes" and false text "No"; "Yes" alone leaves the false text empty.
  FTrueText = semicolon < 0 ? values : values.left(semicolon);
  FFalseText = semicolon < 0 ? QString() : values.mid(semicolon + 1);
}

QString TBooleanField::GetAsString() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  return ValueOr<bool>(v, false) ? FTrueText : FFalseText;
}

bool TBooleanField::GetAsBoolean() const {
  return ValueOr<bool>(GetData(), false);
}

QVariant TBooleanField::GetAsVariant() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  return ValueOr<bool>(v, false);
}

void TBooleanField::SetAsStringValue(const QString& value) {
  if (value.isEmpty()) {
    // Empty input means whichever value has an empty display text, false first; when neither text
    // is empty, the field is cleared.
    if (FFalseText.isEmpty())
      SetAsBooleanValue(false);
    else if (FTrueText.isEmpty())
      SetAsBooleanValue(true);
    else
      Clear();
    return;
  }
  // A value matches a display text when it is its beginning, ignoring case; False is tried first.
  if (AnsiSameText(value, FFalseText.left(value.size()))) {
    SetAsBooleanValue(false);
    return;
  }
  if (AnsiSameText(value, FTrueText.left(value.size()))) {
    SetAsBooleanValue(true);
    return;
  }
  DatabaseError(Msg(dbconsts::SInvalidBoolValue).arg(value, DisplayName()));
}

void TBooleanField::SetAsBooleanValue(bool value) {
  SetData(value);
}

QString TBooleanField::GetText(bool) const {
  return GetAsString();
}

int TBooleanField::GetDefaultWidth() const {
  // Wide enough for the longer of the two display texts.
  return static_cast<int>(std::max(FTrueText.size(), FFalseText.size()));
}

void TBooleanField::Publish(TPublisher<TBooleanField>& p) {
  p.Property("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
}

// ---------------------------------------------------------------------------------------------
// Dates and times

TDateTimeField::TDateTimeField() {
  SetDataType(ftDateTime);
}

TDateField::TDateField() {
  SetDataType(ftDate);
}

TTimeField::TTimeField() {
  SetDataType(ftTime);
}

QString TDateTimeField::GetAsString() const {
  // The string form is the edit text, so DisplayFormat does not apply here.
  return GetText(false);
}

double TDateTimeField::GetAsFloat() const {
  return GetAsDateTime();
}

TDateTime TDateTimeField::GetAsDateTime() const {
  // The stored value is the date-time as a double.
  return ValueOr<double>(GetData(), 0);
}

QVariant TDateTimeField::GetAsVariant() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  const QDateTime dt = DateTimeToQDateTime(ValueOr<double>(v, 0));
  // The variant type follows the field kind: a date, a time, or both.
  switch (DataType()) {
  case ftDate:
    return dt.date();
  case ftTime:
    return dt.time();
  default:
    return dt;
  }
}

void TDateTimeField::SetAsStringValue(const QString& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  // Text is parsed as a date, a time or a date-time according to the field kind.
  switch (DataType()) {
  case ftDate:
    SetAsDateTimeValue(StrToDate(value, Settings()));
    break;
  case ftTime:
    SetAsDateTimeValue(StrToTime(value, Settings()));
    break;
  default:
    SetAsDateTimeValue(StrToDateTime(value, Settings()));
    break;
  }
}

void TDateTimeField::SetAsFloatValue(double value) {
  SetAsDateTimeValue(value);
}

void TDateTimeField::SetAsDateTimeValue(TDateTime value) {
  // A date keeps only its day, a time only its time of day.
  if (DataType() == ftDate)
    value = std::trunc(value);
  else if (DataType() == ftTime)
    value = std::fabs(value - std::trunc(value));
  SetData(value);
}

QString TDateTimeField::GetText(bool displayText) const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  QString format;
  // Edit text, and display text when no DisplayFormat is set, use the short date format for dates
  // and the long time format for times; a date-time passes an empty format and leaves the choice
  // to FormatDateTime.
  if (displayText && !FDisplayFormat.isEmpty())
    format = FDisplayFormat;
  else if (DataType() == ftDate)
    format = Settings().ShortDateFormat;
  else if (DataType() == ftTime)
    format = Settings().LongTimeFormat;
  return FormatDateTime(format, ValueOr<double>(v, 0), Settings());
}

void TDateTimeField::Publish(TPublisher<TDateTimeField>& p) {
  p.Property("DisplayFormat", &TDateTimeField::FDisplayFormat);
  p.Property("EditMask", &TDateTimeField::EditMask, &TDateTimeField::SetEditMask);
}

// ---------------------------------------------------------------------------------------------
// Blobs and memos

TBlobField::TBlobField() {
  SetDataType(ftBlob);
}

TGraphicField::TGraphicField() {
  SetDataType(ftGraphic);
}

TMemoField::TMemoField() {
  SetDataType(ftMemo);
}

TWideMemoField::TWideMemoField() {
  SetDataType(ftWideMemo);
}

QByteArray TBlobField::AsBytes() const {
  return ValueOr<QByteArray>(GetData(), QByteArray());
}

void TBlobField::SetAsBytes(const QByteArray& bytes) {
  // Empty bytes clear the field, so a blob never stores an empty array.
  if (bytes.isEmpty())
    Clear();
  else
    SetData(bytes);
}

void TBlobField::SaveToStream(TStream& stream) const {
  const QByteArray bytes = AsBytes();
  // A null or empty blob writes nothing to the stream.
  if (!bytes.isEmpty()) stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TBlobField::LoadFromStream(TStream& stream) {
  // Takes the bytes from the stream's current position to its end.
  SetAsBytes(ReadRest(stream));
}

void TBlobField::SaveToFile(const QString& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TBlobField::LoadFromFile(const QString& fileName) {
  TFileStream stream(fileName, fmOpenRead);
  LoadFromStream(stream);
}

QString TBlobField::GetAsString() const {
  // The bytes are read as ANSI text.
  return AnsiToUnicode(AsBytes());
}

QVariant TBlobField::GetAsVariant() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  return AsBytes();
}

void TBlobField::SetAsStringValue(const QString& value) {
  SetAsBytes(UnicodeToAnsi(value));
}

QString TBlobField::GetText(bool) const {
  // Blob contents are never shown as text, only their class description, such as "(BLOB)".
  return GetClassDesc();
}

void TBlobField::Publish(TPublisher<TBlobField>& p) {
  p.Property("Size", &TBlobField::Size, &TBlobField::SetSize).Default(0);
}

QByteArray TMemoField::AsBytes() const {
  // Memo bytes are the text as UTF-8, without a byte-order mark.
  return ValueOr<QString>(GetData(), QString()).toUtf8();
}

void TMemoField::SetAsBytes(const QByteArray& bytes) {
  // Goes through SetAsStringValue, so bytes that decode to empty text clear the field.
  SetAsStringValue(DecodeText(bytes));
}

QString TMemoField::GetAsString() const {
  return ValueOr<QString>(GetData(), QString());
}

QVariant TMemoField::GetAsVariant() const {
  const TFieldValue& v = GetData();
  if (IsNullValue(v)) return {};
  return ValueOr<QString>(v, QString());
}

void TMemoField::SetAsStringValue(const QString& value) {
  if (value.isEmpty())
    Clear();
  else
    SetData(value);
}

QByteArray TWideMemoField::AsBytes() const {
  const QString text = ValueOr<QString>(GetData(), QString());
  // UTF-16LE without a byte-order mark, low byte first: 'A' (0x0041) becomes 41 00.
  QByteArray bytes(text.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    bytes[2 * i] = static_cast<char>(u & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(u >> 8);
  }
  return bytes;
}

void TWideMemoField::SetAsBytes(const QByteArray& bytes) {
  // Bytes with any byte-order mark, UTF-8 included, are decoded by that mark; all other bytes are
  // read as UTF-16LE.
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
      bytes.startsWith("\xEF\xBB\xBF")) {
    SetAsStringValue(DecodeText(bytes));
    return;
  }
  QStringDecoder decoder(QStringDecoder::Utf16LE);
  SetAsStringValue(decoder(bytes));
}

// ---------------------------------------------------------------------------------------------
// TFields

TField* TFields::Fields(int index) const {
  // Indexes outside 0..Count()-1 raise a list index error.
  if (index < 0 || index >= Count()) ListIndexError(index);
  return FList[static_cast<std::size_t>(index)];
}

int TFields::IndexOf(const TField* field) const {
  for (std::size_t i = 0; i < FList.size(); ++i)
    if (FList[i] == field) return static_cast<int>(i);
  return -1;
}

TField* TFields::FindField(const QString& name) const {
  // Matching ignores case and returns the first match; an empty name never matches.
  if (name.isEmpty()) return nullptr;
  for (TField* f : FList)
    if (AnsiSameText(f->FieldName(), name)) return f;
  return nullptr;
}

TField* TFields::FieldByName(const QString& name) const {
  TField* f = FindField(name);
  // Same as FindField, but a missing name raises an error that names the data set.
  if (!f) DatabaseError(Msg(dbconsts::SFieldNotFound).arg(name), FDataSet);
  return f;
}

TField* TFields::FieldByNumber(int fieldNo) const {
  for (TField* f : FList)
    if (f->FieldNo() == fieldNo) return f;
  // Answers null when no field has that number.
  return nullptr;
}

void TFields::GetFieldNames(TStrings* list) const {
  list->BeginUpdate();
  try {
    list->Clear();
    for (TField* f : FList)
      list->Add(f->FieldName());
  } catch (...) {
    // EndUpdate runs on both the error path and the normal path, so a failed fill does not leave
    // the list stuck in update mode.
    list->EndUpdate();
    throw;
  }
  list->EndUpdate();
}

void TFields::Add(TField* field) {
  // No duplicate check here; SetDataSet checks names before calling this.
  FList.push_back(field);
}

void TFields::Remove(TField* field) {
  const int i = IndexOf(field);
  // A field that is not in the list is ignored.
  if (i >= 0) FList.erase(FList.begin() + i);
}

void TFields::SetFieldIndex(TField* field, int index) {
  const int cur = IndexOf(field);
  if (cur < 0) return;
  // The target is clamped into the list: with three fields, index 10 moves a field to position 2
  // and -1 moves it to 0. The clamp uses the count before the erase, so the insert still lands at
  // the end.
  if (index < 0) index = 0;
  if (index >= Count()) index = Count() - 1;
  if (index == cur) return;
  FList.erase(FList.begin() + cur);
  FList.insert(FList.begin() + index, field);
}

} // namespace platform
