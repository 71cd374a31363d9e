// Registration: property editor matching (type, class, name, ties), component editor lookup by
// the most derived class, palette pages and pictures, packages.
#include "platform/designer/DesignRegistry.h"

#include "DesignerTestClasses.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace designertest;

namespace {

// Test classes are registered before the global registry is cleared. Clearing again in TearDown
// keeps one test's registrations out of the next.
struct DesignRegistryTest : ::testing::Test {
  void SetUp() override {
    RegisterTestClasses();
    DesignRegistry().Clear();
    TUserEditor::Log.clear();
  }
  void TearDown() override { DesignRegistry().Clear(); }
};

// A registration row. A null ComponentClass applies to any component class, and an empty Name
// applies to any property. Type is given either as a class or as a type name such as "TColor" or
// "Integer".
struct TReg {
  TPropertyType Type;
  TClass ComponentClass;
  const char* Name;
  TClass Editor;
};

// The cases rank the rules: a property name beats a component class, which beats a type. An exact
// type beats an ancestor type. Between equals, the later registration wins.
TEST_F(DesignRegistryTest, MostSpecificPropertyEditorWinsAndLaterWinsTies) {
  const TClass A = TEditorA::StaticClass(), B = TEditorB::StaticClass(),
               C = TEditorC::StaticClass(), D = TEditorD::StaticClass(),
               E = TEditorE::StaticClass();
  const TClass DS = TDataSource::StaticClass(), COMP = TComponent::StaticClass();
  const TClass USER = TDataUser::StaticClass(), PLUS = TDataUserPlus::StaticClass(),
               MOST = TDataUserMost::StaticClass();
  struct TCase {
    const char* Title;
    std::vector<TReg> Regs;
    TClass Component;
    const char* Property;
    TClass Expected; // null: no registration applies
  };
  // "name beats class" uses "source" for the property Source, so names match without regard to
  // case. In "kind name" Count takes B because the TColor row only fits Color.
  const TCase cases[] = {
      {"ancestor type applies", {{COMP, nullptr, "", A}}, USER, "Source", A},
      {"exact type beats ancestor type",
       {{DS, nullptr, "", B}, {COMP, nullptr, "", A}},
       USER,
       "Source",
       B},
      {"class beats all classes", {{DS, nullptr, "", B}, {COMP, USER, "", C}}, USER, "Source", C},
      {"more derived class wins", {{COMP, PLUS, "", D}, {COMP, USER, "", C}}, MOST, "Source", D},
      {"class for another branch does not apply",
       {{COMP, PLUS, "", D}, {COMP, nullptr, "", A}},
       USER,
       "Source",
       A},
      {"name beats class", {{COMP, MOST, "", D}, {DS, nullptr, "source", E}}, MOST, "Source", E},
      {"name of another property does not apply",
       {{DS, nullptr, "Other", E}},
       USER,
       "Source",
       nullptr},
      {"later registration wins a tie",
       {{DS, nullptr, "", B}, {DS, nullptr, "", C}},
       USER,
       "Source",
       C},
      {"earlier stays when the later is less specific",
       {{DS, USER, "", C}, {DS, nullptr, "", B}},
       USER,
       "Source",
       C},
      {"class type does not match another class", {{DS, nullptr, "", B}}, USER, "Other", nullptr},
      {"named integer type", {{"TColor", nullptr, "", A}}, USER, "Color", A},
      {"kind name", {{"Integer", nullptr, "", B}, {"TColor", nullptr, "", A}}, USER, "Count", B},
      {"event type", {{"Integer", nullptr, "", B}}, USER, "OnChange", nullptr},
  };
  for (const TCase& c : cases) {
    // Each case builds its own local registry, so no case sees another's registrations.
    TDesignRegistry reg;
    for (const TReg& r : c.Regs)
      reg.RegisterPropertyEditor(r.Type, r.ComponentClass, QString::fromLatin1(r.Name), r.Editor);
    const TPropInfo* prop = GetPropInfo(c.Component, QString::fromLatin1(c.Property));
    ASSERT_NE(prop, nullptr) << c.Title;
    // GetEditorClass gives null when no row applies, which is what the cases marked nullptr
    // expect.
    EXPECT_EQ(reg.GetEditorClass(prop, c.Component), c.Expected) << c.Title;
  }
}

TEST_F(DesignRegistryTest, PropertyEditorsAreMadeFromTheRegistrationOrTheKindsDefault) {
  TComponentPtr<TDataUser> user(TComponent::Create<TDataUser>(nullptr));
  std::vector<TPersistent*> sel{user.get()};
  auto editorOf = [&](const char* name) {
    // No designer is passed, so only the editor's class is examined here.
    return MakePropertyEditor(nullptr, sel, GetPropInfo(user.get(), QString::fromLatin1(name)))
        ->ClassType();
  };
  // Without registrations each property gets its kind's default editor. Name gets the
  // component-name editor, not a plain string one.
  EXPECT_EQ(editorOf("Source"), TComponentProperty::StaticClass());
  EXPECT_EQ(editorOf("Color"), TColorProperty::StaticClass());
  EXPECT_EQ(editorOf("Count"), TIntegerProperty::StaticClass());
  EXPECT_EQ(editorOf("OnChange"), TMethodProperty::StaticClass());
  EXPECT_EQ(editorOf("Name"), TComponentNameProperty::StaticClass());
  // The global registration names TDataSource as the type. It changes Source only, because Other's
  // type is not TDataSource.
  RegisterPropertyEditor(TDataSource::StaticClass(), TDataUser::StaticClass(), "",
                         TEditorA::StaticClass());
  EXPECT_EQ(editorOf("Source"), TEditorA::StaticClass());
  EXPECT_EQ(editorOf("Other"), TComponentProperty::StaticClass());
}

TEST_F(DesignRegistryTest, ComponentEditorOfTheMostDerivedRegisteredClass) {
  RegisterComponentEditor(TDataUser::StaticClass(), TUserEditor::StaticClass());
  RegisterComponentEditor(TDataUserPlus::StaticClass(), TPlusEditor::StaticClass());
  const TDesignRegistry& reg = DesignRegistry();
  EXPECT_EQ(reg.GetComponentEditorClass(TDataUser::StaticClass()), TUserEditor::StaticClass());
  EXPECT_EQ(reg.GetComponentEditorClass(TDataUserPlus::StaticClass()), TPlusEditor::StaticClass());
  // TDataUserMost has no registration of its own, so it takes the editor of its nearest registered
  // ancestor, TDataUserPlus.
  EXPECT_EQ(reg.GetComponentEditorClass(TDataUserMost::StaticClass()), TPlusEditor::StaticClass());
  // A class with no registered ancestor gets TDefaultEditor.
  EXPECT_EQ(reg.GetComponentEditorClass(TStubborn::StaticClass()), TDefaultEditor::StaticClass());
  // A later registration for the same class replaces the earlier one.
  RegisterComponentEditor(TDataUser::StaticClass(), TDefaultEditor::StaticClass());
  EXPECT_EQ(reg.GetComponentEditorClass(TDataUser::StaticClass()), TDefaultEditor::StaticClass());
  EXPECT_EQ(reg.GetComponentEditorClass(TDataUserMost::StaticClass()), TPlusEditor::StaticClass());

  TComponentPtr<TDataUserMost> most(TComponent::Create<TDataUserMost>(nullptr));
  most->SetName("Most1");
  auto editor = GetComponentEditor(most.get(), nullptr);
  EXPECT_EQ(editor->Component(), most.get());
  ASSERT_EQ(editor->GetVerbCount(), 2);
  EXPECT_EQ(editor->GetVerb(1), "Second");
  editor->Edit();
  editor->ExecuteVerb(1);
  // The log shows the editor being created, Edit running, and the verb index passed to
  // ExecuteVerb.
  EXPECT_EQ(TUserEditor::Log, (QStringList{"Create Most1", "Edit Most1", "Verb 1"}));
}

TEST_F(DesignRegistryTest, PalettePagesKeepCallOrderAndPicturesComeByClassNameInCapitals) {
  RegisterComponents("Second", {TDataUser::StaticClass()});
  RegisterComponents("First", {TStubborn::StaticClass(), TDataUserPlus::StaticClass()});
  // Pages keep the order they were first named in. The repeated TDataUser is not added to "Second"
  // a second time, so it lists two classes.
  RegisterComponents("Second", {TDataUserMost::StaticClass(), TDataUser::StaticClass()});
  RegisterNoIcon({TDataSource::StaticClass()});
  const auto& pages = DesignRegistry().PalettePages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].Name, "Second");
  EXPECT_EQ(pages[0].Classes,
            (std::vector<TClass>{TDataUser::StaticClass(), TDataUserMost::StaticClass()}));
  EXPECT_EQ(pages[1].Name, "First");
  EXPECT_EQ(pages[1].Classes.size(), 2u);
  EXPECT_TRUE(DesignRegistry().IsNoIcon(TDataSource::StaticClass()));
  EXPECT_FALSE(DesignRegistry().IsNoIcon(TDataUser::StaticClass()));
  EXPECT_EQ(GetClass("TDataUserMost"), TDataUserMost::StaticClass());

  QImage red(24, 24, QImage::Format_ARGB32);
  red.fill(Qt::red);
  // The picture is registered under the class name in capitals, and TDataUser's palette picture
  // finds it.
  DesignRegistry().RegisterBitmap("TDATAUSER", red);
  EXPECT_EQ(DesignRegistry().PalettePicture(TDataUser::StaticClass()), red);
  // A class without a registered picture still gets a 24×24 image, different from the red one.
  const QImage plain = DesignRegistry().PalettePicture(TStubborn::StaticClass());
  EXPECT_EQ(plain.size(), QSize(24, 24));
  EXPECT_NE(plain, red);
  // An unknown bitmap name gives a null image.
  EXPECT_TRUE(DesignRegistry().FindBitmap("nothing").isNull());
}

TEST_F(DesignRegistryTest, APackagesRegisterRunsOnceWhenLoaded) {
  int calls = 0, extra = 0;
  // Registering only stores the callback; calls stays 0 until a load.
  DesignRegistry().RegisterPackage("demo", [&] {
    ++calls;
    RegisterComponents("Demo", {TDataUser::StaticClass()});
    // A package may install further packages; they load in the same pass.
    for (int i = 0; i < 20; ++i)
      DesignRegistry().RegisterPackage(QStringLiteral("extra%1").arg(i), [&] { ++extra; });
  });
  EXPECT_EQ(calls, 0);
  // LoadPackages runs demo and the 20 packages it registers in the same pass.
  DesignRegistry().LoadPackages();
  // "DEMO" names the already loaded demo package without regard to case, and its callback does not
  // run again.
  DesignRegistry().LoadPackage("DEMO");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(extra, 20);
  EXPECT_EQ(DesignRegistry().PalettePages().front().Name, "Demo");
  try {
    // An unknown package name throws. FAIL() fires only if no exception came.
    DesignRegistry().LoadPackage("missing");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Package missing is not installed");
  }
}

} // namespace
