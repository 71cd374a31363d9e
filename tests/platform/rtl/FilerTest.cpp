// Form files: round trips of nested forms with every kind of value, references within and across
// modules, events bound through the form's methods, Loaded order and inherited forms.
#include "platform/rtl/Filer.h"
#include "platform/rtl/Application.h"

#include "tests/platform/rtl/FilerTestClasses.h"

#include <QFile>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using namespace filertest;
using platform::TComponent;
using platform::TComponentPtr;

// Reads a form fixture from the test data directory. An empty result means the file could not be
// opened.
QString Fixture(const char* name) {
  QFile file(QStringLiteral(RYX_TEST_DATA_DIR "/forms/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Reads a new root with no existing root, and TComponentPtr owns and frees the result.
template <class T = TComponent> TComponentPtr<T> ReadNew(const QString& text) {
  return TComponentPtr<T>(platform::As<T>(platform::ReadComponentFromText(text)));
}

// A form whose value "Any" takes a value of any kind: the reader notes its kind and skips it.
class TAnyValueForm : public TTestForm {
  RYX_CLASS(TAnyValueForm, TTestForm)
public:
  // The kinds reported by NextValue, one per "Any" read, in the order they were read.
  std::vector<platform::TValueType> Kinds;

  void DefineProperties(platform::TFiler& filer) override {
    // Calls the parent first so TTestForm's own defined values can still be read.
    inherited::DefineProperties(filer);
    filer.DefineProperty(
        "Any",
        [this](platform::TReader& r) {
          // NextValue reports the kind without using up the value, and SkipValue must consume all
          // of it. Otherwise the Left = 5 that follows would be misread.
          Kinds.push_back(r.NextValue());
          r.SkipValue();
        },
        nullptr, false);
  }
};

class FilerTest : public testing::Test {
protected:
  void SetUp() override {
    RegisterTestClasses();
    // LoadedLog is shared, so it is cleared for each test to see only its own Loaded calls.
    LoadedLog().clear();
  }
};

TEST_F(FilerTest, NestedFormRoundTripsToTheSameText) {
  const QString text = Fixture("nested.txt");
  ASSERT_FALSE(text.isEmpty());
  auto form = ReadNew<TTestForm>(text);
  // Exact equality means the fixture is already in the writer's layout, so any change in that
  // layout fails here.
  EXPECT_EQ(platform::WriteComponentToText(form.get()), text);

  // And through a stream, as UTF-8.
  platform::TStringStream stream;
  platform::WriteComponentToStream(stream, form.get());
  // The stream holds UTF-8 bytes. Its position must go back to 0 before reading, or the reader
  // would start at the end.
  EXPECT_EQ(stream.Bytes(), text.toUtf8());
  stream.SetPosition(0);
  TComponentPtr<TComponent> again(platform::ReadComponentFromStream(stream));
  EXPECT_EQ(platform::WriteComponentToText(again.get()), text);
}

TEST_F(FilerTest, ReadingSetsEveryKindOfValue) {
  auto form = ReadNew<TTestForm>(Fixture("nested.txt"));
  ASSERT_EQ(form->Name(), "MainForm");
  auto* panel = platform::As<TTestControl>(form->FindComponent("Panel1"));
  auto* button = platform::As<TTestControl>(form->FindComponent("Button1"));
  auto* source1 = platform::As<TTestSource>(form->FindComponent("Source1"));
  auto* source2 = platform::As<TTestSource>(form->FindComponent("Source2"));
  ASSERT_TRUE(panel && button && source1 && source2);

  EXPECT_EQ(panel->Tag(), 3);
  // A caption may hold a CR LF pair.
  EXPECT_EQ(panel->FCaption, "Line 1\r\nLine 2");
  EXPECT_EQ(panel->FAlign, taTop);
  EXPECT_FALSE(panel->FVisible);
  EXPECT_EQ(panel->FRatio, 0.1);
  EXPECT_EQ(panel->FBig, 123456789012345);
  EXPECT_EQ(panel->FInitial, QLatin1Char('Z'));
  EXPECT_EQ(panel->FFont->FName, "Courier New");
  EXPECT_EQ(panel->FFont->FSize, 12);
  EXPECT_EQ(panel->FFont->FStyle, (TTestFontStyles{tfsBold, tfsItalic}));
  // The list's text ends with an empty line, so two newlines close it.
  EXPECT_EQ(panel->FLines->Text(), "first\nit's\n\n");
  ASSERT_EQ(panel->FColumns->Count(), 2);
  EXPECT_EQ(panel->Column(0)->FWidth, 80);
  EXPECT_EQ(panel->Column(0)->FSource.Get(), source1);
  EXPECT_EQ(panel->Column(1)->FWidth, 50);
  EXPECT_EQ(panel->FSource.Get(), source2);
  EXPECT_EQ(source2->FValue, -3);

  // Values of its own.
  EXPECT_EQ(panel->FExtra, 42);
  EXPECT_EQ(panel->FScale, 2.5);
  EXPECT_EQ(panel->FMode, "mdFast");
  EXPECT_EQ(panel->FNote,
            "A long note that goes on and on past the sixty-four characters of one line");
  EXPECT_TRUE(panel->FFlag);
  EXPECT_EQ(panel->FPoints, (std::vector<int>{1, -2, 300}));
  // The binary value holds 34 bytes, and the last one is 0x21.
  ASSERT_EQ(panel->FBlob.size(), 34);
  EXPECT_EQ(panel->FBlob.at(33), '\x21');

  // Parents and children.
  EXPECT_EQ(panel->ParentControl(), form.get());
  EXPECT_EQ(button->ParentControl(), panel);
  EXPECT_EQ(button->Owner(), form.get());
  EXPECT_EQ(button->FCaption, QString::fromUtf8("Café €"));
  EXPECT_EQ(button->FRatio, 1e20);

  // Events call the form's methods.
  panel->FOnClick(panel);
  button->FOnClick(button);
  EXPECT_EQ(form->Clicks, (QStringList{"Panel1", "Button1"}));
  EXPECT_EQ(button->FOnClick.HandlerName(), "ButtonClick");
}

TEST_F(FilerTest, LoadedRunsOnceReadingIsCompleteInCreationOrder) {
  auto form = ReadNew<TTestForm>(Fixture("nested.txt"));
  // Loaded runs only after the whole tree is read, in creation order, with the root first.
  EXPECT_EQ(LoadedLog(),
            (QStringList{"MainForm", "Source1", "Source2", "Panel1", "Button1", "Panel2"}));
  auto* panel = platform::As<TTestControl>(form->FindComponent("Panel1"));
  // References are fixed up before Loaded; csReading is over, csLoading still on.
  EXPECT_TRUE(panel->StateAtLoaded.Contains(platform::csLoading));
  EXPECT_FALSE(panel->StateAtLoaded.Contains(platform::csReading));
  EXPECT_FALSE(panel->ComponentState().Contains(platform::csLoading));
  EXPECT_FALSE(form->ComponentState().Contains(platform::csLoading));
  EXPECT_NE(panel->Column(0)->FSource.Get(), nullptr);
}

TEST_F(FilerTest, DefaultsAreLeftOut) {
  TComponentPtr<TTestForm> form(TComponent::Create<TTestForm>(nullptr));
  form->SetName("Empty");
  // C has only default values, so its block is empty.
  auto* c = TComponent::Create<TTestControl>(form.get());
  c->SetName("C");
  c->SetParentControl(form.get());
  EXPECT_EQ(platform::WriteComponentToText(form.get()),
            "object Empty: TTestForm\n  object C: TTestControl\n  end\nend\n");
  // TTestSource's Value declares no default, so it is written even as 0.
  auto* source = TComponent::Create<TTestSource>(form.get());
  source->SetName("S");
  // An integer without a declared default is always written.
  EXPECT_EQ(platform::WriteComponentToText(form.get()), "object Empty: TTestForm\n"
                                                        "  object S: TTestSource\n"
                                                        "    Value = 0\n"
                                                        "  end\n"
                                                        "  object C: TTestControl\n"
                                                        "  end\n"
                                                        "end\n");
}

// Writes one property value of a control and reads the form back.
struct TValueRoundTrip {
  // Each instance builds its own form. The caller sets one value, then Run names the form, writes
  // it and reads a separate copy into Back.
  TComponentPtr<TTestForm> Form{TComponent::Create<TTestForm>(nullptr)};
  QString Text;
  TComponentPtr<TTestForm> Back;

  void Run() {
    Form->SetName("F");
    Text = platform::WriteComponentToText(Form.get());
    Back = ReadNew<TTestForm>(Text);
  }
};

TEST_F(FilerTest, StringsAreQuotedEscapedAndWrapped) {
  struct TCase {
    const char* Name;
    QString Value;
    const char* Written;
  };
  const QString sixtyFive(65, QLatin1Char('x'));
  // Quotes and control characters are written as #codes outside the quotes. Non-ASCII text is
  // written as one #code per UTF-16 unit, so the emoji becomes 55357 and 56832. Runs of more than
  // 64 characters break into pieces joined by '+', here 64 and 1.
  const TCase cases[] = {
      {"plain", "Hello", "  Caption = 'Hello'\n"},
      {"quote", "it's", "  Caption = 'it'#39's'\n"},
      {"controls", "a\tb", "  Caption = 'a'#9'b'\n"},
      {"latin1 and beyond", QString::fromUtf8("é€😀"), "  Caption = #233#8364#55357#56832\n"},
      {"long", sixtyFive,
       "  Caption = \n    'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' +\n"
       "    'x'\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TValueRoundTrip t;
    t.Form->FCaption = c.Value;
    t.Run();
    EXPECT_EQ(t.Text, QStringLiteral("object F: TTestForm\n") + c.Written + "end\n");
    EXPECT_EQ(t.Back->FCaption, c.Value);
  }
}

TEST_F(FilerTest, FloatsRoundTripExactlyInTheirShortestForm) {
  struct TCase {
    double Value;
    const char* Written;
  };
  // Floats are written in the shortest text that reads back to the same bits. Whole values keep
  // ".0", as in -2.0, and infinities are written as INF and -INF.
  const TCase cases[] = {
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {-2.0, "-2.0"},
      {1e20, "1e+20"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Written);
    TValueRoundTrip t;
    t.Form->FRatio = c.Value;
    t.Run();
    EXPECT_EQ(t.Text, QStringLiteral("object F: TTestForm\n  Ratio = %1\nend\n").arg(c.Written));
    // Comparing bits also catches differences in the last place that == could miss.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(t.Back->FRatio), std::bit_cast<std::uint64_t>(c.Value));
  }
  TValueRoundTrip nan;
  nan.Form->FRatio = std::numeric_limits<double>::quiet_NaN();
  nan.Run();
  // NaN compares unequal even to itself, so only isnan is checked.
  EXPECT_TRUE(std::isnan(nan.Back->FRatio));
}

TEST_F(FilerTest, UnsignedValuesRoundTripAboveTheSignedRange) {
  // 2^63 and 2^64-1 lie above the signed range, but Huge is unsigned, so they are written in
  // decimal and read back unchanged.
  const std::uint64_t values[] = {1, std::uint64_t{1} << 63,
                                  std::numeric_limits<std::uint64_t>::max()};
  for (std::uint64_t value : values) {
    SCOPED_TRACE(value);
    TValueRoundTrip t;
    t.Form->FHuge = value;
    t.Run();
    EXPECT_EQ(t.Text, QStringLiteral("object F: TTestForm\n  Huge = %1\nend\n").arg(value));
    EXPECT_EQ(t.Back->FHuge, value);
  }
  // A hex literal reads as unsigned into Huge.
  auto form = ReadNew<TTestForm>("object F: TTestForm\n  Huge = $FFFFFFFFFFFFFFFE\nend\n");
  EXPECT_EQ(form->FHuge, std::numeric_limits<std::uint64_t>::max() - 1);
}

TEST_F(FilerTest, FloatsTooSmallForADoubleReadAsZero) {
  // -1e-400 reads as zero instead of raising. The result may be -0.0, which still compares equal
  // to 0.0.
  auto form = ReadNew<TTestForm>("object F: TTestForm\n  Ratio = -1e-400\nend\n");
  EXPECT_EQ(form->FRatio, 0.0);
}

TEST_F(FilerTest, ReaderAcceptsHexIntegersAndJoinedStrings) {
  // $FFFFFFFF into the 32-bit Tag wraps to -1. '+' joins pieces across lines, #$41 is a hex
  // character code ('A'), and '''' is one quote.
  auto form = ReadNew<TTestForm>("object F: TTestForm\n"
                                 "  Tag = $FFFFFFFF\n"
                                 "  Left = $7F\n"
                                 "  Big = $7FFFFFFFFFFFFFFF\n"
                                 "  Caption = 'a' +\n"
                                 "    'b'#$41 + ''''\n"
                                 "end\n");
  EXPECT_EQ(form->Tag(), -1);
  EXPECT_EQ(form->FLeft, 127);
  EXPECT_EQ(form->FBig, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(form->FCaption, "abA'");
}

TEST_F(FilerTest, OldValuesAreReadAndDropped) {
  // OldValue is read and counted but never written back.
  auto form = ReadNew<TTestForm>("object F: TTestForm\n  OldValue = 3\nend\n");
  EXPECT_EQ(form->FOldValuesRead, 1);
  EXPECT_EQ(platform::WriteComponentToText(form.get()), "object F: TTestForm\nend\n");
}

TEST_F(FilerTest, ReferencesReachComponentsOfLoadedModules) {
  auto module = ReadNew<TTestModule>(Fixture("module.txt"));
  // The module is found by name regardless of case, as "datamodule1" shows.
  EXPECT_EQ(platform::FindGlobalComponent("datamodule1"), module.get());
  auto form = ReadNew<TTestForm>("object F: TTestForm\n"
                                 "  Source = DataModule1.Customers\n"
                                 "end\n");
  TComponent* customers = module->FindComponent("Customers");
  EXPECT_EQ(form->FSource.Get(), customers);
  EXPECT_EQ(platform::WriteComponentToText(form.get()),
            "object F: TTestForm\n  Source = DataModule1.Customers\nend\n");

  // Freeing the module clears the reference and takes it off the list of modules.
  module.reset();
  EXPECT_EQ(form->FSource.Get(), nullptr);
  EXPECT_EQ(platform::FindGlobalComponent("DataModule1"), nullptr);
}

TEST_F(FilerTest, ReferencesIntoModulesOfTheApplicationAreWrittenWithTheModuleName) {
  // Modules made as forms are: owned by the unnamed application object.
  TComponentPtr<TTestModule> module(TComponent::Create<TTestModule>(platform::Application()));
  module->SetName("Module1");
  auto* source = TComponent::Create<TTestSource>(module.get());
  source->SetName("Source1");
  TComponentPtr<TTestForm> form(TComponent::Create<TTestForm>(platform::Application()));
  form->SetName("F");
  form->FSource = source;
  const QString text = platform::WriteComponentToText(form.get());
  EXPECT_EQ(text, "object F: TTestForm\n  Source = Module1.Source1\nend\n");

  // Registering the module lets the reader resolve Module1.Source1. It is unregistered at the end
  // so later tests do not find it.
  platform::RegisterModule(module.get());
  auto copy = ReadNew<TTestForm>(text);
  EXPECT_EQ(copy->FSource.Get(), source);

  // A reference that no path can name is refused, not dropped.
  source->SetName("");
  try {
    platform::WriteComponentToText(form.get());
    ADD_FAILURE() << "an unnamed reference was written";
  } catch (const platform::EWriteError& e) {
    EXPECT_EQ(e.Message(), "Property Source refers to a component without a name path");
  }
  platform::UnregisterModule(module.get());
}

TEST_F(FilerTest, ReferenceToAModuleLoadedLaterIsFixedUpThen) {
  auto form = ReadNew<TTestForm>("object F: TTestForm\n"
                                 "  Source = DataModule1.Customers\n"
                                 "end\n");
  // An unresolved reference to another module is not an error; it stays null until that module is
  // read.
  EXPECT_EQ(form->FSource.Get(), nullptr);
  auto module = ReadNew<TTestModule>(Fixture("module.txt"));
  EXPECT_EQ(form->FSource.Get(), module->FindComponent("Customers"));

  // A waiting reference of a form freed meanwhile is dropped.
  auto gone = ReadNew<TTestForm>("object G: TTestForm\n"
                                 "  Source = DataModule2.Customers\n"
                                 "end\n");
  // G is freed while its reference still waits. Registering DataModule2 afterwards must not touch
  // it.
  gone.reset();
  TComponentPtr<TTestModule> module2(TComponent::Create<TTestModule>(nullptr));
  module2->SetName("DataModule2");
  platform::RegisterModule(module2.get());
}

TEST_F(FilerTest, InheritedFormFindsTheAncestorsComponentsAndWritesOnlyDifferences) {
  auto module = ReadNew<TTestModule>(Fixture("module.txt"));
  const QString base = Fixture("base.txt");
  const QString derived = Fixture("derived.txt");
  auto ancestor = ReadNew<TTestForm>(base);

  TComponentPtr<TTestForm2> form(TComponent::Create<TTestForm2>(nullptr));
  // The base is read into the instance first, so the derived text's inherited entries find
  // existing components.
  platform::ReadComponentFromText(base, form.get());
  auto* panel = form->FindComponent("Panel1");
  platform::ReadComponentFromText(derived, form.get());
  EXPECT_EQ(form->Name(), "DerivedForm");
  // Components met again are marked csAncestor, while Button2, new in the derived text, is not.
  EXPECT_EQ(form->FindComponent("Panel1"), panel); // found, not created again
  EXPECT_EQ(platform::As<TTestControl>(panel)->FLeft, 20);
  EXPECT_EQ(platform::As<TTestControl>(panel)->FCaption, "Base panel");
  EXPECT_TRUE(panel->ComponentState().Contains(platform::csAncestor));
  EXPECT_TRUE(form->FindComponent("Button1")->ComponentState().Contains(platform::csAncestor));
  EXPECT_FALSE(form->FindComponent("Button2")->ComponentState().Contains(platform::csAncestor));
  EXPECT_EQ(form->ComponentCount(), 3);

  // Given the ancestor, the writer writes only the differences, which must equal the derived
  // fixture.
  EXPECT_EQ(platform::WriteComponentToText(form.get(), ancestor.get()), derived);
  // Without the ancestor the whole form is written.
  const QString whole = platform::WriteComponentToText(form.get());
  EXPECT_TRUE(whole.startsWith("object DerivedForm: TTestForm2\n"));
  EXPECT_TRUE(whole.contains("    Caption = 'Base panel'\n"));
}

TEST_F(FilerTest, ReadingIntoAnExistingRootKeepsItsComponents) {
  TComponentPtr<TTestForm> form(TComponent::Create<TTestForm>(nullptr));
  auto* keep = TComponent::Create<TTestSource>(form.get());
  keep->SetName("Keep");
  // Reading into an existing root keeps Keep, renames the root and resolves Source to Keep.
  platform::ReadComponentFromText("object Renamed: TTestForm\n"
                                  "  Source = Keep\n"
                                  "  object Added: TTestSource\n"
                                  "    Value = 1\n"
                                  "  end\n"
                                  "end\n",
                                  form.get());
  EXPECT_EQ(form->Name(), "Renamed");
  EXPECT_EQ(form->FSource.Get(), keep);
  EXPECT_EQ(form->ComponentCount(), 2);
  // Loaded runs for the root and for Added, which was read, but not for Keep.
  EXPECT_EQ(LoadedLog(), (QStringList{"Renamed", "Added"}));
}

TEST_F(FilerTest, NextValueTellsTheKindAndSkipValueSkipsItWhole) {
  struct TCase {
    const char* Text;
    platform::TValueType Kind;
  };
  // The integer kind follows the value's size: 1 is Int8, -300 Int16, 70000 Int32 and 5000000000
  // Int64. Quoted pieces joined by '+' are vaString, and #8364 is vaWString. Lists may nest lists,
  // sets and binary, which SkipValue must consume whole.
  const TCase cases[] = {
      {"1", platform::vaInt8},
      {"-300", platform::vaInt16},
      {"70000", platform::vaInt32},
      {"5000000000", platform::vaInt64},
      {"1.5", platform::vaExtended},
      {"'a' +\n    'b'", platform::vaString},
      {"#8364", platform::vaWString},
      {"Module1.Source", platform::vaIdent},
      {"True", platform::vaTrue},
      {"False", platform::vaFalse},
      {"nil", platform::vaNil},
      {"(\n    1\n    ('x' [a, b])\n    {0A})", platform::vaList},
      {"[a, b]", platform::vaSet},
      {"<\n    item\n      Width = (1 2)\n    end\n    item\n    end>", platform::vaCollection},
      {"{\n    0A1B}", platform::vaBinary},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TComponentPtr<TAnyValueForm> form(TComponent::Create<TAnyValueForm>(nullptr));
    platform::ReadComponentFromText(
        QStringLiteral("object F: TAnyValueForm\n  Any = %1\n  Left = 5\nend\n").arg(c.Text),
        form.get());
    EXPECT_EQ(form->Kinds, (std::vector<platform::TValueType>{c.Kind}));
    // Left must still be 5, which shows that each value was skipped up to its last token.
    EXPECT_EQ(form->FLeft, 5);
  }
}

} // namespace
