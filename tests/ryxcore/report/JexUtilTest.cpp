// Component naming helpers, string tests and unit conversion of the report engine.
#include "ryxcore/report/JexUtil.h"

#include <gtest/gtest.h>

namespace {

using platform::TComponent;
using platform::TComponentPtr;

// Each row pairs a name with what JexStripFirst must return. "TJex" goes in any letter case
// ("tjexXyz" gives "Xyz"). Otherwise one leading T or t goes ("TFoo" gives "Foo", "tx" gives "x").
// Yet "TJex" gives "Jex" and a lone "T" is kept, so in these rows no non-empty name is stripped to
// nothing.
TEST(JexUtilTest, StripFirstRemovesTheClassPrefix) {
  struct TRow {
    const char* In;
    const char* Out;
  };
  static constexpr TRow rows[] = {
      {"TJexLabel", "Label"}, {"tjexXyz", "Xyz"}, {"TBand", "Band"},
      {"TFoo", "Foo"},        {"TJex", "Jex"},    {"T", "T"},
      {"Report", "Report"},   {"", ""},           {"tx", "x"},
  };
  for (const TRow& row : rows)
    EXPECT_EQ(ryx::JexStripFirst(row.In), QString(row.Out)) << row.In;
}

TEST(JexUtilTest, MakeValidIdentReplacesWhatCannotStandThere) {
  struct TRow {
    const char* In;
    bool Strip;
    const char* Out;
  };
  // With Strip set, "T1" first loses its T and the remaining leading digit becomes "_". The two
  // UTF-8 bytes in the last row decode through fromUtf8 to one character, which becomes a single
  // underscore, not two.
  static constexpr TRow rows[] = {
      {"1st Band", false, "_st_Band"},
      {"Total of %", false, "Total_of__"},
      {"TJexDetailBand", true, "DetailBand"},
      {"T1", true, "_"},
      {"", true, ""},
      {"Amount9", false, "Amount9"},
      {"Pr\xc3\xa9is", false, "Pr_is"},
  };
  for (const TRow& row : rows)
    EXPECT_EQ(ryx::JexMakeValidIDent(QString::fromUtf8(row.In), row.Strip), QString(row.Out))
        << row.In;
}

TEST(JexUtilTest, EmptyAndRightTrimLookAtBlanksOnly) {
  struct TRow {
    const char* In;
    bool Empty;
    const char* Trimmed;
  };
  // Only the space counts as blank. A tab makes a string non-empty and survives a right trim,
  // while spaces after it go ("a\t " gives "a\t"). Leading spaces stay (" x " gives " x").
  static constexpr TRow rows[] = {
      {"", true, ""},        {"   ", true, ""},   {" x ", false, " x"},
      {"12  ", false, "12"}, {"\t", false, "\t"}, {"a\t ", false, "a\t"},
  };
  for (const TRow& row : rows) {
    EXPECT_EQ(ryx::JexEmpty(row.In), row.Empty) << row.In;
    EXPECT_EQ(ryx::JexRightTrim(row.In), QString(row.Trimmed)) << row.In;
  }
  // 299 letters and one trailing space: the long string loses only that space.
  const QString long300 = QString(299, QLatin1Char('x')) + QLatin1Char(' ');
  EXPECT_EQ(ryx::JexRightTrim(long300), long300.left(299));
}

TEST(JexUtilTest, SetComponentNameAnswersFalseForRefusedNames) {
  TComponentPtr<TComponent> form(TComponent::Create(nullptr));
  TComponent* taken = TComponent::Create(form.get());
  taken->SetName("Taken");
  TComponent* c = TComponent::Create(form.get());
  // The owner already holds "Taken", so "TAKEN" is refused as a duplicate despite its letter case.
  // The other four are blank or not identifiers. Each refusal returns false and leaves the name
  // empty.
  for (const char* bad : {"", "   ", "2x", "a.b", "TAKEN"}) {
    EXPECT_FALSE(ryx::JexSetComponentName(c, bad)) << bad;
    EXPECT_EQ(c->Name(), QString());
  }
  EXPECT_TRUE(ryx::JexSetComponentName(c, "Fresh"));
  EXPECT_EQ(c->Name(), QStringLiteral("Fresh"));
}

// DetailBand and DetailBand1 are taken, so the numbered search settles on DetailBand2.
TEST(JexUtilTest, AutoNameTakesTheFirstFreeNumberedName) {
  TComponentPtr<TComponent> form(TComponent::Create(nullptr));
  TComponent::Create(form.get())->SetName("DetailBand");
  TComponent::Create(form.get())->SetName("DetailBand1");
  TComponent* band = TComponent::Create(form.get());
  EXPECT_TRUE(ryx::JexAutoSetComponentName(band, "DetailBand", false));
  EXPECT_EQ(band->Name(), QStringLiteral("DetailBand2"));

  // With stripping, "TJexTotal var" loses "TJex" and its blank becomes an underscore; the result
  // is used without a number.
  TComponent* label = TComponent::Create(form.get());
  EXPECT_TRUE(ryx::JexAutoSetComponentName(label, "TJexTotal var", true));
  EXPECT_EQ(label->Name(), QStringLiteral("Total_var"));
}

// An empty base gives no identifier, so both calls fail and the existing name is kept.
TEST(JexUtilTest, AutoNameGivesUpWithoutAnIdentifier) {
  TComponentPtr<TComponent> form(TComponent::Create(nullptr));
  TComponent* c = TComponent::Create(form.get());
  c->SetName("Kept");
  EXPECT_FALSE(ryx::JexAutoSetComponentName(c, "", false));
  EXPECT_FALSE(ryx::JexAutoSetComponentName(c, "", true));
  EXPECT_EQ(c->Name(), QStringLiteral("Kept"));
  // Blanks become underscores, which do make a name.
  EXPECT_TRUE(ryx::JexAutoSetComponentName(c, "  ", false));
  EXPECT_EQ(c->Name(), QStringLiteral("__"));
}

// Refuses every name, as an owner might; naming must stop after the bounded number of tries.
class TNameless : public TComponent {
  RYX_CLASS(TNameless, TComponent)
public:
  // Counts SetName calls. Each call throws, so the count shows how often naming was tried.
  int Attempts = 0;
  void SetName(const QString&) override {
    ++Attempts;
    throw platform::EComponentError(QStringLiteral("no names here"));
  }
};

// Every attempt throws EComponentError, yet the call returns false instead of passing the error
// on, after exactly JexMaxNameAttempts tries.
TEST(JexUtilTest, AutoNameIsBounded) {
  TComponentPtr<TNameless> c(TComponent::Create<TNameless>(nullptr));
  EXPECT_FALSE(ryx::JexAutoSetComponentName(c.get(), "Band", false));
  EXPECT_EQ(c->Attempts, ryx::JexMaxNameAttempts);
}

// The rows cover all six pairs of distinct units and one identity, on 1 in = 2.54 cm = 25.4 mm.
TEST(JexUnitMasterTest, ConvertsBetweenTheThreeUnits) {
  using ryx::TJexUnitMaster;
  struct TRow {
    double Value;
    ryx::TJexUnits From, To;
    double Expected;
  };
  static constexpr TRow rows[] = {
      {2.54, ryx::unitCentiMeters, ryx::unitInches, 1},
      {1, ryx::unitInches, ryx::unitMiliMeters, 25.4},
      {1, ryx::unitInches, ryx::unitCentiMeters, 2.54},
      {50.8, ryx::unitMiliMeters, ryx::unitInches, 2},
      {15, ryx::unitMiliMeters, ryx::unitCentiMeters, 1.5},
      {1.5, ryx::unitCentiMeters, ryx::unitMiliMeters, 15},
      {7, ryx::unitMiliMeters, ryx::unitMiliMeters, 7},
  };
  TJexUnitMaster um;
  for (const TRow& row : rows) {
    EXPECT_DOUBLE_EQ(TJexUnitMaster::UnitToUnit(row.Value, row.From, row.To), row.Expected);
    // The same through inches, millimetres and centimetres.
    const double inches = um.ToIn(row.Value, row.From);
    EXPECT_DOUBLE_EQ(um.InTo(inches, row.To), row.Expected);
    EXPECT_DOUBLE_EQ(um.MMTo(um.ToMM(row.Value, row.From), row.To), row.Expected);
    EXPECT_DOUBLE_EQ(um.CMTo(um.ToCM(row.Value, row.From), row.To), row.Expected);
  }
  // 3 lies past the three enumerators; each conversion from or to it yields 0 instead of failing.
  const auto bogus = static_cast<ryx::TJexUnits>(3);
  EXPECT_EQ(um.ToIn(1, bogus), 0);
  EXPECT_EQ(TJexUnitMaster::UnitToUnit(1, bogus, ryx::unitInches), 0);
  EXPECT_EQ(TJexUnitMaster::UnitToUnit(1, ryx::unitInches, bogus), 0);
}

// TypeInfo gives the enumerators' names in declaration order, spelled as they stand.
TEST(JexUnitMasterTest, UnitsHaveNames) {
  const platform::TEnumInfo* info = platform::TypeInfo<ryx::TJexUnits>();
  EXPECT_EQ(info->Names(), (QStringList{"unitInches", "unitMiliMeters", "unitCentiMeters"}));
}

} // namespace
