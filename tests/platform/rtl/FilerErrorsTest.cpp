// Bad form files: each raises EReadError naming the line and what was wrong, and a failed read
// leaves nothing behind.
#include "platform/rtl/Filer.h"
#include "platform/rtl/Parser.h"

#include "tests/platform/rtl/FilerTestClasses.h"

#include <gtest/gtest.h>

namespace {

using namespace filertest;
using platform::TComponent;
using platform::TComponentPtr;

class FilerErrorsTest : public testing::Test {
protected:
  // Registers the test classes before each test, so the reader can find them by name from the
  // text.
  void SetUp() override { RegisterTestClasses(); }
};

// The message of the EReadError that reading text raises ("" when it reads).
QString ReadError(const QString& text, TComponent* root = nullptr) {
  try {
    // With no root the reader creates the component, and made frees it. A root passed in stays
    // with the caller, so release keeps made from freeing it.
    TComponentPtr<TComponent> made(platform::ReadComponentFromText(text, root));
    if (root) made.release();
  } catch (const platform::EReadError& e) {
    return e.Message();
  }
  // An empty message means the text was read without error.
  return {};
}

struct TBadForm {
  const char* Name;
  const char* Text;
  const char* Message;
};

// Line numbers are where the reader notices the fault. A missing end points one line past the last
// newline, and an open set points at the 'end' it runs into. Left rejects 3000000000, and Big
// rejects a 20-digit value. Huge rejects -1 and 2^64. Floats above the double range fail.
// TTestFont is not a component class, so it is reported as not found. Properties may not follow a
// child object.
constexpr TBadForm BadForms[] = {
    {"no header", "Left = 1\n", "Line 1: 'object' expected but 'Left' found"},
    {"property without name", "object F: TTestForm\n  Left = 1\n  = 5\nend\n",
     "Line 3: identifier expected but '=' found"},
    {"missing equals", "object F: TTestForm\n  Left 5\nend\n",
     "Line 2: '=' expected but '5' found"},
    {"unknown property", "object F: TTestForm\n  Left = 1\n  Foo = 2\nend\n",
     "Line 3: Property Foo does not exist"},
    {"unknown sub-property", "object F: TTestForm\n  Font.Bogus = 1\nend\n",
     "Line 2: Property Font.Bogus does not exist"},
    {"dotted non-object", "object F: TTestForm\n  Left.X = 1\nend\n",
     "Line 2: Property Left.X does not exist"},
    {"unknown class", "object F: TTestForm\n  object X: TBogus\n  end\nend\n",
     "Line 2: Class TBogus not found"},
    {"not a component class", "object F: TTestForm\n  object X: TTestFont\n  end\nend\n",
     "Line 2: Class TTestFont not found"},
    {"string for integer", "object F: TTestForm\n  Left = 'abc'\nend\n",
     "Line 2: Invalid property value"},
    {"integer out of range", "object F: TTestForm\n\n  Left = 3000000000\nend\n",
     "Line 3: Invalid property value"},
    {"integer beyond 64 bits", "object F: TTestForm\n  Big = 99999999999999999999\nend\n",
     "Line 2: Invalid property value"},
    {"float beyond a double", "object F: TTestForm\n  Ratio = 1e400\nend\n",
     "Line 2: Invalid property value"},
    {"negative float beyond a double", "object F: TTestForm\n\n  Ratio = -1.5E+400\nend\n",
     "Line 3: Invalid property value"},
    {"float with a huge exponent", "object F: TTestForm\n  Ratio = 0.1e99999999999999999999\nend\n",
     "Line 2: Invalid property value"},
    {"float with the largest exponent",
     "object F: TTestForm\n  Ratio = 1e9223372036854775807\nend\n",
     "Line 2: Invalid property value"},
    {"negative float with the largest exponent",
     "object F: TTestForm\n  Ratio = -1e9223372036854775807\nend\n",
     "Line 2: Invalid property value"},
    {"negative unsigned", "object F: TTestForm\n  Huge = -1\nend\n",
     "Line 2: Invalid property value"},
    {"unsigned beyond 64 bits", "object F: TTestForm\n  Huge = 18446744073709551616\nend\n",
     "Line 2: Invalid property value"},
    {"unknown enumerator", "object F: TTestForm\n  Align = taSideways\nend\n",
     "Line 2: Invalid property value"},
    {"unknown set element", "object F: TTestForm\n  Font.Style = [tfsBold, tfsWide]\nend\n",
     "Line 2: Invalid property value"},
    {"set without closing bracket", "object F: TTestForm\n  Font.Style = [tfsBold\nend\n",
     "Line 3: ']' expected but 'end' found"},
    {"boolean from number", "object F: TTestForm\n  Visible = 1\nend\n",
     "Line 2: Invalid property value"},
    {"unterminated string", "object F: TTestForm\n  Caption = 'abc\nend\n",
     "Line 2: Invalid string constant"},
    {"character code too big", "object F: TTestForm\n  Caption = #70000\nend\n",
     "Line 2: Invalid string constant"},
    {"string after plus missing", "object F: TTestForm\n  Caption = 'a' +\n  Left = 1\nend\n",
     "Line 3: string expected but 'Left' found"},
    {"odd binary digits", "object F: TTestForm\n  Blob = {\n    0A1}\nend\n",
     "Line 3: Invalid binary value"},
    {"binary not hex", "object F: TTestForm\n  Blob = {0G}\nend\n", "Line 2: Invalid binary value"},
    {"unterminated binary", "object F: TTestForm\n  Blob = {0A", "Line 2: Invalid binary value"},
    {"missing end", "object F: TTestForm\n  Left = 1\n",
     "Line 3: 'end' expected but end of file found"},
    {"text after the form", "object F: TTestForm\nend\nobject",
     "Line 3: end of file expected but 'object' found"},
    {"property after a child",
     "object F: TTestForm\n  object S: TTestSource\n  end\n  Left = 1\nend\n",
     "Line 4: 'end' expected but 'Left' found"},
    {"unresolved reference", "object F: TTestForm\n  Source = Nowhere\nend\n",
     "Line 2: Component Nowhere not found (the Source of F)"},
    {"reference of the wrong class",
     "object F: TTestForm\n  Source = P\n  object P: TTestControl\n  end\nend\n",
     "Line 2: Invalid property value"},
    {"missing component of a loaded module", "object F: TTestForm\n  Source = F.Nothing\nend\n",
     "Line 2: Component F.Nothing not found (the Source of F)"},
    {"inherited without ancestor",
     "object F: TTestForm\n  inherited Ghost: TTestControl\n  end\nend\n",
     "Line 2: Ancestor for 'Ghost' not found"},
    {"duplicate name",
     "object F: TTestForm\n  object P: TTestSource\n    Value = 1\n  end\n  object P: "
     "TTestSource\n  "
     "  Value = 2\n  end\nend\n",
     "Line 5: A component named P already exists"},
    {"unknown handler", "object F: TTestForm\n  OnClick = Nope\nend\n",
     "Line 2: Method Nope not found"},
    {"handler of another signature", "object F: TTestForm\n  OnClick = Resized\nend\n",
     "Line 2: Method Resized is incompatible with event OnClick"},
    {"collection item keyword", "object F: TTestForm\n  Columns = <\n    thing\n  >\nend\n",
     "Line 3: 'item' expected but 'thing' found"},
    {"collection item without end", "object F: TTestForm\n  Columns = <\n    item\n  >\nend\n",
     "Line 4: identifier expected but '>' found"},
    {"collection read twice",
     "object F: TTestForm\n  Columns = <\n    item\n    end>\n  Columns = <>\nend\n",
     "Line 5: Invalid property value"},
    {"defined list with a string", "object F: TTestForm\n  Points = (\n    1\n    'x')\nend\n",
     "Line 4: Invalid property value"},
    {"defined list not closed", "object F: TTestForm\n  Points = (\n    1\nend\n",
     "Line 4: Invalid property value"},
    {"string list with a number", "object F: TTestForm\n  Lines.Strings = (\n    1)\nend\n",
     "Line 3: Invalid property value"},
    {"bad character", "object F: TTestForm\n  Left = 1\n  ?\nend\n",
     "Line 3: identifier expected but '?' found"},
    {"child position not a number",
     "object F: TTestForm\n  object S: TTestSource [x]\n  end\nend\n",
     "Line 2: number expected but 'x' found"},
};

TEST_F(FilerErrorsTest, BadFormsNameTheLineAndTheFault) {
  for (const TBadForm& bad : BadForms) {
    SCOPED_TRACE(bad.Name);
    // The live count must be the same afterwards, so a failed read frees everything it created,
    // partly read children included.
    const int live = LiveComponents();
    EXPECT_EQ(ReadError(QString::fromUtf8(bad.Text)), QString::fromUtf8(bad.Message));
    EXPECT_EQ(LiveComponents(), live);
  }
}

TEST_F(FilerErrorsTest, NestingIsLimited) {
  QString text = "object F: TTestForm\n";
  const int depth = platform::TReader::MaxNesting + 1;
  for (int i = 0; i < depth; ++i)
    text += QStringLiteral("object C%1: TTestControl\n").arg(i);
  for (int i = 0; i < depth; ++i)
    text += "end\n";
  text += "end\n";
  const int live = LiveComponents();
  EXPECT_EQ(ReadError(text), QStringLiteral("Line %1: Nesting too deep").arg(depth + 1));
  EXPECT_EQ(LiveComponents(), live);
}

TEST_F(FilerErrorsTest, FailedReadIntoAnExistingRootLeavesItAsItWas) {
  TComponentPtr<TTestForm> form(TComponent::Create<TTestForm>(nullptr));
  form->SetName("Form1");
  auto* keep = TComponent::Create<TTestControl>(form.get());
  keep->SetName("Keep");
  keep->SetParentControl(form.get());
  const int live = LiveComponents();

  EXPECT_EQ(ReadError("object Form1: TTestForm\n"
                      "  inherited Keep: TTestControl\n"
                      "    object Inner: TTestControl\n"
                      "    end\n"
                      "  end\n"
                      "  object Added: TTestSource\n"
                      "    Value = 1\n"
                      "  end\n"
                      "  Caption = 'late'\n"
                      "end\n",
                      form.get()),
            "Line 9: 'end' expected but 'Caption' found");
  EXPECT_EQ(LiveComponents(), live);
  // Only Keep is left. Added and Keep's new child Inner, both made during the read, are freed.
  EXPECT_EQ(form->ComponentCount(), 1);
  EXPECT_EQ(form->Components(0), keep);
  EXPECT_TRUE(keep->Controls().empty());
  // The loading, reading and ancestor flags must all be cleared on the failure path too.
  for (TComponent* c : {static_cast<TComponent*>(form.get()), static_cast<TComponent*>(keep)}) {
    EXPECT_FALSE(c->ComponentState().Contains(platform::csLoading));
    EXPECT_FALSE(c->ComponentState().Contains(platform::csReading));
    EXPECT_FALSE(c->ComponentState().Contains(platform::csAncestor));
  }
}

TEST_F(FilerErrorsTest, TextTooLargeIsRefused) {
  QString huge(platform::TParser::MaxTextLength + 1, QLatin1Char(' '));
  EXPECT_EQ(ReadError(huge), "Line 1: Form text too large");
}

TEST_F(FilerErrorsTest, WriterRefusesADefinedValueThatWritesNothingOrTooMuch) {
  // Defines Odd with no reader and a writer that writes Values integers. The writer requires
  // exactly one value per defined property.
  struct TBadWriter : TTestForm {
    int Values = 0;
    void DefineProperties(platform::TFiler& filer) override {
      filer.DefineProperty(
          "Odd", nullptr,
          [this](platform::TWriter& w) {
            for (int i = 0; i < Values; ++i)
              w.WriteInteger(i);
          },
          true);
    }
  };
  // Both zero values and two values are refused, with the same message.
  for (int values : {0, 2}) {
    TComponentPtr<TBadWriter> form(TComponent::Create<TBadWriter>(nullptr));
    form->Values = values;
    try {
      platform::WriteComponentToText(form.get());
      ADD_FAILURE() << "no error for " << values;
    } catch (const platform::EWriteError& e) {
      EXPECT_EQ(e.Message(), "Property Odd must be written as exactly one value");
    }
  }
}

} // namespace
