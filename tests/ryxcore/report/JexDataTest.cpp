// Typed report values: conversions between kinds, the abstract-method error for conversions a
// kind leaves out, null and reset, copying, and the stream and string-list rules.
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexCurr.h"
#include "ryxcore/report/JexFloat.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

using platform::Currency;
using platform::TMemoryStream;
using platform::TStream;
using platform::TStringList;
using namespace ryx;

// Pins the process's format settings to US English for the test.
class JexDataTest : public ::testing::Test {
protected:
  // Saves the process-wide format settings before switching to US English. The expected decimal
  // points, date order and "True"/"False" texts below then do not depend on the machine's locale.
  void SetUp() override {
    FSaved = platform::DefaultFormatSettings();
    platform::DefaultFormatSettings() = platform::TFormatSettings::USEnglish();
  }
  // Puts the saved settings back, so later tests in the process start from the settings they had
  // before this fixture ran.
  void TearDown() override { platform::DefaultFormatSettings() = FSaved; }

private:
  // Copy of the default format settings, held from SetUp until TearDown.
  platform::TFormatSettings FSaved;
};

// Reads a whole stream into a byte array. The array is sized from Size() first and the position is
// set to 0 before reading, so a stream left at its end or midway still yields every byte.
QByteArray Bytes(TStream* Stream) {
  QByteArray bytes(Stream->Size(), '\0');
  Stream->SetPosition(0);
  Stream->ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

// Writes exact bytes into a temporary memory stream and passes it to SetAsStream. This lets tests
// supply byte-order marks and odd lengths directly. The stream is left at its end after writing,
// and it goes away when Fill returns.
void Fill(TJexData& Value, const QByteArray& Bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.constData(), Bytes.size());
  Value.SetAsStream(&stream);
}

// Builds a value of kind T, lets the caller set it up, and returns it through the base pointer.
// This lets one table hold rows of different kinds.
template <class T> std::unique_ptr<TJexData> Make(std::function<void(T&)> Setup) {
  auto value = std::make_unique<T>();
  Setup(*value);
  return value;
}

// Each row builds one kind and checks its text, float and boolean readings. The string rows show
// these readings follow different rules: "12.5" reads as 12.5 but false, while "yes" reads as 0
// but true.
TEST_F(JexDataTest, ConversionsOfEachKind) {
  struct TRow {
    const char* Name;
    std::function<std::unique_ptr<TJexData>()> Make;
    const char* String;
    double Float;
    bool Boolean;
  };
  const TRow rows[] = {
      {"string number", [] { return Make<TJexString>([](auto& v) { v.SetAsString("12.5"); }); },
       "12.5", 12.5, false},
      {"string yes", [] { return Make<TJexString>([](auto& v) { v.SetAsString("yes"); }); }, "yes",
       0, true},
      {"integer", [] { return Make<TJexInteger>([](auto& v) { v.SetAsInteger(-42); }); }, "-42",
       -42, true},
      {"float", [] { return Make<TJexFloat>([](auto& v) { v.SetAsFloat(1.0 / 3); }); },
       "0.333333333333333", 1.0 / 3, true},
      {"currency", [] { return Make<TJexCurrency>([](auto& v) { v.SetAsFloat(2.5); }); }, "2.5",
       2.5, true},
      {"boolean", [] { return Make<TJexBoolean>([](auto& v) { v.SetAsBoolean(true); }); }, "True",
       1, true},
      {"date-time", [] { return Make<TJexDateTime>([](auto& v) { v.SetAsFloat(45356); }); },
       "3/5/2024", 45356, false},
      {"memo", [] { return Make<TJexMemo>([](auto& v) { v.SetAsString("Hi"); }); }, "Hi", 0, false},
      {"unknown", [] { return Make<TJexUnknown>([](auto& v) { v.SetAsString("x"); }); },
       "Unknown type, check to see if field exists.", 0, false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const auto value = row.Make();
    EXPECT_EQ(value->AsString(), QString::fromUtf8(row.String));
    EXPECT_DOUBLE_EQ(value->AsFloat(), row.Float);
    EXPECT_EQ(value->AsBoolean(), row.Boolean);
    // Only the currency kind answers an amount.
    if (value->DataType() != dtypeCurrency) {
      EXPECT_EQ(value->AsCurrency(), Currency());
    }
  }
}

// Only a leading Y or T in either case counts as true. " y" is false because its first character
// is a space, and "" is false because it has no first character.
TEST_F(JexDataTest, StringToBooleanLooksAtTheFirstCharacter) {
  struct TRow {
    const char* Text;
    bool Expected;
  };
  static constexpr TRow rows[] = {{"yes", true}, {"Y", true},  {"true", true}, {"T", true},
                                  {"no", false}, {"1", false}, {"", false},    {" y", false}};
  TJexString value;
  for (const TRow& row : rows) {
    value.SetAsString(row.Text);
    EXPECT_EQ(value.AsBoolean(), row.Expected) << row.Text;
  }
}

// A non-numeric string reads as 0.0 through AsFloat, but AsInteger and AsDateTime raise
// EConvertError for the same text.
TEST_F(JexDataTest, StringParsing) {
  TJexString value;
  value.SetAsString("abc");
  EXPECT_EQ(value.AsFloat(), 0.0);
  try {
    (void)value.AsInteger();
    FAIL() << "no conversion error";
  } catch (const platform::EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
  }
  EXPECT_THROW((void)value.AsDateTime(), platform::EConvertError);

  // 1:30 PM is 13.5 hours, and 13.5 / 24 = 0.5625 of a day. That fraction is added to the day
  // serial: 45356 + 0.5625 = 45356.5625.
  value.SetAsString("3/5/2024 1:30:00 PM");
  EXPECT_DOUBLE_EQ(value.AsDateTime(), 45356 + 13.5 / 24);
  value.SetAsString("-17");
  EXPECT_EQ(value.AsInteger(), -17);
}

TEST_F(JexDataTest, BooleanFromText) {
  struct TRow {
    const char* Text;
    bool Expected;
  };
  // For the Boolean kind, only the word "true" in any letter case parses as true. "T" and "yes"
  // give false, unlike the string kind's first-character rule above.
  static constexpr TRow rows[] = {{"TRUE", true}, {"true", true}, {"True", true},
                                  {"T", false},   {"yes", false}, {"", false}};
  TJexBoolean value;
  for (const TRow& row : rows) {
    // Setting the opposite value first proves that SetAsString overwrote it, rather than leaving
    // the earlier value in place.
    value.SetAsBoolean(!row.Expected);
    value.SetAsString(row.Text);
    EXPECT_EQ(value.AsBoolean(), row.Expected) << row.Text;
    EXPECT_EQ(value.AsString(), row.Expected ? QStringLiteral("True") : QStringLiteral("False"));
  }
}

TEST_F(JexDataTest, DateTimeTextIsTheDateAlone) {
  struct TRow {
    const char* Name;
    double Value;
    const char* Text;       // of the date-time value
    const char* StringText; // of a string value given the same date-time
  };
  // A date-time value shows only its date part. Zero shows as empty for the date-time kind, but as
  // the day-zero date when a string value is given zero. A value of 0.5 is not zero, so even the
  // date-time kind shows the day-zero date for it.
  static constexpr TRow rows[] = {
      {"zero is empty", 0, "", "12/30/1899"},
      {"date only", 45356, "3/5/2024", "3/5/2024"},
      {"evening keeps only its date", 44197.75, "1/1/2021", "1/1/2021"},
      {"time of day 0", 0.5, "12/30/1899", "12/30/1899"},
      {"both", 45356.5625, "3/5/2024", "3/5/2024"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TJexDateTime value;
    value.SetAsDateTime(row.Value);
    EXPECT_EQ(value.AsString(), QString::fromUtf8(row.Text));
    EXPECT_EQ(value.AsStrings()->ToStringList(), QStringList{QString::fromUtf8(row.Text)});

    TJexString text;
    text.SetAsDateTime(row.Value);
    EXPECT_EQ(text.AsString(), QString::fromUtf8(row.StringText));
  }

  // A display format shows the time where it is wanted.
  TJexDateTime evening;
  // 44197.75 is three quarters of a day past its date, which is 18:00. The default text drops that
  // time; the "h:nn" display format shows it.
  evening.SetAsDateTime(44197.75);
  TJexFormat format;
  format.SetDisplayFormat(QStringLiteral("m/d/yyyy h:nn"));
  EXPECT_EQ(evening.AsFormat(format), QStringLiteral("1/1/2021 18:00"));

  TJexDateTime null;
  null.SetAsDateTime(45356);
  // Null is set after a day was stored, and AsString then answers an empty string although the day
  // value was set.
  null.SetIsNull(true);
  EXPECT_EQ(null.AsString(), QString());

  TJexDateTime parsed;
  parsed.SetAsString("3/5/2024 1:30 PM");
  EXPECT_DOUBLE_EQ(parsed.AsDateTime(), 45356.5625);
  // Text that cannot be parsed raises an error; the value is not quietly set to zero.
  EXPECT_THROW(parsed.SetAsString("soon"), platform::EConvertError);
}

// The integer kind stores 64 bits. AsString and AsFloat give the full value, while AsInteger
// narrows to 32 bits and raises ERangeError when the value does not fit.
TEST_F(JexDataTest, IntegerKeepsSixtyFourBits) {
  TJexInteger value;
  value.SetValue(std::int64_t{5'000'000'000});
  EXPECT_EQ(value.AsString(), QStringLiteral("5000000000"));
  EXPECT_EQ(value.AsFloat(), 5e9);
  try {
    (void)value.AsInteger();
    FAIL() << "no range error";
  } catch (const platform::ERangeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Integer value 5000000000 out of range for a 32-bit "
                                          "integer"));
  }

  // Parsing accepts the smallest 64-bit value, whose magnitude is one more than the largest
  // positive value.
  value.SetAsString("-9223372036854775808");
  EXPECT_EQ(value.ValueInteger(), std::numeric_limits<std::int64_t>::min());
  value.SetValue(std::int32_t{-7});
  EXPECT_EQ(value.AsInteger(), -7);
  // SetAsFloat truncates toward zero, so -2.9 becomes -2, not -3.
  value.SetAsFloat(-2.9);
  EXPECT_EQ(value.AsInteger(), -2);
  // 1e19 is above the largest 64-bit integer (about 9.22e18), so storing it raises an error.
  EXPECT_THROW(value.SetAsFloat(1e19), platform::ERangeError);
  EXPECT_THROW(value.SetAsString("12x"), platform::EConvertError);

  // A copy between integers keeps all 64 bits.
  TJexInteger copy;
  value.SetValue(std::int64_t{1} << 40);
  // SetData between two integer values keeps 2^40, which is beyond 32 bits. The copy therefore
  // does not pass through the 32-bit AsInteger.
  copy.SetData(value);
  EXPECT_EQ(copy.ValueInteger(), std::int64_t{1} << 40);
}

TEST_F(JexDataTest, FloatToIntegerOutside32BitsRaises) {
  struct TRow {
    const char* Name;
    double Value;
    bool Fits;
    std::int32_t Expected;
  };
  // Truncation happens before the range check. 2147483647.9 becomes the 32-bit maximum and fits,
  // and -2147483648.9 becomes the minimum. That minimum is written as -2147483647 - 1 because
  // 2147483648 alone is not an int literal. 2147483648.0 is one past the maximum and raises, as do
  // infinity and NaN.
  static constexpr TRow rows[] = {
      {"truncates", -2.9, true, -2},
      {"largest", 2147483647.9, true, 2147483647},
      {"smallest", -2147483648.9, true, -2147483647 - 1},
      {"above", 2147483648.0, false, 0},
      {"far below", -3e9, false, 0},
      {"infinite", std::numeric_limits<double>::infinity(), false, 0},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), false, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TJexFloat value;
    value.SetAsFloat(row.Value);
    if (row.Fits)
      EXPECT_EQ(value.AsInteger(), row.Expected);
    else
      EXPECT_THROW((void)value.AsInteger(), platform::ERangeError);
  }

  // The rows above already require this throw; this block only pins the message, which prints 3e9
  // as 3000000000.
  TJexFloat big;
  big.SetAsFloat(3e9);
  try {
    (void)big.AsInteger();
  } catch (const platform::ERangeError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Floating point value 3000000000 out of range for a 32-bit integer"));
  }
  // The currency kind applies the same 32-bit range rule when asked for an integer.
  TJexCurrency amount;
  amount.SetAsFloat(3e9);
  EXPECT_THROW((void)amount.AsInteger(), platform::ERangeError);
}

// The raw currency amount is scaled by 10000. Raw 123456 reads as 12.3456 and truncates to the
// integer 12, and the text -0.5 stores raw -5000.
TEST_F(JexDataTest, CurrencyPassesThroughADouble) {
  TJexCurrency value;
  value.SetAsCurrency(Currency::FromRaw(123456));
  EXPECT_EQ(value.AsCurrency(), Currency::FromRaw(123456));
  EXPECT_EQ(value.AsString(), QStringLiteral("12.3456"));
  EXPECT_EQ(value.AsInteger(), 12);
  value.SetAsString("-0.5");
  EXPECT_EQ(value.ValueCurrency(), Currency::FromRaw(-5000));
  EXPECT_THROW(value.SetAsString("five"), platform::EConvertError);
  value.SetValue(Currency::FromRaw(7));
  EXPECT_EQ(value.ValueCurrency(), Currency::FromRaw(7));
}

// Each row calls a conversion the kind leaves out, which falls to the raising version shared by
// all kinds. The bare base value lacks even AsString and AsStream.
TEST_F(JexDataTest, ConversionsAKindLeavesOutRaiseTheAbstractError) {
  struct TRow {
    const char* Name;
    std::function<void()> Call;
  };
  TJexInteger integer;
  TJexFloat floating;
  TJexCurrency currency;
  TJexDateTime dateTime;
  TJexBoolean boolean;
  TJexString string;
  TJexBlob blob;
  TJexMemo memo;
  TJexUnknown unknown;
  TJexData base;
  const TRow rows[] = {
      {"integer AsDateTime", [&] { (void)integer.AsDateTime(); }},
      {"integer SetAsCurrency", [&] { integer.SetAsCurrency(Currency()); }},
      {"integer SetAsDateTime", [&] { integer.SetAsDateTime(1); }},
      {"float AsDateTime", [&] { (void)floating.AsDateTime(); }},
      {"float SetAsCurrency", [&] { floating.SetAsCurrency(Currency()); }},
      {"currency AsDateTime", [&] { (void)currency.AsDateTime(); }},
      {"currency SetAsDateTime", [&] { currency.SetAsDateTime(1); }},
      {"date-time AsInteger", [&] { (void)dateTime.AsInteger(); }},
      {"date-time SetAsInteger", [&] { dateTime.SetAsInteger(1); }},
      {"date-time SetAsBoolean", [&] { dateTime.SetAsBoolean(true); }},
      {"Boolean AsDateTime", [&] { (void)boolean.AsDateTime(); }},
      {"string SetAsCurrency", [&] { string.SetAsCurrency(Currency()); }},
      {"string SetAsStream", [&] { string.SetAsStream(nullptr); }},
      {"blob AsInteger", [&] { (void)blob.AsInteger(); }},
      {"blob SetAsFloat", [&] { blob.SetAsFloat(1); }},
      {"blob SetAsStrings", [&] { blob.SetAsStrings(nullptr); }},
      {"memo AsDateTime", [&] { (void)memo.AsDateTime(); }},
      {"unknown AsInteger", [&] { (void)unknown.AsInteger(); }},
      {"base AsString", [&] { (void)base.AsString(); }},
      {"base AsStream", [&] { (void)base.AsStream(); }},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    try {
      row.Call();
      // ADD_FAILURE records the failure and lets the loop go on. FAIL would return from the test
      // and skip the remaining rows.
      ADD_FAILURE() << "no abstract error";
    } catch (const platform::EAbstractError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Abstract Error"));
    }
  }
}

// Blob and graphic values accept SetAsString but refuse to read text back, through both AsString
// and AsStrings. Their float and boolean readings give 0 and false instead of raising.
TEST_F(JexDataTest, BlobTextCannotBeRead) {
  for (const TJexDataTypes type : {dtypeBlob, dtypeGraphic}) {
    SCOPED_TRACE(type);
    const auto value = CreateJexData(type);
    value->SetAsString("A");
    try {
      (void)value->AsString();
      ADD_FAILURE() << "no error";
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("I am not allowing blob or graphic value AsString."));
    }
    EXPECT_THROW((void)value->AsStrings(), platform::Exception);
    EXPECT_EQ(value->AsFloat(), 0.0);
    EXPECT_FALSE(value->AsBoolean());
  }
}

// Text stored in a blob is written behind the UTF-16LE mark. Empty text writes no bytes at all,
// not even the mark.
TEST_F(JexDataTest, BlobStoresTextWithAByteOrderMark) {
  TJexBlob blob;
  blob.SetAsString("A");
  EXPECT_EQ(Bytes(blob.AsStream()), QByteArray::fromHex("FFFE4100"));
  blob.SetAsString("");
  EXPECT_EQ(Bytes(blob.AsStream()), QByteArray());

  // AsStream hands out the value stream itself, rewound.
  Fill(blob, QByteArray::fromHex("010203"));
  TStream* stream = blob.AsStream();
  // Asking again returns the same pointer, rewound to 0. Any holder of the stream therefore sees
  // its position reset by the next AsStream call.
  stream->SetPosition(2);
  EXPECT_EQ(blob.AsStream(), stream);
  EXPECT_EQ(stream->Position(), 0);

  // Setting from a stream copies all of it, whatever its position.
  TMemoryStream source;
  // The source is left at its end after writing, so SetValue has to read it from the start.
  source.WriteBuffer("xyz", 3);
  blob.SetValue(static_cast<TStream*>(&source));
  EXPECT_EQ(Bytes(blob.AsStream()), QByteArray("xyz"));
}

TEST_F(JexDataTest, MemoReadsByItsByteOrderMark) {
  struct TRow {
    const char* Name;
    const char* Hex;
    const char* Text;
  };
  // The decoding is chosen by the leading mark. Bytes with no mark are read as ANSI, one character
  // per byte, even when they would be valid UTF-8. A UTF-16 text with an odd trailing byte loses
  // that byte, and empty bytes give empty text.
  static constexpr TRow rows[] = {
      {"UTF-16LE", "FFFE41004200", "AB"},
      {"ANSI", "4869", "Hi"},
      {"ANSI accent", "43E9", "C\xc3\xa9"},
      {"ANSI that looks like UTF-8", "C3A9", "\xc3\x83\xc2\xa9"},
      {"UTF-16BE", "FEFF00410042", "AB"},
      {"UTF-8", "EFBBBFC3A9", "\xc3\xa9"},
      {"odd UTF-16 byte dropped", "FFFE410042", "A"},
      {"empty", "", ""},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TJexMemo memo;
    Fill(memo, QByteArray::fromHex(row.Hex));
    EXPECT_EQ(memo.AsString(), QString::fromUtf8(row.Text));
  }
}

TEST_F(JexDataTest, MemoLines) {
  TJexMemo memo;
  // AsString keeps the line breaks as stored, while AsStrings splits on both CRLF and a bare LF.
  memo.SetAsString("one\r\ntwo\nthree");
  EXPECT_EQ(memo.AsString(), QStringLiteral("one\r\ntwo\nthree")); // breaks as stored
  EXPECT_EQ(memo.AsStrings()->ToStringList(),
            QStringList({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));

  TStringList lines;
  lines.Add(QStringLiteral("caf\u00e9"));
  lines.Add(QStringLiteral("bar"));
  // Each line is written followed by LF, in ANSI with no mark, when every character fits the code
  // page.
  memo.SetAsStrings(&lines);
  EXPECT_EQ(Bytes(memo.AsStream()), QByteArray::fromHex("636166E90A6261720A")); // ANSI, no mark
  EXPECT_EQ(memo.AsStrings()->Count(), 2);

  // Saving the memo's own list back keeps its lines.
  memo.SetAsStrings(memo.AsStrings());
  EXPECT_EQ(memo.AsStrings()->ToStringList(),
            QStringList({QStringLiteral("caf\u00e9"), QStringLiteral("bar")}));

  // Text the ANSI code page cannot hold is kept whole, behind the UTF-16LE mark.
  TStringList greek;
  greek.Add(QStringLiteral("\u03a9mega \u20ac"));
  // One character outside the code page switches the whole text to UTF-16LE behind the mark.
  // Reading it back shows the LF added after the single line.
  memo.SetAsStrings(&greek);
  EXPECT_EQ(Bytes(memo.AsStream()), QByteArray::fromHex("FFFEA9036D006500670061002000AC200A00"));
  EXPECT_EQ(memo.AsString(), QStringLiteral("\u03a9mega \u20ac\n"));
}

// Kinds other than memo and blob stream their text as UTF-16LE with no mark, two bytes per
// character, and the stream starts at position 0.
TEST_F(JexDataTest, OtherKindsStreamTheirTextWithoutAMark) {
  TJexString value;
  value.SetAsString("AB");
  TStream* stream = value.AsStream();
  EXPECT_EQ(stream->Position(), 0);
  EXPECT_EQ(Bytes(stream), QByteArray::fromHex("41004200"));

  TJexInteger number;
  number.SetAsInteger(7);
  EXPECT_EQ(Bytes(number.AsStream()), QByteArray::fromHex("3700"));
}

// The whole text becomes one item, with its line breaks not split. Each AsStrings call refills and
// returns the same list, so a held pointer sees later values.
TEST_F(JexDataTest, OtherKindsGiveOneStringItem) {
  TJexString value;
  value.SetAsString("first\nsecond");
  const platform::TStrings* list = value.AsStrings();
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Get(0), QStringLiteral("first\nsecond"));
  value.SetAsString("again");
  EXPECT_EQ(value.AsStrings(), list); // the same list, refilled
  EXPECT_EQ(list->Get(0), QStringLiteral("again"));
}

TEST_F(JexDataTest, UnknownIgnoresWhatItHolds) {
  TJexUnknown value;
  EXPECT_EQ(value.DataType(), dtypeUnknown);
  Fill(value, QByteArray("abc"));
  EXPECT_EQ(value.AsString(), QStringLiteral("Unknown type, check to see if field exists."));
  EXPECT_EQ(value.AsFloat(), 0.0);
  EXPECT_FALSE(value.AsBoolean());
}

TEST_F(JexDataTest, ResetClearsValueAndNull) {
  struct TRow {
    TJexDataTypes Type;
    const char* TextAfterReset; // null: the kind's text cannot be read
  };
  // After Reset, the numeric kinds read as "0", Boolean as "False", and string, memo and date-time
  // as empty. Blob text cannot be read, so for blobs the row checks for an empty stream instead.
  static constexpr TRow rows[] = {
      {dtypeString, ""},   {dtypeFloat, "0"}, {dtypeInteger, "0"},  {dtypeBoolean, "False"},
      {dtypeDateTime, ""}, {dtypeMemo, ""},   {dtypeBlob, nullptr}, {dtypeCurrency, "0"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Type);
    const auto value = CreateJexData(row.Type);
    // Each kind is set through a setter it supports. For example, SetAsBoolean on the date-time
    // kind raises the abstract error.
    if (row.Type == dtypeBoolean)
      value->SetAsBoolean(true);
    else if (row.Type == dtypeString || row.Type == dtypeMemo || row.Type == dtypeBlob)
      value->SetAsString("x");
    else
      value->SetAsFloat(5);
    value->SetIsNull(true);
    value->Reset();
    EXPECT_FALSE(value->IsNull());
    EXPECT_EQ(value->AsFloat(), 0.0);
    EXPECT_FALSE(value->AsBoolean());
    if (row.TextAfterReset)
      EXPECT_EQ(value->AsString(), QString::fromUtf8(row.TextAfterReset));
    else
      EXPECT_EQ(value->AsStream()->Size(), 0);
  }
}

TEST_F(JexDataTest, CreateJexDataMakesTheKindOfEachType) {
  struct TRow {
    TJexDataTypes Type;
    const char* ClassName;
  };
  // Each type value maps to its own class, and DataType gives the same type value back.
  static constexpr TRow rows[] = {
      {dtypeUnknown, "TJexUnknown"}, {dtypeString, "TJexString"},
      {dtypeFloat, "TJexFloat"},     {dtypeInteger, "TJexInteger"},
      {dtypeBoolean, "TJexBoolean"}, {dtypeDateTime, "TJexDateTime"},
      {dtypeBlob, "TJexBlob"},       {dtypeMemo, "TJexMemo"},
      {dtypeGraphic, "TJexGraphic"}, {dtypeCurrency, "TJexCurrency"},
  };
  for (const TRow& row : rows) {
    const auto value = CreateJexData(row.Type);
    EXPECT_EQ(value->ClassName(), QString::fromLatin1(row.ClassName));
    EXPECT_EQ(value->DataType(), row.Type);
  }
}

// SetData between floats copies the value, the null flag and the running calculation: 3 then 4
// gives sum 7 over 2 calls. The target keeps its own TotalType.
TEST_F(JexDataTest, SetDataCopiesValueAndNull) {
  TJexFloat now;
  now.SetTotalType(ryx::ttSum);
  now.SetAsFloat(3);
  now.SetAsFloat(4);
  now.SetIsNull(true);
  TJexFloat last;
  last.SetTotalType(ryx::ttMax);
  last.SetData(now);
  EXPECT_TRUE(last.IsNull());
  EXPECT_EQ(last.TotalType(), ryx::ttMax); // not copied
  EXPECT_EQ(last.GetValueFloat(), 4.0);
  EXPECT_EQ(last.Calc().Sum(), 7.0);
  EXPECT_EQ(last.Calc().Count(), 2);

  // Simple kinds convert from any kind.
  TJexString text;
  // The string gets "7", the running sum under the source's ttSum, not the last stored 4. The copy
  // also carries the null flag.
  text.SetData(now);
  EXPECT_EQ(text.AsString(), QStringLiteral("7"));
  EXPECT_TRUE(text.IsNull());

  TJexBlob blob;
  Fill(blob, QByteArray("data"));
  TJexGraphic graphic;
  // A graphic takes a blob's bytes unchanged.
  graphic.SetData(blob);
  EXPECT_EQ(Bytes(graphic.AsStream()), QByteArray("data"));

  // Numeric and blob kinds need their own kind.
  TJexCurrency currency;
  // Numeric and blob kinds raise EInvalidCast when the source is another kind, even between float
  // and currency.
  EXPECT_THROW(currency.SetData(now), platform::EInvalidCast);
  EXPECT_THROW(now.SetData(currency), platform::EInvalidCast);
  EXPECT_THROW(blob.SetData(text), platform::EInvalidCast);
}

TEST_F(JexDataTest, SetValueTakesTheNativeTypeOfTheKind) {
  TJexString text;
  text.SetValue(QStringLiteral("abc"));
  EXPECT_EQ(text.AsString(), QStringLiteral("abc"));
  TJexBoolean flag;
  flag.SetValue(true);
  EXPECT_TRUE(flag.AsBoolean());
  TJexDateTime when;
  when.SetValue(45356.25);
  EXPECT_EQ(when.AsDateTime(), 45356.25);
  TJexFloat number;
  number.SetValue(2.5);
  EXPECT_EQ(number.AsFloat(), 2.5);

  // SetValue accepts only the kind's own native type and raises EInvalidCast for any other.
  EXPECT_THROW(text.SetValue(1.5), platform::EInvalidCast);
  EXPECT_THROW(number.SetValue(std::int32_t{1}), platform::EInvalidCast);
  EXPECT_THROW(flag.SetValue(QStringLiteral("True")), platform::EInvalidCast);
  TJexData base;
  // The base value takes any type without raising, unlike the kinds above.
  base.SetValue(1.5); // the base ignores it
}

} // namespace
