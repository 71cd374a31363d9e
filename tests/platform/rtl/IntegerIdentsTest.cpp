// Named integer values: the registry of identifier maps, and form files that write a property's
// named values as identifiers and read either the identifier or the number.
#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Properties.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

// Shows QStrings as text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace {

using platform::TComponentPtr;
using platform::TIdentMapEntry;
using platform::TIntegerIdents;

// The value 0xFF has two names. IntToIdent uses the first row, so 0xFF is written as shRed, while
// both shRed and shCrimson read back as 0xFF. The rows for -5 and 0x7FFFFFFF test a negative value
// and the largest int.
constexpr TIdentMapEntry ShadeNames[] = {
    {0, "shBlack"}, {-5, "shShadow"}, {0xFF, "shRed"}, {0xFF, "shCrimson"}, {0x7FFFFFFF, "shMax"},
};

// The function-local static registers the map only once, on the first call, under the type name
// TTestShade. Every later call returns the same reference, so the tests can compare addresses. The
// two lambdas wrap the table lookups in the form the registry takes.
const TIntegerIdents& ShadeIdents() {
  static const TIntegerIdents& idents = platform::RegisterIntegerConsts(
      QStringLiteral("TTestShade"),
      [](const QString& ident, std::int64_t& value) {
        return platform::IdentToInt(ident, value, ShadeNames);
      },
      [](std::int64_t value, QString& ident) {
        return platform::IntToIdent(value, ident, ShadeNames);
      });
  return idents;
}

class TShaded : public platform::TComponent {
  RYX_CLASS(TShaded, platform::TComponent)
public:
  int FShade = 0;
  std::int64_t FWideShade = 0;
  int FPlain = 0;

  static void Publish(platform::TPublisher<TShaded>& p) {
    // Shade and WideShade share one map, one on an int field and one on a 64-bit field. Plain has
    // no map, so its values can only be written and read as numbers.
    p.Property("Shade", &TShaded::FShade).Default(0).Idents(ShadeIdents());
    p.Property("WideShade", &TShaded::FWideShade).Idents(ShadeIdents());
    p.Property("Plain", &TShaded::FPlain).Default(0);
  }
};

class IntegerIdentsTest : public testing::Test {
protected:
  // Each test registers TShaded, since it reads text that names that class.
  void SetUp() override { platform::RegisterClass(TShaded::StaticClass()); }

  // The dynamic_cast gives null when the text builds a component that is not a TShaded, and the
  // callers check this with ASSERT_TRUE.
  static TComponentPtr<TShaded> Read(const QString& text) {
    return TComponentPtr<TShaded>(dynamic_cast<TShaded*>(platform::ReadComponentFromText(text)));
  }
  // Returns the EReadError message, or an empty string when the read succeeds. Exceptions of any
  // other type pass through and fail the test.
  static QString ReadError(const QString& text) {
    try {
      Read(text);
    } catch (const platform::EReadError& e) {
      return e.Message();
    }
    return {};
  }
};

TEST_F(IntegerIdentsTest, TableMapsBothWays) {
  struct TCase {
    const char* Ident;
    std::int64_t Value;
    const char* WrittenAs; // the name the value gets back
  };
  // WrittenAs differs from Ident in two cases: a spelling in another case, and an alias of a value
  // that an earlier row already names.
  constexpr TCase Cases[] = {
      {"shBlack", 0, "shBlack"},
      {"SHSHADOW", -5, "shShadow"}, // identifiers ignore case
      {"shCrimson", 0xFF, "shRed"}, // an alias: the first row names the value
      {"shMax", 0x7FFFFFFF, "shMax"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Ident);
    // The value starts at 42, so a lookup that fails and writes nothing shows up as a mismatch.
    std::int64_t value = 42;
    ASSERT_TRUE(platform::IdentToInt(QString::fromLatin1(c.Ident), value, ShadeNames));
    EXPECT_EQ(value, c.Value);
    QString ident;
    ASSERT_TRUE(platform::IntToIdent(c.Value, ident, ShadeNames));
    EXPECT_EQ(ident, QString::fromLatin1(c.WrittenAs));
  }
  // Both an unknown name and an empty one fail, and they leave value at 42. Likewise, the value 1
  // has no name, so ident keeps "kept".
  std::int64_t value = 42;
  EXPECT_FALSE(platform::IdentToInt(QStringLiteral("shPink"), value, ShadeNames));
  EXPECT_FALSE(platform::IdentToInt(QString(), value, ShadeNames));
  EXPECT_EQ(value, 42);
  QString ident = QStringLiteral("kept");
  EXPECT_FALSE(platform::IntToIdent(1, ident, ShadeNames));
  EXPECT_EQ(ident, QStringLiteral("kept"));
}

TEST_F(IntegerIdentsTest, RegistryFindsMapsByTypeName) {
  const TIntegerIdents& idents = ShadeIdents();
  // The registry finds a type name in any case and returns the object that was registered, not a
  // copy. An unknown name gives nullptr.
  EXPECT_EQ(platform::FindIntegerIdents(QStringLiteral("ttestshade")), &idents);
  EXPECT_EQ(platform::FindIntegerIdents(QStringLiteral("TNoSuchType")), nullptr);
  const platform::TPropInfo* shade =
      platform::GetPropInfo(TShaded::StaticClass(), QStringLiteral("Shade"));
  ASSERT_NE(shade, nullptr);
  // The property info holds the map given through Idents() in Publish. Plain was published without
  // one.
  EXPECT_EQ(shade->Idents(), &idents);
  EXPECT_EQ(platform::GetPropInfo(TShaded::StaticClass(), QStringLiteral("Plain"))->Idents(),
            nullptr);
}

TEST_F(IntegerIdentsTest, WritesNamesAndNumbersAndReadsThemBack) {
  TComponentPtr<TShaded> shaded(platform::TComponent::Create<TShaded>(nullptr));
  shaded->SetName(QStringLiteral("S"));
  // 0xFF matches two rows, so the written text expected below uses the first name, shRed.
  shaded->FShade = 0xFF;
  shaded->FWideShade = 7; // no name: a number
  shaded->FPlain = 0xFF;  // no map: a number
  const QString text = platform::WriteComponentToText(shaded.get());
  EXPECT_EQ(text, QStringLiteral("object S: TShaded\n"
                                 "  Shade = shRed\n"
                                 "  WideShade = 7\n"
                                 "  Plain = 255\n"
                                 "end\n"));
  // Reading the written text must give back every field, whether it was written as a name or as a
  // number.
  TComponentPtr<TShaded> back = Read(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->FShade, 0xFF);
  EXPECT_EQ(back->FWideShade, 7);
  EXPECT_EQ(back->FPlain, 0xFF);
}

TEST_F(IntegerIdentsTest, ReadsIdentifiersOrNumbers) {
  // Identifiers are read in any case, and an alias is accepted on the 64-bit property as well.
  TComponentPtr<TShaded> shaded = Read(QStringLiteral("object S: TShaded\n"
                                                      "  Shade = SHSHADOW\n"
                                                      "  WideShade = shCrimson\n"
                                                      "end\n"));
  ASSERT_TRUE(shaded);
  EXPECT_EQ(shaded->FShade, -5);
  EXPECT_EQ(shaded->FWideShade, 0xFF);
  // Mapped properties also accept plain numbers, including the hex form $FF.
  shaded = Read(QStringLiteral("object S: TShaded\n  Shade = -5\n  WideShade = $FF\nend\n"));
  ASSERT_TRUE(shaded);
  EXPECT_EQ(shaded->FShade, -5);
  EXPECT_EQ(shaded->FWideShade, 0xFF);
}

TEST_F(IntegerIdentsTest, UnknownIdentifiersAreInvalidValues) {
  struct TBad {
    const char* Name;
    const char* Text;
    const char* Message;
  };
  constexpr TBad Bad[] = {
      {"unknown name", "object S: TShaded\n  Shade = shRed\n  Shade = shPink\nend\n",
       "Line 3: Invalid property value"},
      {"name of a property without a map", "object S: TShaded\n  Plain = shRed\nend\n",
       "Line 2: Invalid property value"},
      {"string for a named integer", "object S: TShaded\n  Shade = 'shRed'\nend\n",
       "Line 2: Invalid property value"},
  };
  for (const TBad& b : Bad) {
    SCOPED_TRACE(b.Name);
    EXPECT_EQ(ReadError(QString::fromLatin1(b.Text)), QString::fromLatin1(b.Message));
  }
}

} // namespace
