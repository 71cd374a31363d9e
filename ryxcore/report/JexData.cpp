// Typed report values and their display formats.
#include "ryxcore/report/JexData.h"

#include "platform/rtl/Ansi.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MaskText.h"
#include "platform/rtl/Strings.h"
#include "ryxcore/output/RyxMemoU.h"
#include "ryxcore/report/JexCurr.h"
#include "ryxcore/report/JexFloat.h"

#include <QtEndian>
#include <cmath>

namespace platform {

// A function-local static, built on the first call and returned by address on every later call.
const TEnumInfo* RyxEnumInfo(TFloatFormat) {
  static const TEnumInfo info("TFloatFormat",
                              "ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency");
  return &info;
}

} // namespace platform

namespace ryx {

using platform::Currency;
using platform::TDateTime;
using platform::TMemoryStream;
using platform::TStream;
using platform::TStrings;

namespace {

// Put in front of UTF-16LE text stored in blobs, memos and formatted streams, so that readers can
// tell it from ANSI text.
constexpr unsigned char kUtf16LEBom[] = {0xFF, 0xFE};

const QString kBlobAsStringError =
    QStringLiteral("I am not allowing blob or graphic value AsString.");
const QString kUnknownText = QStringLiteral("Unknown type, check to see if field exists.");
const QString kTrueText = QStringLiteral("True");
const QString kFalseText = QStringLiteral("False");

// Both the string and Boolean kinds use this. TJexBoolean::SetAsString compares with kTrueText, so
// a Boolean's own text reads back as the same value.
QString BoolText(bool Value) {
  return Value ? kTrueText : kFalseText;
}

// Text as UTF-16LE code units.
QByteArray Utf16LEBytes(const QString& Text) {
  // Two bytes per QChar, with no byte order mark added here. A surrogate pair is two QChars, so it
  // comes out as two code units.
  QByteArray bytes(Text.size() * 2, Qt::Uninitialized);
  char* out = bytes.data();
  for (const QChar c : Text) {
    qToLittleEndian<char16_t>(c.unicode(), out);
    out += 2;
  }
  return bytes;
}

// The whole contents of Stream (its size, not its capacity).
QByteArray StreamBytes(TMemoryStream& Stream) {
  return QByteArray(static_cast<const char*>(Stream.Memory()), Stream.Size());
}

// The stream is cleared first and rewound last, so readers start at offset 0 and no bytes from
// earlier contents remain. Empty Bytes leave the stream empty.
void WriteBytes(TMemoryStream& Stream, const QByteArray& Bytes) {
  Stream.Clear();
  if (!Bytes.isEmpty()) Stream.WriteBuffer(Bytes.constData(), Bytes.size());
  Stream.SetPosition(0);
}

} // namespace

// ---- TJexData ----

TJexData::TJexData() : FStrings(std::make_unique<platform::TStringList>()) {}

TJexData::~TJexData() = default;

// Every base conversion raises through AbstractError, so a kind supports a conversion only by
// overriding it.
QString TJexData::GetAsString() const {
  platform::AbstractError();
}

std::int32_t TJexData::GetAsInteger() const {
  platform::AbstractError();
}

double TJexData::GetAsFloat() const {
  platform::AbstractError();
}

Currency TJexData::GetAsCurrency() const {
  platform::AbstractError();
}

TDateTime TJexData::GetAsDateTime() const {
  platform::AbstractError();
}

bool TJexData::GetAsBoolean() const {
  platform::AbstractError();
}

// Plain UTF-16LE text with no byte order mark, unlike FormatAsStream. The stream belongs to this
// object and is overwritten by the next call.
TStream* TJexData::GetAsStream() {
  const QByteArray bytes = Utf16LEBytes(GetAsString());
  TMemoryStream* stream = GetReturnStream();
  WriteBytes(*stream, bytes);
  return stream;
}

// The list is cleared and refilled on each call, so the same pointer comes back every time and
// holds exactly one line.
TStrings* TJexData::GetAsStrings() {
  FStrings->Clear();
  FStrings->Add(GetAsString());
  return FStrings.get();
}

void TJexData::SetAsString(const QString&) {
  platform::AbstractError();
}

void TJexData::SetAsInteger(std::int32_t) {
  platform::AbstractError();
}

void TJexData::SetAsFloat(double) {
  platform::AbstractError();
}

void TJexData::SetAsCurrency(Currency) {
  platform::AbstractError();
}

void TJexData::SetAsDateTime(TDateTime) {
  platform::AbstractError();
}

void TJexData::SetAsBoolean(bool) {
  platform::AbstractError();
}

void TJexData::SetAsStream(TStream*) {
  platform::AbstractError();
}

void TJexData::SetAsStrings(TStrings*) {
  platform::AbstractError();
}

// The base versions of SetValue and SetData ignore their input.
void TJexData::SetValue(const TJexNativeValue&) {}

void TJexData::SetData(const TJexData&) {}

// Only the null flag is cleared here. Subclasses call this first and then clear their own value.
void TJexData::Reset() {
  FIsNull = false;
}

QString TJexData::AsFormat(TJexRootFormat& Format) const {
  return Format.FormatAsString(*this);
}

// Created on first use and kept for the object's lifetime, so GetAsStream reuses one buffer.
TMemoryStream* TJexData::GetReturnStream() {
  if (!FReturnStream) FReturnStream = std::make_unique<TMemoryStream>();
  return FReturnStream.get();
}

// ---- TJexString ----

TJexString::TJexString() {
  SetDataType(dtypeString);
}

QString TJexString::GetAsString() const {
  return FValueString;
}

// Parses with StrToInt directly. GetAsFloat instead falls back to 0 when TryStrToFloat fails.
std::int32_t TJexString::GetAsInteger() const {
  return platform::StrToInt(FValueString);
}

double TJexString::GetAsFloat() const {
  double value = 0;
  return platform::TryStrToFloat(FValueString, value) ? value : 0.0;
}

Currency TJexString::GetAsCurrency() const {
  return Currency();
}

TDateTime TJexString::GetAsDateTime() const {
  return platform::StrToDateTime(FValueString);
}

// Only the first character decides, so "true", "Yes" and "y" give true, while "1", "False" and an
// empty string give false.
bool TJexString::GetAsBoolean() const {
  if (FValueString.isEmpty()) return false;
  switch (FValueString.front().unicode()) {
  case u'T':
  case u't':
  case u'Y':
  case u'y':
    return true;
  default:
    return false;
  }
}

void TJexString::SetAsString(const QString& Value) {
  FValueString = Value;
}

void TJexString::SetAsInteger(std::int32_t Value) {
  FValueString = platform::IntToStr(Value);
}

void TJexString::SetAsFloat(double Value) {
  FValueString = platform::FloatToStr(Value);
}

void TJexString::SetAsDateTime(TDateTime Value) {
  FValueString = platform::DateToStr(Value);
}

void TJexString::SetAsBoolean(bool Value) {
  FValueString = BoolText(Value);
}

void TJexString::SetValue(const TJexNativeValue& Value) {
  const QString* v = std::get_if<QString>(&Value);
  if (!v) platform::RaiseInvalidCast();
  FValueString = *v;
}

// Accepts any kind through AsString, so a blob source raises from its GetAsString.
void TJexString::SetData(const TJexData& Data) {
  FValueString = Data.AsString();
  CopyNull(Data);
}

void TJexString::Reset() {
  TJexData::Reset();
  FValueString.clear();
}

// ---- TJexInteger ----

TJexInteger::TJexInteger() {
  SetDataType(dtypeInteger);
}

QString TJexInteger::GetAsString() const {
  return platform::IntToStr(FValueInteger);
}

std::int32_t TJexInteger::GetAsInteger() const {
  // The stored value is 64-bit: for example, 3000000000 raises ERangeError here, although AsFloat
  // and AsString still read it.
  if (FValueInteger < std::numeric_limits<std::int32_t>::min() ||
      FValueInteger > std::numeric_limits<std::int32_t>::max())
    throw platform::ERangeError(
        QStringLiteral("Integer value %1 out of range for a 32-bit integer").arg(FValueInteger));
  return static_cast<std::int32_t>(FValueInteger);
}

double TJexInteger::GetAsFloat() const {
  return static_cast<double>(FValueInteger);
}

Currency TJexInteger::GetAsCurrency() const {
  return Currency();
}

bool TJexInteger::GetAsBoolean() const {
  return FValueInteger != 0;
}

void TJexInteger::SetAsString(const QString& Value) {
  // Parsed with StrToInt64, so text can set the full 64-bit range, which GetAsInteger cannot
  // return.
  FValueInteger = platform::StrToInt64(Value);
}

void TJexInteger::SetAsInteger(std::int32_t Value) {
  FValueInteger = Value;
}

void TJexInteger::SetAsFloat(double Value) {
  FValueInteger = platform::Trunc(Value);
}

void TJexInteger::SetAsBoolean(bool Value) {
  FValueInteger = Value ? 1 : 0;
}

// Accepts either integer width. Any other alternative raises an invalid cast.
void TJexInteger::SetValue(const TJexNativeValue& Value) {
  if (const std::int32_t* v32 = std::get_if<std::int32_t>(&Value))
    FValueInteger = *v32;
  else if (const std::int64_t* v64 = std::get_if<std::int64_t>(&Value))
    FValueInteger = *v64;
  else
    platform::RaiseInvalidCast();
}

void TJexInteger::SetData(const TJexData& Data) {
  // Another integer keeps all 64 bits; other kinds convert through their 32-bit AsInteger.
  if (const auto* source = dynamic_cast<const TJexInteger*>(&Data))
    FValueInteger = source->FValueInteger;
  else
    FValueInteger = Data.AsInteger();
  CopyNull(Data);
}

void TJexInteger::Reset() {
  TJexData::Reset();
  FValueInteger = 0;
}

// ---- TJexBoolean ----

TJexBoolean::TJexBoolean() {
  SetDataType(dtypeBoolean);
}

QString TJexBoolean::GetAsString() const {
  return BoolText(FValueBoolean);
}

std::int32_t TJexBoolean::GetAsInteger() const {
  return FValueBoolean ? 1 : 0;
}

double TJexBoolean::GetAsFloat() const {
  return FValueBoolean ? 1.0 : 0.0;
}

Currency TJexBoolean::GetAsCurrency() const {
  return Currency();
}

bool TJexBoolean::GetAsBoolean() const {
  return FValueBoolean;
}

void TJexBoolean::SetAsString(const QString& Value) {
  // Only text equal to kTrueText under SameText gives true. "Yes" or "1" give false, unlike
  // TJexString::GetAsBoolean's first-letter test.
  FValueBoolean = platform::SameText(Value, kTrueText);
}

void TJexBoolean::SetAsInteger(std::int32_t Value) {
  FValueBoolean = Value != 0;
}

void TJexBoolean::SetAsFloat(double Value) {
  FValueBoolean = Value != 0;
}

void TJexBoolean::SetAsBoolean(bool Value) {
  FValueBoolean = Value;
}

void TJexBoolean::SetValue(const TJexNativeValue& Value) {
  const bool* v = std::get_if<bool>(&Value);
  if (!v) platform::RaiseInvalidCast();
  FValueBoolean = *v;
}

void TJexBoolean::SetData(const TJexData& Data) {
  FValueBoolean = Data.AsBoolean();
  CopyNull(Data);
}

void TJexBoolean::Reset() {
  TJexData::Reset();
  FValueBoolean = false;
}

// ---- TJexDateTime ----

TJexDateTime::TJexDateTime() {
  SetDataType(dtypeDateTime);
}

QString TJexDateTime::GetAsString() const {
  // A zero date and a null value both give an empty string, so date 0 never prints through
  // AsString.
  if (FValueDateTime == 0 || IsNull()) return QString();
  return platform::DateToStr(FValueDateTime);
}

double TJexDateTime::GetAsFloat() const {
  return FValueDateTime;
}

Currency TJexDateTime::GetAsCurrency() const {
  return Currency();
}

TDateTime TJexDateTime::GetAsDateTime() const {
  return FValueDateTime;
}

// Gives false for every date, whatever its value.
bool TJexDateTime::GetAsBoolean() const {
  return false;
}

void TJexDateTime::SetAsString(const QString& Value) {
  FValueDateTime = platform::StrToDateTime(Value);
}

void TJexDateTime::SetAsFloat(double Value) {
  FValueDateTime = Value;
}

void TJexDateTime::SetAsDateTime(TDateTime Value) {
  FValueDateTime = Value;
}

// A date travels in the variant as a double, not as a TDateTime alternative.
void TJexDateTime::SetValue(const TJexNativeValue& Value) {
  const double* v = std::get_if<double>(&Value);
  if (!v) platform::RaiseInvalidCast();
  FValueDateTime = *v;
}

void TJexDateTime::SetData(const TJexData& Data) {
  FValueDateTime = Data.AsDateTime();
  CopyNull(Data);
}

void TJexDateTime::Reset() {
  TJexData::Reset();
  FValueDateTime = 0;
}

// ---- TJexBlob ----

TJexBlob::TJexBlob() : FValueStream(std::make_unique<TMemoryStream>()) {
  SetDataType(dtypeBlob);
}

TJexBlob::~TJexBlob() = default;

// Anything that reads a blob as text raises this error, including TJexString::SetData, the base
// GetAsStream and GetAsStrings, and FormatAsString's default case.
QString TJexBlob::GetAsString() const {
  throw platform::Exception(kBlobAsStringError);
}

double TJexBlob::GetAsFloat() const {
  return 0;
}

Currency TJexBlob::GetAsCurrency() const {
  return Currency();
}

bool TJexBlob::GetAsBoolean() const {
  return false;
}

// Rewound on every call so the reader starts at the beginning. The caller gets this object's own
// stream, which later changes to the blob replace.
TStream* TJexBlob::GetAsStream() {
  FValueStream->SetPosition(0);
  return FValueStream.get();
}

// An empty string leaves the stream empty rather than holding a lone byte order mark.
void TJexBlob::SetAsString(const QString& Value) {
  QByteArray bytes;
  if (!Value.isEmpty())
    bytes = QByteArray(reinterpret_cast<const char*>(kUtf16LEBom), 2) + Utf16LEBytes(Value);
  WriteBytes(*FValueStream, bytes);
}

// A null stream empties the blob. Otherwise LoadFromStream replaces the contents, and the stream
// is rewound for the next reader.
void TJexBlob::SetAsStream(TStream* Value) {
  if (!Value) {
    FValueStream->Clear();
    return;
  }
  FValueStream->LoadFromStream(*Value);
  FValueStream->SetPosition(0);
}

void TJexBlob::SetValue(const TJexNativeValue& Value) {
  TStream* const* v = std::get_if<TStream*>(&Value);
  if (!v) platform::RaiseInvalidCast();
  SetAsStream(*v);
}

void TJexBlob::SetData(const TJexData& Data) {
  const auto* source = dynamic_cast<const TJexBlob*>(&Data);
  if (!source) platform::RaiseInvalidCast();
  // Self-assignment skips the copy. Otherwise the source bytes are copied out, then this stream is
  // cleared and refilled.
  if (source != this) WriteBytes(*FValueStream, StreamBytes(*source->FValueStream));
  CopyNull(Data);
}

void TJexBlob::Reset() {
  TJexData::Reset();
  FValueStream->Clear();
}

// ---- TJexMemo ----

TJexMemo::TJexMemo() {
  SetDataType(dtypeMemo);
}

// Decoded from the stream's whole contents through RyxMemoText on every call. No text is cached.
QString TJexMemo::GetAsString() const {
  return RyxMemoText(StreamBytes(*ValueStream()));
}

// Refills the inherited list from the stream each call, so edits made to the returned list are
// lost unless they are written back through SetAsStrings.
TStrings* TJexMemo::GetAsStrings() {
  Strings()->SetText(RyxMemoText(StreamBytes(*ValueStream())));
  return Strings();
}

void TJexMemo::SetAsStrings(TStrings* Value) {
  // Taken before anything is cleared: Value may be this memo's own list.
  const QString text = Value ? Value->Text() : QString();
  Strings()->Clear();
  // ANSI without a mark, as a string list saves; text that the ANSI code page cannot hold whole
  // is kept as FF FE and UTF-16LE instead, so that no character is lost.
  QByteArray bytes = platform::UnicodeToAnsi(text);
  if (platform::AnsiToUnicode(bytes) != text)
    bytes = QByteArray(reinterpret_cast<const char*>(kUtf16LEBom), 2) + Utf16LEBytes(text);
  WriteBytes(*ValueStream(), bytes);
}

// ---- TJexGraphic, TJexUnknown ----

TJexGraphic::TJexGraphic() {
  SetDataType(dtypeGraphic);
}

TJexUnknown::TJexUnknown() {
  SetDataType(dtypeUnknown);
}

QString TJexUnknown::GetAsString() const {
  return kUnknownText;
}

// A DataType outside the listed cases falls back to TJexUnknown rather than returning null.
std::unique_ptr<TJexData> CreateJexData(TJexDataTypes DataType) {
  switch (DataType) {
  case dtypeUnknown:
    return std::make_unique<TJexUnknown>();
  case dtypeString:
    return std::make_unique<TJexString>();
  case dtypeFloat:
    return std::make_unique<TJexFloat>();
  case dtypeInteger:
    return std::make_unique<TJexInteger>();
  case dtypeBoolean:
    return std::make_unique<TJexBoolean>();
  case dtypeDateTime:
    return std::make_unique<TJexDateTime>();
  case dtypeBlob:
    return std::make_unique<TJexBlob>();
  case dtypeMemo:
    return std::make_unique<TJexMemo>();
  case dtypeGraphic:
    return std::make_unique<TJexGraphic>();
  case dtypeCurrency:
    return std::make_unique<TJexCurrency>();
  }
  return std::make_unique<TJexUnknown>();
}

// ---- Display formats ----

namespace {

// Matched exactly and case-sensitively against DisplayFormat to select hours-and-minutes output
// for numbers and currency.
const QString kHoursMinutesFormat = QStringLiteral("HH:MM");
const QString kHoursPattern = QStringLiteral("###00");
const QString kMinutesPattern = QStringLiteral("00");
constexpr std::int64_t kMinutesPerDay = 1440;
constexpr std::int64_t kMinutesPerHour = 60;
// Where the true text of a Boolean format ends when the format has no ";", and the longest
// true or false text.
constexpr qsizetype kNoSeparatorPos = 256;
// Each branch of a Boolean format is cut to this many characters.
constexpr qsizetype kMaxBoolText = 255;

// An empty format counts as blank. A tab or any other non-space character makes the format count
// as present.
bool IsBlank(const QString& S) {
  for (const QChar c : S)
    if (c != QLatin1Char(' ')) return false;
  return true;
}

// "H:MM" from a signed count of minutes: each part formatted from its magnitude, the sign put
// once in front.
template <class FormatPart> QString HoursMinutesText(std::int64_t Minutes, FormatPart Part) {
  // The magnitude is taken in unsigned arithmetic, so the most negative 64-bit count does not
  // overflow when negated. For example, -125 minutes gives hours 2, minutes 5 and a leading "-".
  const std::uint64_t magnitude =
      Minutes < 0 ? 0 - static_cast<std::uint64_t>(Minutes) : static_cast<std::uint64_t>(Minutes);
  const auto hours = static_cast<std::int64_t>(magnitude / kMinutesPerHour);
  const auto minutes = static_cast<std::int64_t>(magnitude % kMinutesPerHour);
  QString text = Part(kHoursPattern, hours) + QLatin1Char(':') + Part(kMinutesPattern, minutes);
  return Minutes < 0 ? QLatin1Char('-') + text : text;
}

QString FloatHoursMinutes(double Days) {
  // Days are converted to whole minutes first: for example, 0.5 days is 720 minutes, which is 12
  // hours and 0 minutes.
  return HoursMinutesText(platform::Round(Days * kMinutesPerDay),
                          [](const QString& Pattern, std::int64_t Value) {
                            return platform::FormatFloat(Pattern, static_cast<double>(Value));
                          });
}

// Numerator / Denominator (> 0) rounded to the nearest whole number, halves to even.
std::int64_t DivideHalfEven(std::int64_t Numerator, std::int64_t Denominator) {
  // C++ division truncates toward zero, so the remainder keeps the numerator's sign. For example,
  // 25/10 gives 2 (tie, 2 is even), 35/10 gives 4, and -35/10 gives -4.
  std::int64_t quotient = Numerator / Denominator;
  const std::int64_t remainder = Numerator % Denominator;
  const std::int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
  if (twice > Denominator || (twice == Denominator && quotient % 2 != 0))
    quotient += Numerator < 0 ? -1 : 1;
  return quotient;
}

QString CurrencyHoursMinutes(Currency Days) {
  // The amount × 1440 is exact in 1/10000 units (ERangeError on overflow); then whole minutes.
  const Currency minutes = Days * Currency::FromInt(kMinutesPerDay);
  // The raw count is in 1/10000 units, so dividing by the scale with half-even rounding gives
  // whole minutes.
  return HoursMinutesText(DivideHalfEven(minutes.Raw(), Currency::Scale),
                          [](const QString& Pattern, std::int64_t Value) {
                            return platform::FormatCurr(Pattern, Currency::FromInt(Value));
                          });
}

// A TextCase outside the listed cases leaves the text unchanged.
QString ApplyCase(const QString& Text, TJexTextCase Case) {
  switch (Case) {
  case tcUpper:
    return platform::UpperCase(Text);
  case tcLower:
    return platform::LowerCase(Text);
  case tcNone:
    break;
  }
  return Text;
}

} // namespace

TJexRootFormat::TJexRootFormat() = default;

TJexRootFormat::~TJexRootFormat() = default;

void TJexRootFormat::Publish(platform::TPublisher<TJexRootFormat>& p) {
  p.Property("DisplayFormat", &TJexRootFormat::DisplayFormat, &TJexRootFormat::SetDisplayFormat);
  p.Property("TextCase", &TJexRootFormat::TextCase, &TJexRootFormat::SetTextCase).Default(tcNone);
  p.Property("Width", &TJexRootFormat::Width, &TJexRootFormat::SetWidth).Default(DefaultWidth);
  p.Property("SuppressNulls", &TJexRootFormat::SuppressNulls, &TJexRootFormat::SetSuppressNulls)
      .Default(false);
  p.Property("UseCurrencyDecimals", &TJexRootFormat::UseCurrencyDecimals,
             &TJexRootFormat::SetCurrencyDecimals)
      .Default(false);
}

// Calls the callback given to SetJexLabel. Without one, a property change notifies no one.
void TJexRootFormat::Changed() {
  if (FInvalidate) FInvalidate();
}

// Each setter calls Changed only when the value actually differs, so assigning the same value
// never invalidates the label.
void TJexRootFormat::SetDisplayFormat(const QString& Value) {
  if (Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  Changed();
}

void TJexRootFormat::SetTextCase(TJexTextCase Value) {
  if (Value == FTextCase) return;
  FTextCase = Value;
  Changed();
}

void TJexRootFormat::SetFloatFormat(platform::TFloatFormat Value) {
  if (Value == FFloatFormat) return;
  FFloatFormat = Value;
  Changed();
}

void TJexRootFormat::SetWidth(std::int32_t Value) {
  if (Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TJexRootFormat::SetDigits(std::int32_t Value) {
  if (Value == FDigits) return;
  FDigits = Value;
  Changed();
}

void TJexRootFormat::SetSuppressNulls(bool Value) {
  if (Value == FSuppressNulls) return;
  FSuppressNulls = Value;
  Changed();
}

void TJexRootFormat::SetCurrencyDecimals(bool Value) {
  if (Value == FUseCurrencyDecimals) return;
  FUseCurrencyDecimals = Value;
  Changed();
}

// A later call replaces both the label and the callback.
void TJexRootFormat::SetJexLabel(platform::TComponent* Label, std::function<void()> Invalidate) {
  FJexLabel = Label;
  FInvalidate = std::move(Invalidate);
}

QString TJexRootFormat::FormatAsString(const TJexData& Value) {
  // A suppressed null gives an empty string before any format or text case is applied.
  if (FSuppressNulls && Value.IsNull()) return QString();

  // A blank DisplayFormat selects the default conversions below. Any other text is used as a mask
  // or pattern.
  const bool empty = IsBlank(FDisplayFormat);
  const platform::TFormatSettings& settings = platform::DefaultFormatSettings();
  // The currency decimals of the format settings replace FDigits only when the float format is
  // ffCurrency and UseCurrencyDecimals is set.
  const int digits = FFloatFormat == platform::ffCurrency && FUseCurrencyDecimals
                         ? settings.CurrencyDecimals
                         : FDigits;
  QString text;
  switch (Value.DataType()) {
  case dtypeString:
    text = empty ? Value.AsString() : platform::FormatMaskText(FDisplayFormat, Value.AsString());
    break;
  case dtypeFloat:
  case dtypeInteger:
    // Integers are formatted as floats, through AsFloat, exactly as float values are.
    if (empty)
      text = platform::FloatToStrF(Value.AsFloat(), FFloatFormat, FWidth, digits);
    else if (FDisplayFormat == kHoursMinutesFormat)
      text = FloatHoursMinutes(Value.AsFloat());
    else
      text = platform::FormatFloat(FDisplayFormat, Value.AsFloat());
    break;
  case dtypeCurrency:
    if (empty)
      text = platform::CurrToStrF(Value.AsCurrency(), FFloatFormat, digits);
    else if (FDisplayFormat == kHoursMinutesFormat)
      text = CurrencyHoursMinutes(Value.AsCurrency());
    else
      text = platform::FormatCurr(FDisplayFormat, Value.AsCurrency());
    break;
  case dtypeBoolean:
    if (empty) {
      text = Value.AsString();
    } else {
      // For example, "Yes;No" has its separator at 3, so true gives "Yes" and false gives "No".
      // "Done" with no ";" takes position 256, so true gives the whole text up to 255 characters
      // and false gives an empty string.
      const qsizetype separator = FDisplayFormat.indexOf(QLatin1Char(';'));
      const qsizetype pos = separator < 0 ? kNoSeparatorPos : separator;
      text = Value.AsBoolean() ? FDisplayFormat.left(std::min(pos, kMaxBoolText))
                               : FDisplayFormat.mid(pos + 1).left(kMaxBoolText);
    }
    break;
  case dtypeDateTime:
    text = empty ? Value.AsString() : platform::FormatDateTime(FDisplayFormat, Value.AsDateTime());
    break;
  // Other kinds use their own AsString: a blob raises, a memo gives its decoded text, and an
  // unknown value gives its fixed message.
  default:
    text = Value.AsString();
    break;
  }
  // The text case is applied last, to the result of every branch.
  return ApplyCase(text, FTextCase);
}

// Unlike TJexData::GetAsStream, this output starts with the UTF-16LE byte order mark. The stream
// is owned by the format and overwritten by the next call.
TStream* TJexRootFormat::FormatAsStream(const TJexData& Value) {
  const QByteArray bytes = QByteArray(reinterpret_cast<const char*>(kUtf16LEBom), 2) +
                           Utf16LEBytes(FormatAsString(Value));
  TMemoryStream* stream = GetReturnStream();
  WriteBytes(*stream, bytes);
  return stream;
}

TMemoryStream* TJexRootFormat::GetReturnStream() {
  if (!FReturnStream) FReturnStream = std::make_unique<TMemoryStream>();
  return FReturnStream.get();
}

// The defaults ffGeneral and 0 match what TJexFormat starts with in these two properties.
void TJexFormat::Publish(platform::TPublisher<TJexFormat>& p) {
  p.Property("FloatFormat", &TJexFormat::FloatFormat, &TJexFormat::SetFloatFormat)
      .Default(platform::ffGeneral);
  p.Property("Digits", &TJexFormat::Digits, &TJexFormat::SetDigits).Default(0);
}

// Replaces the base's starting float format and digits. Publish declares the same values as
// defaults, so an unchanged property matches its declared default.
TJexFloatFormat::TJexFloatFormat() {
  FFloatFormat = DefaultFloatFormat;
  FDigits = DefaultDigits;
}

void TJexFloatFormat::Publish(platform::TPublisher<TJexFloatFormat>& p) {
  p.Property("FloatFormat", &TJexFloatFormat::FloatFormat, &TJexFloatFormat::SetFloatFormat)
      .Default(DefaultFloatFormat);
  p.Property("Digits", &TJexFloatFormat::Digits, &TJexFloatFormat::SetDigits)
      .Default(DefaultDigits);
}

} // namespace ryx
