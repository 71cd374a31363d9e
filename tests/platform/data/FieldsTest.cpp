// Field conversions, display texts, error texts and blob streams, on an in-memory data set.
#include "DataTestSupport.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Streams.h"

#include <QDate>
#include <limits>

using namespace platform;

namespace {

// Each test gets a fresh in-memory data set with one field of each kind and one appended row still
// open for writing, so the setters can be called without Edit.
class FieldsTest : public ::testing::Test {
protected:
  void SetUp() override {
    FData = TComponent::Create<TMemDataSet>(FOwner.get());
    FData->SetName(QStringLiteral("Mem"));
    TFieldDefs* defs = FData->FieldDefs();
    defs->Add(QStringLiteral("Name"), ftString, 10);
    defs->Add(QStringLiteral("Qty"), ftInteger);
    defs->Add(QStringLiteral("Small"), ftSmallint);
    defs->Add(QStringLiteral("Big"), ftLargeint);
    defs->Add(QStringLiteral("Ratio"), ftFloat);
    defs->Add(QStringLiteral("Price"), ftCurrency);
    // For the two decimal kinds the size is the number of decimal places: the Exact field rounds
    // its text to 6 places in ConversionsBetweenKinds.
    defs->Add(QStringLiteral("Amount"), ftBCD, 2);
    defs->Add(QStringLiteral("Exact"), ftFMTBcd, 6);
    defs->Add(QStringLiteral("Flag"), ftBoolean);
    defs->Add(QStringLiteral("Born"), ftDate);
    defs->Add(QStringLiteral("Alarm"), ftTime);
    defs->Add(QStringLiteral("Stamp"), ftDateTime);
    defs->Add(QStringLiteral("Memo"), ftMemo);
    defs->Add(QStringLiteral("Wide"), ftWideMemo);
    defs->Add(QStringLiteral("Data"), ftBlob);
    // The fields are built from the definitions here, so Append and every F call depend on it.
    FData->CreateDataSet();
    FData->Append();
  }

  // FieldByName raises for an unknown name, so a mistyped name fails the test with an
  // EDatabaseError rather than a null pointer.
  TField* F(const char* name) { return FData->FieldByName(QString::fromLatin1(name)); }

  // Declared first so it is constructed before the data set exists and, with members destroyed in
  // reverse order, restored only after the owner has freed it.
  datatest::TPinnedSettings FSettings;
  datatest::TOwnerPtr FOwner = datatest::MakeOwner();
  TMemDataSet* FData = nullptr;
};

TEST_F(FieldsTest, DefaultFieldsFollowTheDefinitions) {
  struct TRow {
    const char* Field;
    const char* Class;
    TFieldType Type;
    int Size;
    TAlignment Alignment;
  };
  // A sample of the definitions; a type defined without a size reports 0, and numeric kinds are
  // right-justified.
  const TRow rows[] = {
      {"Name", "TStringField", ftString, 10, taLeftJustify},
      {"Qty", "TIntegerField", ftInteger, 0, taRightJustify},
      {"Big", "TLargeintField", ftLargeint, 0, taRightJustify},
      {"Price", "TCurrencyField", ftCurrency, 0, taRightJustify},
      {"Amount", "TBCDField", ftBCD, 2, taRightJustify},
      {"Exact", "TFMTBCDField", ftFMTBcd, 6, taRightJustify},
      {"Stamp", "TDateTimeField", ftDateTime, 0, taLeftJustify},
      {"Memo", "TMemoField", ftMemo, 0, taLeftJustify},
      {"Data", "TBlobField", ftBlob, 0, taLeftJustify},
  };
  for (const auto& r : rows) {
    TField* f = F(r.Field);
    EXPECT_EQ(f->ClassName(), QLatin1String(r.Class)) << r.Field;
    EXPECT_EQ(f->DataType(), r.Type) << r.Field;
    EXPECT_EQ(f->Size(), r.Size) << r.Field;
    EXPECT_EQ(f->Alignment(), r.Alignment) << r.Field;
    EXPECT_EQ(f->DataSet(), FData) << r.Field;
    // Fields are owned by their data set, not by the test's owner.
    EXPECT_EQ(f->Owner(), FData) << r.Field;
  }
  // FieldNo counts from 1 and Index from 0, so the second definition gives 2 and 1.
  EXPECT_EQ(F("Qty")->FieldNo(), 2);
  EXPECT_EQ(F("Qty")->Index(), 1);
}

TEST_F(FieldsTest, NullsReadAsEmptyAndZero) {
  for (int i = 0; i < FData->FieldCount(); ++i) {
    TField* f = FData->Fields()->Fields(i);
    EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
    EXPECT_FALSE(f->AsVariant().isValid()) << f->FieldName().toStdString();
  }
  // A null integer reads as empty text but as 0 through the numeric getters. Memo and blob show a
  // lowercase placeholder while null and an uppercase one once they hold data.
  EXPECT_EQ(F("Qty")->AsString(), QString());
  EXPECT_EQ(F("Qty")->AsInteger(), 0);
  EXPECT_EQ(F("Ratio")->AsFloat(), 0.0);
  EXPECT_EQ(F("Stamp")->AsDateTime(), 0.0);
  EXPECT_FALSE(F("Flag")->AsBoolean());
  EXPECT_EQ(F("Name")->DisplayText(), QString());
  EXPECT_EQ(F("Memo")->DisplayText(), QStringLiteral("(memo)"));
  EXPECT_EQ(F("Data")->DisplayText(), QStringLiteral("(blob)"));
}

TEST_F(FieldsTest, LargeIntegersKeepAllSixtyFourBits) {
  // Max minus 6 is 9223372036854775801, which no double holds exactly, so any path through a
  // double would change the digits.
  const std::int64_t nearMax = std::numeric_limits<std::int64_t>::max() - 6;
  F("Big")->SetAsLargeInt(nearMax);
  EXPECT_EQ(F("Big")->AsLargeInt(), nearMax);
  EXPECT_EQ(F("Big")->AsString(), QStringLiteral("9223372036854775801"));
  EXPECT_EQ(F("Big")->AsVariant().toLongLong(), nearMax);
  // AsInteger checks the 32-bit range instead of wrapping, and the message quotes both bounds.
  try {
    (void)F("Big")->AsInteger();
    FAIL() << "AsInteger of a value beyond 32 bits must not wrap";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("9223372036854775801 is not a valid value for field "
                                          "'Big'. The allowed range is -2147483648 to "
                                          "2147483647"));
  }
  // Text above the 32-bit range but within 64 bits is accepted by the large-integer field.
  F("Big")->SetAsString(QStringLiteral("3000000000"));
  EXPECT_EQ(F("Big")->AsLargeInt(), 3000000000LL);
  EXPECT_EQ(F("Big")->AsFloat(), 3000000000.0);
}

TEST_F(FieldsTest, ConversionErrorsUseTheFrameworkTexts) {
  struct TCase {
    const char* Name;
    std::function<void()> Action;
    const char* Message;
  };
  // Name holds non-numeric text for the runtime-library checks after the loop.
  F("Name")->SetAsString(QStringLiteral("abc"));
  const TCase cases[] = {
      {"integer text", [&] { F("Qty")->SetAsString(QStringLiteral("12x")); },
       "'12x' is not a valid integer value for field 'Qty'"},
      {"float text", [&] { F("Ratio")->SetAsString(QStringLiteral("1..2")); },
       "'1..2' is not a valid floating point value for field 'Ratio'"},
      {"boolean text", [&] { F("Flag")->SetAsString(QStringLiteral("maybe")); },
       "'maybe' is not a valid boolean value for field 'Flag'"},
      {"smallint range", [&] { F("Small")->SetAsInteger(40000); },
       "40000 is not a valid value for field 'Small'. The allowed range is -32768 to 32767"},
      {"no such access", [&] { (void)F("Flag")->AsFloat(); },
       "Cannot access field 'Flag' as type Float"},
      {"date as integer", [&] { F("Born")->SetAsInteger(3); },
       "Cannot access field 'Born' as type Integer"},
  };
  for (const auto& c : cases) {
    try {
      c.Action();
      // Reached only if the action did not throw.
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message)) << c.Name;
    }
  }
  // Text fields parse with the runtime library's conversions and its messages.
  try {
    (void)F("Name")->AsInteger();
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    // Unlike the field errors above, this message names no field.
    EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
  }
  EXPECT_THROW((void)F("Name")->AsFloat(), EConvertError);
}

TEST_F(FieldsTest, ConversionsBetweenKinds) {
  F("Name")->SetAsString(QStringLiteral("Yes"));
  EXPECT_TRUE(F("Name")->AsBoolean());
  F("Qty")->SetAsFloat(2.5);
  // -2.5 below also rounds to the even -2.
  EXPECT_EQ(F("Qty")->AsInteger(), 2) << "floats round halves to even";
  F("Ratio")->SetAsString(QStringLiteral("-2.5"));
  EXPECT_EQ(F("Ratio")->AsInteger(), -2);
  // Currency keeps four decimal places in its raw value, so -2.5 is raw -25000 and -0.05 below is
  // raw -500.
  EXPECT_EQ(F("Ratio")->AsCurrency(), Currency::FromRaw(-25000));
  F("Amount")->SetAsString(QStringLiteral("-0.05"));
  EXPECT_EQ(F("Amount")->AsCurrency(), Currency::FromRaw(-500));
  EXPECT_EQ(F("Amount")->AsString(), QStringLiteral("-0.05"));
  // A BCD value travels as its decimal text, not a double, so no binary rounding enters.
  EXPECT_EQ(F("Amount")->AsVariant(), QVariant(QStringLiteral("-0.05")));
  F("Exact")->SetAsString(QStringLiteral("123456789012.1234567"));
  // The seventh fraction digit 7 rounds .1234567 up to .123457.
  EXPECT_EQ(F("Exact")->AsString(), QStringLiteral("123456789012.123457")) << "rounded to Size";
  // Currency keeps four places: .1234567 rounds to .1235, giving raw 1234567890121235.
  EXPECT_EQ(F("Exact")->AsCurrency(), Currency::FromRaw(1234567890121235));
  EXPECT_EQ(F("Exact")->AsLargeInt(), 123456789012);
  // "t" is accepted as true, and reading back gives the full word "True".
  F("Flag")->SetAsString(QStringLiteral("t"));
  EXPECT_TRUE(F("Flag")->AsBoolean());
  EXPECT_EQ(F("Flag")->AsString(), QStringLiteral("True"));
  // 0.75 of a day is 18:00, which the date field drops.
  F("Born")->SetAsDateTime(EncodeDate(2024, 2, 29) + 0.75);
  EXPECT_EQ(F("Born")->AsDateTime(), EncodeDate(2024, 2, 29)) << "a date keeps only its day";
  EXPECT_EQ(F("Born")->AsVariant(), QVariant(QDate(2024, 2, 29)));
  // Parsed with the pinned 12-hour format: 1:30 PM is 13:30.
  F("Alarm")->SetAsString(QStringLiteral("1:30 PM"));
  EXPECT_EQ(F("Alarm")->AsDateTime(), EncodeTime(13, 30, 0, 0));
  F("Stamp")->SetAsVariant(QDateTime(QDate(2000, 1, 2), QTime(3, 4, 5)));
  // US short date then long time, with no leading zeros on month, day or hour.
  EXPECT_EQ(F("Stamp")->AsString(), QStringLiteral("1/2/2000 3:04:05 AM"));
  // An invalid QVariant stores null.
  F("Qty")->SetAsVariant(QVariant());
  EXPECT_TRUE(F("Qty")->IsNull());
}

// One row of the display table; the format applies only where the field's class has one, the mask
// to any field.
struct TDisplayCase {
  const char* Name;
  const char* Field;
  const char* DisplayFormat; // numeric and date fields
  const char* EditMask;      // string fields
  QVariant Value;
  const char* DisplayText;
};

TEST_F(FieldsTest, DisplayTextFollowsFormatsAndMasks) {
  const TDisplayCase cases[] = {
      {"float general", "Ratio", "", "", 1234.5678, "1234.5678"},
      {"float pattern", "Ratio", "#,##0.00", "", 1234.5678, "1,234.57"},
      {"integer pattern", "Qty", "000000", "", 42, "000042"},
      {"integer sections", "Qty", "0;(0);'zero'", "", -7, "(7)"},
      {"large integer grouped", "Big", "#,##0", "", QVariant(qlonglong(1234567890123456)),
       "1,234,567,890,123,456"},
      {"large integer beyond 2^53", "Big", "0", "", QVariant(qlonglong(9007199254740993)),
       "9007199254740993"},
      {"large integer with decimals", "Big", "0.00", "", QVariant(qlonglong(-9007199254740993)),
       "-9007199254740993.00"},
      {"largest integer", "Big", "#,##0", "",
       QVariant(qlonglong(std::numeric_limits<std::int64_t>::max())), "9223372036854775807"},
      {"currency default", "Price", "", "", 1234.5, "$1,234.50"},
      {"currency negative", "Price", "", "", -3.0, "($3.00)"},
      {"bcd pattern", "Amount", "0.000", "", QStringLiteral("12.34"), "12.340"},
      {"fmtbcd beyond currency", "Exact", "", "", QStringLiteral("1234567890123456.5"),
       "1234567890123456.5"},
      {"fmtbcd pattern beyond a double", "Exact", "#,##0", "", QStringLiteral("123456789012345678"),
       "123,456,789,012,345,678"},
      {"fmtbcd pattern rounds its own digits", "Exact", "0.00000", "",
       QStringLiteral("-9007199254740993.123456"), "-9007199254740993.12346"},
      {"date default", "Born", "", "", QDate(1999, 12, 31), "12/31/1999"},
      {"date pattern", "Born", "yyyy-mm-dd dddd", "", QDate(1999, 12, 31), "1999-12-31 Friday"},
      {"time default", "Alarm", "", "", QTime(23, 59, 58), "11:59:58 PM"},
      {"datetime midnight", "Stamp", "", "", QDateTime(QDate(2024, 1, 1), QTime(0, 0)), "1/1/2024"},
      {"mask", "Name", "", "(000) 000-0000;0;_", QStringLiteral("5551234567"), "(555) 123-4567"},
      {"memo", "Memo", "", "", QStringLiteral("text"), "(MEMO)"},
  };
  // Every case sets both format and mask, so a field used by several cases, such as Big, never
  // keeps an earlier case's settings. Examples: "0;(0);'zero'" holds positive, negative and zero
  // sections, so -7 shows as "(7)"; 9007199254740993 is 2^53 + 1, so the digits must not pass
  // through a double; the pattern "0.00000" rounds .123456 to .12346; a midnight timestamp shows
  // only its date.
  for (const auto& c : cases) {
    TField* f = F(c.Field);
    if (auto* n = dynamic_cast<TNumericField*>(f))
      n->SetDisplayFormat(QString::fromLatin1(c.DisplayFormat));
    if (auto* d = dynamic_cast<TDateTimeField*>(f))
      d->SetDisplayFormat(QString::fromLatin1(c.DisplayFormat));
    f->SetEditMask(QString::fromLatin1(c.EditMask));
    f->SetValue(c.Value);
    EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.DisplayText)) << c.Name;
  }
}

// Text is the edit text: EditFormat when set, otherwise DisplayFormat. The currency edit text
// drops the symbol ("2.00"). The mask's ">" upper-cases only the display, so Text keeps the stored
// "ab".
TEST_F(FieldsTest, EditTextUsesEditFormatAndIgnoresTheMask) {
  auto* ratio = static_cast<TFloatField*>(F("Ratio"));
  ratio->SetDisplayFormat(QStringLiteral("#,##0.00"));
  ratio->SetAsFloat(1234.5);
  EXPECT_EQ(ratio->Text(), QStringLiteral("1,234.50")) << "without EditFormat: DisplayFormat";
  ratio->SetEditFormat(QStringLiteral("0.0"));
  EXPECT_EQ(ratio->Text(), QStringLiteral("1234.5"));
  EXPECT_EQ(ratio->DisplayText(), QStringLiteral("1,234.50"));
  F("Price")->SetAsFloat(2);
  EXPECT_EQ(F("Price")->Text(), QStringLiteral("2.00"));
  F("Name")->SetEditMask(QStringLiteral(">LL;0;_"));
  F("Name")->SetAsString(QStringLiteral("ab"));
  EXPECT_EQ(F("Name")->Text(), QStringLiteral("ab"));
  EXPECT_EQ(F("Name")->DisplayText(), QStringLiteral("AB"));
}

TEST_F(FieldsTest, BooleanDisplayValues) {
  auto* flag = static_cast<TBooleanField*>(F("Flag"));
  // DisplayValues gives the true text, then the false text. Input matches by prefix, ignoring
  // case: "n" gives false and "YE" gives true.
  flag->SetDisplayValues(QStringLiteral("Yes;No"));
  flag->SetAsString(QStringLiteral("n"));
  EXPECT_FALSE(flag->AsBoolean());
  EXPECT_EQ(flag->DisplayText(), QStringLiteral("No"));
  flag->SetAsString(QStringLiteral("YE"));
  EXPECT_TRUE(flag->AsBoolean());
  EXPECT_EQ(flag->AsString(), QStringLiteral("Yes"));
  // With no false section, the false text is empty, so an empty string reads as false and displays
  // as nothing.
  flag->SetDisplayValues(QStringLiteral("On"));
  flag->SetAsString(QString());
  EXPECT_FALSE(flag->AsBoolean()) << "an empty false text takes the empty string";
  EXPECT_EQ(flag->DisplayText(), QString());
}

TEST_F(FieldsTest, BlobsAndMemosGoThroughStreams) {
  auto* data = static_cast<TBlobField*>(F("Data"));
  // The explicit length keeps the leading zero byte, which a C-string constructor would stop at.
  const QByteArray bytes("\x00\xFF\x10\x80", 4);
  TMemoryStream in;
  in.WriteBuffer(bytes.constData(), bytes.size());
  // LoadFromStream reads from the current position, so the stream is rewound after writing.
  in.SetPosition(0);
  data->LoadFromStream(in);
  TMemoryStream out;
  data->SaveToStream(out);
  EXPECT_EQ(QByteArray(static_cast<const char*>(out.Memory()), static_cast<int>(out.Size())),
            bytes);
  EXPECT_EQ(data->DisplayText(), QStringLiteral("(BLOB)"));
  EXPECT_EQ(data->AsVariant().toByteArray(), bytes);

  auto* memo = static_cast<TMemoField*>(F("Memo"));
  // A memo saves as UTF-8: the ë becomes the two bytes C3 AB.
  memo->SetAsString(QStringLiteral("Zo\u00EB\nline"));
  TMemoryStream memoOut;
  memo->SaveToStream(memoOut);
  EXPECT_EQ(
      QByteArray(static_cast<const char*>(memoOut.Memory()), static_cast<int>(memoOut.Size())),
      QByteArray("Zo\xC3\xAB\nline"));
  // E9 alone is not valid UTF-8, so it is read as the ANSI é.
  TStringStream ansi(QByteArray("caf\xE9"));
  memo->LoadFromStream(ansi);
  EXPECT_EQ(memo->AsString(), QStringLiteral("caf\u00E9")) << "invalid UTF-8 reads as ANSI";

  auto* wide = static_cast<TWideMemoField*>(F("Wide"));
  wide->SetAsString(QStringLiteral("AB"));
  // A wide memo stores UTF-16 little-endian, two bytes per character.
  EXPECT_EQ(wide->AsBytes(), QByteArray("A\0B\0", 4));
  // Loading an empty stream leaves the field null, not an empty string.
  TStringStream empty{QByteArray()};
  wide->LoadFromStream(empty);
  EXPECT_TRUE(wide->IsNull());
}

TEST_F(FieldsTest, WritingNeedsEditModeAndAWritableField) {
  // After Post the data set is no longer in edit or insert mode, so writes fail with the data
  // set's name as a prefix.
  FData->Post();
  try {
    F("Qty")->SetAsInteger(1);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Mem: Dataset not in edit or insert mode"));
  }
  FData->Edit();
  F("Qty")->SetReadOnly(true);
  try {
    F("Qty")->SetAsInteger(1);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Field 'Qty' cannot be modified"));
  }
  F("Qty")->SetReadOnly(false);
  // Required is checked at Post, not when the value is set, and a refused Post leaves the data set
  // in dsEdit.
  F("Qty")->SetRequired(true);
  try {
    FData->Post();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Field 'Qty' must have a value"));
  }
  EXPECT_EQ(FData->State(), dsEdit);
}

TEST_F(FieldsTest, FieldByNameNamesTheDataSet) {
  try {
    (void)FData->FieldByName(QStringLiteral("Nope"));
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Mem: Field 'Nope' not found"));
  }
  // FindField returns null instead of raising, and matches names without regard to case.
  EXPECT_EQ(FData->FindField(QStringLiteral("nope")), nullptr);
  EXPECT_EQ(FData->FindField(QStringLiteral("qTY")), F("Qty")) << "names ignore case";
  // Without a name, the message drops the "Mem: " prefix.
  FData->SetName(QString());
  try {
    (void)FData->FieldByName(QStringLiteral("Nope"));
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Field 'Nope' not found"));
  }
}

} // namespace
