// Published properties: kinds, generic access by name, defaults and stored rules, enumeration
// names, event binding through method tables.
#include "platform/rtl/Component.h"

#include <gtest/gtest.h>

namespace sample {

// Declares the enumeration together with its name table; the ordinals run from 0 in declaration
// order (alNone is 0 and alClient is 3), and the names are what the enumeration property functions
// read and write.
RYX_ENUM(TAlign, alNone, alTop, alBottom, alClient)
RYX_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline)
using TFontStyles = platform::TSet<TFontStyle>;

class TFont : public platform::TPersistent {
  RYX_CLASS(TFont, platform::TPersistent)
public:
  QString FName = QStringLiteral("Arial");
  void Assign(platform::TPersistent* source) override {
    if (auto* font = dynamic_cast<TFont*>(source))
      FName = font->FName;
    else
      inherited::Assign(source);
  }

private:
  static void Publish(platform::TPublisher<TFont>& p) { p.Property("Name", &TFont::FName); }
};

class TWidget : public platform::TComponent {
  RYX_CLASS(TWidget, platform::TComponent)
public:
  int Left() const { return FLeft; }
  void SetLeft(int left) { FLeft = left; }
  TFont* Font() const { return FFont.get(); }
  // Copies the font through Assign, so the widget keeps its own TFont; reading the property
  // afterwards returns that object, not the argument passed in.
  void SetFont(TFont* font) { FFont->Assign(font); }
  int Computed() const { return 42; }
  // Caption is stored only when it differs from the component's Name.
  bool IsCaptionStored() const { return FCaption != Name(); }

  TAlign FAlign = alNone;
  TFontStyles FStyle{fsBold};
  QString FCaption;
  QChar FAccel = QLatin1Char('A');
  std::int64_t FBig = 0;
  double FRatio = 1.5;
  bool FVisible = true;
  std::unique_ptr<platform::TStringList> FLines = std::make_unique<platform::TStringList>();
  platform::TComponentRef<TWidget> FBuddy;
  platform::TNotifyEvent FOnClick;
  platform::TEvent<platform::TObject*, int> FOnCount;

private:
  // Publishes one property of each kind. A property with a getter and no setter, such as Computed,
  // is read-only; an owned unique_ptr, such as Lines, cannot be replaced through SetObjectProp; a
  // reference, such as Buddy, takes its class from TComponentRef's argument.
  static void Publish(platform::TPublisher<TWidget>& p) {
    // Default declares the value at which the property counts as unchanged; Stored, on Caption,
    // gives a predicate instead.
    p.Property("Left", &TWidget::Left, &TWidget::SetLeft).Default(0);
    p.Property("Align", &TWidget::FAlign).Default(alNone);
    p.Property("Style", &TWidget::FStyle).Default(TFontStyles{fsBold});
    p.Property("Caption", &TWidget::FCaption).Stored(&TWidget::IsCaptionStored);
    p.Property("Accel", &TWidget::FAccel);
    p.Property("Big", &TWidget::FBig);
    p.Property("Ratio", &TWidget::FRatio).Default(1.5);
    p.Property("Visible", &TWidget::FVisible).Default(true);
    p.Property("Lines", &TWidget::FLines);
    p.Property("Font", &TWidget::Font, &TWidget::SetFont);
    p.Property("Buddy", &TWidget::FBuddy);
    p.Property("Computed", &TWidget::Computed);
    p.Event("OnClick", &TWidget::FOnClick);
    p.Event("OnCount", &TWidget::FOnCount);
  }

  int FLeft = 0;
  std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
};

// Republishes Align with another default and adds a property of its own.
class TPanel : public TWidget {
  RYX_CLASS(TPanel, TWidget)
public:
  int FBevel = 1;

private:
  // Republishing Align replaces its entry in place, at index 3 of the inherited list and with the
  // new default, while Bevel is appended at the end; TWidget's own list is left unchanged.
  static void Publish(platform::TPublisher<TPanel>& p) {
    p.Property("Bevel", &TPanel::FBevel).Default(1);
    p.Property("Align", &TPanel::FAlign).Default(alClient);
  }
};

// A form with handler methods for event binding.
class TForm : public platform::TComponent {
  RYX_CLASS(TForm, platform::TComponent)
public:
  QStringList Calls;

private:
  // Names that events are bound to by SetMethodProp, which looks them up ignoring case;
  // GetMethodProp answers the spelling from this table.
  static void Methods(platform::TMethodTable<TForm>& m) {
    m.Method("ButtonClick", &TForm::ButtonClick);
    m.Method("Counted", &TForm::Counted);
  }
  void ButtonClick(platform::TObject* sender) { Calls << "click " + sender->ClassName(); }
  // Its signature (TObject*, int) fits OnCount but not OnClick, which is how the incompatibility
  // error below is produced.
  void Counted(platform::TObject*, int n) { Calls << QStringLiteral("count %1").arg(n); }
};

} // namespace sample

namespace {

using namespace platform;
using sample::TForm;
using sample::TPanel;
using sample::TWidget;

template <class F> QString ErrorOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

class PropertiesTest : public ::testing::Test {
protected:
  TComponentPtr<TForm> Form{TComponent::Create<TForm>(nullptr)};
  // The widget is owned by Form, so it is freed along with the fixture's form.
  TWidget* Widget = TComponent::Create<TWidget>(Form.get());
};

TEST_F(PropertiesTest, ListIsParentsFirstInDeclarationOrderWithKinds) {
  struct TRow {
    const char* Name;
    TPropKind Kind;
  };
  // TComponent's Name and Tag come first, then TWidget's properties in the order Publish declares
  // them.
  static constexpr TRow expected[] = {
      {"Name", pkString},       {"Tag", pkInteger},      {"Left", pkInteger},
      {"Align", pkEnumeration}, {"Style", pkSet},        {"Caption", pkString},
      {"Accel", pkChar},        {"Big", pkInt64},        {"Ratio", pkFloat},
      {"Visible", pkBoolean},   {"Lines", pkStringList}, {"Font", pkClass},
      {"Buddy", pkComponent},   {"Computed", pkInteger}, {"OnClick", pkEvent},
      {"OnCount", pkEvent},
  };
  const TPropList& list = GetPropList(TWidget::StaticClass());
  ASSERT_EQ(list.size(), std::size(expected));
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]->Name(), QString::fromLatin1(expected[i].Name));
    EXPECT_EQ(list[i]->Kind(), expected[i].Kind) << expected[i].Name;
  }
  // Property lookup ignores case, and an unknown name answers null rather than throwing.
  EXPECT_EQ(GetPropInfo(Widget, "font")->RefClass(), sample::TFont::StaticClass());
  EXPECT_EQ(GetPropInfo(Widget, "Buddy")->RefClass(), TWidget::StaticClass());
  EXPECT_EQ(GetPropInfo(Widget, "Style")->EnumType(), TypeInfo<sample::TFontStyle>());
  EXPECT_EQ(GetPropInfo(Widget, "Missing"), nullptr);
}

TEST_F(PropertiesTest, DerivedClassRepublishesInPlace) {
  const TPropList& list = GetPropList(TPanel::StaticClass());
  ASSERT_EQ(list.size(), GetPropList(TWidget::StaticClass()).size() + 1);
  EXPECT_EQ(list[3]->Name(), QStringLiteral("Align"));
  EXPECT_EQ(list[3]->OwnerClass(), TPanel::StaticClass());
  EXPECT_EQ(list[3]->DefaultOrd(), sample::alClient);
  EXPECT_EQ(list.back()->Name(), QStringLiteral("Bevel"));
  // The parent's list is untouched.
  EXPECT_EQ(GetPropInfo(TWidget::StaticClass(), "Align")->DefaultOrd(), sample::alNone);
}

TEST_F(PropertiesTest, ReadAndWriteEachKindByName) {
  SetOrdProp(Widget, "Left", 12);
  // Enumeration and boolean values are set by name, ignoring case; SetSetProp reads the bracketed
  // list form.
  SetEnumProp(Widget, "align", "ALTOP");
  SetSetProp(Widget, "Style", "[fsItalic, fsUnderline]");
  SetStrProp(Widget, "Caption", "Hello");
  // A char property is written through its ordinal.
  SetOrdProp(Widget, "Accel", 'Z');
  SetOrdProp(Widget, "Big", std::int64_t{1} << 40);
  SetFloatProp(Widget, "Ratio", 0.25);
  SetEnumProp(Widget, "Visible", "False");
  SetStrProp(Widget, "Name", "Widget1");

  EXPECT_EQ(Widget->Left(), 12);
  EXPECT_EQ(Widget->FAlign, sample::alTop);
  EXPECT_EQ(Widget->FStyle, (sample::TFontStyles{sample::fsItalic, sample::fsUnderline}));
  EXPECT_EQ(Widget->FCaption, QStringLiteral("Hello"));
  EXPECT_EQ(Widget->FAccel, QLatin1Char('Z'));
  EXPECT_EQ(Widget->FBig, std::int64_t{1} << 40);
  EXPECT_EQ(Widget->FRatio, 0.25);
  EXPECT_FALSE(Widget->FVisible);
  EXPECT_EQ(Widget->Name(), QStringLiteral("Widget1"));

  EXPECT_EQ(GetOrdProp(Widget, "Left"), 12);
  EXPECT_EQ(GetEnumProp(Widget, "Align"), QStringLiteral("alTop"));
  EXPECT_EQ(GetSetProp(Widget, "Style"), QStringLiteral("[fsItalic,fsUnderline]"));
  // Passing false drops the brackets. As an ordinal, the set is its bitmask, so italic (bit 1)
  // plus underline (bit 2) gives 0b110.
  EXPECT_EQ(GetSetProp(Widget, "Style", false), QStringLiteral("fsItalic,fsUnderline"));
  EXPECT_EQ(GetOrdProp(Widget, "Style"), 0b110);
  EXPECT_EQ(GetStrProp(Widget, "Caption"), QStringLiteral("Hello"));
  EXPECT_EQ(GetFloatProp(Widget, "Ratio"), 0.25);
  EXPECT_EQ(GetEnumProp(Widget, "Visible"), QStringLiteral("False"));
  EXPECT_EQ(GetOrdProp(Widget, "Computed"), 42);
}

TEST_F(PropertiesTest, SubObjectsAndReferences) {
  auto* lines = static_cast<TStrings*>(GetObjectProp(Widget, "Lines"));
  ASSERT_EQ(lines, Widget->FLines.get());
  lines->Add("one");

  sample::TFont other;
  other.FName = "Courier New";
  SetObjectProp(Widget, "Font", &other); // the setter assigns
  EXPECT_EQ(Widget->Font()->FName, QStringLiteral("Courier New"));
  EXPECT_EQ(GetObjectProp(Widget, "Font"), Widget->Font());
  EXPECT_EQ(GetStrProp(GetObjectProp(Widget, "Font"), "Name"), QStringLiteral("Courier New"));

  auto* buddy = TComponent::Create<TWidget>(Form.get());
  SetObjectProp(Widget, "Buddy", buddy);
  EXPECT_EQ(Widget->FBuddy.Get(), buddy);
  // Buddy accepts only a TWidget, and Form is a TForm.
  EXPECT_EQ(ErrorOf([&] { SetObjectProp(Widget, "Buddy", Form.get()); }),
            QStringLiteral("Invalid property value"));
  // Freeing the referenced component clears the reference, so reading Buddy afterwards gives null.
  buddy->Free();
  EXPECT_EQ(GetObjectProp(Widget, "Buddy"), nullptr);
}

TEST_F(PropertiesTest, ErrorsNameTheProblem) {
  struct TRow {
    const char* What;
    std::function<void(TWidget*)> Do;
    const char* Message;
  };
  // A kind error names the property's actual kind. The range checks follow each type: Align has
  // four values (0 to 3), a boolean accepts only 0 or 1, 2^31 does not fit an int, and bit 3 is
  // past the three set elements.
  const TRow rows[] = {
      {"unknown", [](TWidget* w) { GetOrdProp(w, "Width"); }, "Property Width does not exist"},
      {"kind", [](TWidget* w) { GetStrProp(w, "Left"); }, "Invalid property type: Integer"},
      {"enum kind", [](TWidget* w) { SetEnumProp(w, "Caption", "x"); },
       "Invalid property type: String"},
      {"read-only", [](TWidget* w) { SetOrdProp(w, "Computed", 1); },
       "Property Computed is read-only"},
      {"owned sub-object", [](TWidget* w) { SetObjectProp(w, "Lines", nullptr); },
       "Property Lines is read-only"},
      {"enum range", [](TWidget* w) { SetOrdProp(w, "Align", 4); }, "Invalid property value"},
      {"bool range", [](TWidget* w) { SetOrdProp(w, "Visible", 2); }, "Invalid property value"},
      {"int range", [](TWidget* w) { SetOrdProp(w, "Left", std::int64_t{1} << 31); },
       "Invalid property value"},
      {"set range", [](TWidget* w) { SetOrdProp(w, "Style", 0b1000); }, "Invalid property value"},
      {"enum ident", [](TWidget* w) { SetEnumProp(w, "Align", "alLeft"); },
       "Invalid property element: alLeft"},
      {"set element", [](TWidget* w) { SetSetProp(w, "Style", "[fsBold,fsStrike]"); },
       "Invalid property element: fsStrike"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    EXPECT_EQ(ErrorOf([&] { row.Do(Widget); }), QString::fromLatin1(row.Message));
  }
  // A write that failed leaves the field unchanged.
  EXPECT_EQ(Widget->FAlign, sample::alNone);
  EXPECT_EQ(Widget->FStyle, sample::TFontStyles{sample::fsBold});
}

TEST_F(PropertiesTest, APropertyUsedOnAnObjectOfAnotherClassRaises) {
  const TPropInfo* left = GetPropInfo(Widget, "Left");
  ASSERT_NE(left, nullptr);
  TComponentPtr<TComponent> plain(TComponent::Create<TComponent>(nullptr));
  // A property checks the object's class against the class that owns the property: a plain
  // TComponent has no Left, and a null object is named "nil".
  EXPECT_EQ(ErrorOf([&] { left->GetOrd(plain.get()); }),
            QStringLiteral("Property Left is not a property of TComponent"));
  EXPECT_EQ(ErrorOf([&] { left->SetOrd(nullptr, 1); }),
            QStringLiteral("Property Left is not a property of nil"));
}

TEST_F(PropertiesTest, DefaultsAndStoredRules) {
  struct TRow {
    const char* Name;
    bool IsDefault; // on a fresh widget
  };
  // Properties without a declared default are expected to count as default when zero or empty
  // (Tag, Caption, Big, Lines, Buddy, OnClick); Accel holds 'A', so it does not.
  static constexpr TRow fresh[] = {
      {"Tag", true},     {"Left", true},   {"Align", true}, {"Style", true},
      {"Caption", true}, {"Accel", false}, {"Big", true},   {"Ratio", true},
      {"Visible", true}, {"Lines", true},  {"Buddy", true}, {"OnClick", true},
  };
  for (const TRow& row : fresh)
    EXPECT_EQ(IsDefaultPropValue(Widget, GetPropInfo(Widget, row.Name)), row.IsDefault) << row.Name;

  Widget->SetLeft(3);
  // An empty set differs from the declared default {fsBold}.
  Widget->FStyle = {};
  Widget->FRatio = 0;
  Widget->FLines->Add("x");
  for (const char* name : {"Left", "Style", "Ratio", "Lines"})
    EXPECT_FALSE(IsDefaultPropValue(Widget, GetPropInfo(Widget, name))) << name;

  // On a fresh widget, Name is expected not to be stored; Caption is stored only once it differs
  // from Name.
  EXPECT_FALSE(IsStoredProp(Widget, GetPropInfo(Widget, "Name")));
  Widget->SetName("Same");
  Widget->FCaption = "Same";
  EXPECT_FALSE(IsStoredProp(Widget, GetPropInfo(Widget, "Caption")));
  Widget->FCaption = "Other";
  EXPECT_TRUE(IsStoredProp(Widget, GetPropInfo(Widget, "Caption")));
}

TEST_F(PropertiesTest, EventsBindToTheRootsMethods) {
  Widget->SetName("Button1");
  // The lowercase "buttonclick" resolves to ButtonClick; once bound, the event no longer counts as
  // default.
  SetMethodProp(Widget, GetPropInfo(Widget, "OnClick"), Form.get(), "buttonclick");
  SetMethodProp(Widget, GetPropInfo(Widget, "OnCount"), Form.get(), "Counted");
  EXPECT_EQ(GetMethodProp(Widget, "OnClick"), QStringLiteral("ButtonClick"));
  Widget->FOnClick(Widget);
  Widget->FOnCount(Widget, 7);
  EXPECT_EQ(Form->Calls, (QStringList{"click TWidget", "count 7"}));
  EXPECT_FALSE(IsDefaultPropValue(Widget, GetPropInfo(Widget, "OnClick")));

  const TPropInfo* onClick = GetPropInfo(Widget, "OnClick");
  EXPECT_EQ(ErrorOf([&] { SetMethodProp(Widget, onClick, Form.get(), "Nope"); }),
            QStringLiteral("Method Nope not found"));
  EXPECT_EQ(ErrorOf([&] { SetMethodProp(Widget, onClick, Form.get(), "Counted"); }),
            QStringLiteral("Method Counted is incompatible with event OnClick"));

  // Copying an event generically keeps name and code; an empty name clears it.
  TWidget* other = TComponent::Create<TWidget>(Form.get());
  // GetMethod and SetMethod carry both the bound handler and its name, so the copied OnClick calls
  // Form's ButtonClick with other as the sender. That is the third entry in Calls; the empty name
  // then unbinds the event.
  onClick->SetMethod(other, onClick->GetMethod(Widget));
  other->FOnClick(other);
  EXPECT_EQ(other->FOnClick.HandlerName(), QStringLiteral("ButtonClick"));
  SetMethodProp(other, onClick, Form.get(), QString());
  EXPECT_FALSE(other->FOnClick);
  EXPECT_EQ(Form->Calls.size(), 3);
}

TEST_F(PropertiesTest, EventsSetInCodeHaveNoHandlerName) {
  int calls = 0;
  // A lambda assigned in code has no handler name, so GetMethodProp answers an empty string.
  Widget->FOnClick = [&](TObject*) { ++calls; };
  Widget->FOnClick(Widget);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(GetMethodProp(Widget, "OnClick"), QString());
  TNotifyEvent empty;
  empty(Widget); // calling an unassigned event does nothing
}

TEST(EnumInfoTest, NamesBothWays) {
  const TEnumInfo* info = TypeInfo<sample::TAlign>();
  EXPECT_EQ(info->Name(), QStringLiteral("TAlign"));
  EXPECT_EQ(info->Count(), 4);
  struct TRow {
    const char* Name;
    int Value;
  };
  // Names match ignoring case; an unknown name, or an empty one, gives -1.
  static constexpr TRow rows[] = {
      {"alNone", 0}, {"alClient", 3}, {"ALBOTTOM", 2}, {"alLeft", -1}, {"", -1}};
  for (const TRow& row : rows)
    EXPECT_EQ(GetEnumValue(info, row.Name), row.Value) << row.Name;
  EXPECT_EQ(GetEnumName(info, 1), QStringLiteral("alTop"));
  // An ordinal outside 0..Count-1 gives an empty name.
  EXPECT_EQ(GetEnumName(info, 4), QString());
  EXPECT_EQ(GetEnumName(info, -1), QString());
  // Type info also covers bool, named True and False, and the library's own enumerations.
  EXPECT_EQ(GetEnumName(TypeInfo<bool>(), 1), QStringLiteral("True"));
  EXPECT_EQ(TypeInfo<TComponentStateFlag>()->NameOf(csDesignInstance),
            QStringLiteral("csDesignInstance"));
}

TEST(EnumInfoTest, SetsAsText) {
  const TEnumInfo* info = TypeInfo<sample::TFontStyle>();
  EXPECT_EQ(SetToString(info, 0), QStringLiteral("[]"));
  EXPECT_EQ(SetToString(info, 0b101), QStringLiteral("[fsBold,fsUnderline]"));
  // Parsing ignores spaces, case and order, and the brackets are optional; bold plus underline
  // gives 0b101.
  EXPECT_EQ(StringToSet(info, " [ fsunderline ,fsBold ] "), 0b101u);
  EXPECT_EQ(StringToSet(info, "fsItalic"), 0b010u);
  EXPECT_EQ(StringToSet(info, "[]"), 0u);
  // An unclosed bracket reports the whole token as the element, and a trailing comma reports an
  // empty element.
  EXPECT_EQ(ErrorOf([&] { StringToSet(info, "[fsBold"); }),
            QStringLiteral("Invalid property element: [fsBold"));
  EXPECT_EQ(ErrorOf([&] { StringToSet(info, "[fsBold,]"); }),
            QStringLiteral("Invalid property element: "));

  sample::TFontStyles s{sample::fsBold};
  // << adds an element to the set in place.
  s << sample::fsItalic;
  EXPECT_TRUE(s.Contains(sample::fsItalic));
  EXPECT_EQ(s - sample::TFontStyles{sample::fsBold}, sample::TFontStyles{sample::fsItalic});
  EXPECT_TRUE(sample::TFontStyles{sample::fsBold}.SubsetOf(s));
}

} // namespace
