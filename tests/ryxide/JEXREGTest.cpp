// The package's registrations and editors on a form being designed: the palette and the classes
// without buttons, the editor each reference property reaches, the values the variable, total,
// level and reserve-band editors offer and refuse, and the group page's component editor with
// its Band Manager.
#include "ryxide/JEXREG.h"

#include "RyxideFixture.h"
#include "platform/data/DataSet.h"
#include "platform/data/MemDataSet.h"
#include "platform/rtl/Persistent.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexVar.h"
#include "ryxide/PAGEMAN.h"

namespace {

using namespace ryx;
using platform::TComponent;
using platform::TPersistent;
using platform::TPropertyEditor;

// A sub-data band of an application that publishes a data set, as old forms did: the property
// that the package's data-set editor is registered for.
class TOldDataBand : public TJexSubDataBand {
  RYX_CLASS(TOldDataBand, TJexSubDataBand)
public:
  explicit TOldDataBand(TComponent* AOwner) : TJexSubDataBand(AOwner) {}
  // The field is public so that the test can set the reference directly and read it back,
  // bypassing the editor under test.
  platform::TComponentRef<platform::TDataSet> FDataSet;
  // Publishes FDataSet under the name "DataSet", so that GetPropInfo(band, "DataSet") finds it and
  // the design registry can choose an editor for it.
  static void Publish(platform::TPublisher<TOldDataBand>& P) {
    P.Property("DataSet", &TOldDataBand::FDataSet);
  }
};

// Builds on a report form with a page. SetUp adds an expression variable, a total over it, a
// variable label in the detail band and a total label in the foot band, all owned by Root.
struct JexRegTest : ryxidetest::TReportFormFixture {
  void SetUp() override {
    TReportFormFixture::SetUp();
    Amount = MakeVar<TJexExprVar>("Amount");
    Total = MakeVar<TJexTotalvar>("TotalAmount");
    // The total sums Amount. This gives the Variable editor a total variable to refuse and gives
    // the TotalVariable editor one to offer.
    Total->SetVariable(Amount);
    Label = TComponent::Create<TJexvarlabel>(Root);
    Label->SetName(QStringLiteral("AmountLabel"));
    // The label has to sit in a band of the page for its Variable editor to find the page's
    // variables. The "Loose" label in a later test shows the refusal that follows otherwise.
    Label->SetParent(Page->Detail());
    TotalLabel = TComponent::Create<TJexTotalvarLabel>(Root);
    TotalLabel->SetName(QStringLiteral("TotalLabel"));
    TotalLabel->SetParent(Page->Foot());
  }
  // Each variable is owned by Root, named, and parented to the page, which is what puts it in the
  // lists that the editors offer.
  template <class T> T* MakeVar(const char* Name) {
    auto* v = TComponent::Create<T>(Root);
    v->SetName(QString::fromLatin1(Name));
    v->SetParent(Page);
    return v;
  }
  // Builds the editor that the registry picks for the published property named Prop, for the
  // single object Object on the designer Form.
  std::unique_ptr<TPropertyEditor> Editor(TPersistent* Object, const char* Prop) {
    return platform::MakePropertyEditor(Form, {Object},
                                        platform::GetPropInfo(Object, QString::fromLatin1(Prop)));
  }
  // Collects the values in the order the editor reports them, so tests can compare whole ordered
  // lists.
  static QStringList Values(TPropertyEditor& E) {
    QStringList out;
    E.GetValues([&](const QString& v) { out << v; });
    return out;
  }
  TJexExprVar* Amount = nullptr;
  TJexTotalvar* Total = nullptr;
  TJexvarlabel* Label = nullptr;
  TJexTotalvarLabel* TotalLabel = nullptr;
};

TEST_F(JexRegTest, PaletteAndClassesWithoutButtons) {
  const auto& pages = platform::DesignRegistry().PalettePages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Name, "RyxReporter");
  QStringList names;
  // The palette's classes are compared as an ordered list, so reordering the registration fails
  // this test.
  for (platform::TClass c : pages[0].Classes)
    names << c->ClassName();
  EXPECT_EQ(names, (QStringList{"TJexvarlabel", "TJexTotalvarLabel", "TJexLine", "TJexShape",
                                "TJexImageLabel", "TJexVerticalDivider", "TJexCheckLabel",
                                "TJexBarCodeLabel", "TJexCustomLabel", "TJexReportButton",
                                "TJexRichTextLabel", "TJexReport", "TRyxMeter", "TRyxPreview"}));
  for (platform::TClass c : pages[0].Classes) {
    // Bitmaps are looked up by the upper-cased class name, and each palette class must have a
    // 24×24 picture.
    const QImage picture = platform::DesignRegistry().FindBitmap(c->ClassName().toUpper());
    EXPECT_EQ(picture.size(), QSize(24, 24)) << c->ClassName().toStdString();
  }
  // TJexTextLabel has no palette button but is still expected to have a 24×24 bitmap under its
  // upper-cased name.
  EXPECT_EQ(platform::DesignRegistry().FindBitmap("TJEXTEXTLABEL").size(), QSize(24, 24));

  // Made by the tools, read from form files, without buttons; the date-time and page variables
  // are known to form files only.
  for (platform::TClass c :
       {TJexTextLabel::StaticClass(), TJexGroup::StaticClass(), TJexPage::StaticClass(),
        TJexBand::StaticClass(), TJexSubBand::StaticClass(), TJexSubDataBand::StaticClass(),
        TJexGrouppage::StaticClass(), TJexDataSourceGuide::StaticClass(),
        TJexDataHeadBand::StaticClass(), TJexDataFootBand::StaticClass(),
        TJexOverlayBand::StaticClass(), TJexLevel::StaticClass(), TJexExprVar::StaticClass(),
        TJexTotalvar::StaticClass(), TJexDBVar::StaticClass()}) {
    // Each of these is flagged as having no icon, yet FindClass still resolves it by name, so form
    // files can stream it in.
    EXPECT_TRUE(platform::DesignRegistry().IsNoIcon(c)) << c->ClassName().toStdString();
    EXPECT_EQ(platform::FindClass(c->ClassName()), c);
  }
  // The date-time and page variables are neither on the palette nor flagged as having no icon, but
  // they can still be found by name.
  for (platform::TClass c : {TJexDateTimeVar::StaticClass(), TJexPageVar::StaticClass()}) {
    EXPECT_FALSE(platform::DesignRegistry().IsNoIcon(c)) << c->ClassName().toStdString();
    EXPECT_EQ(platform::FindClass(c->ClassName()), c);
  }
  EXPECT_EQ(platform::DesignRegistry().GetComponentEditorClass(TJexGrouppage::StaticClass()),
            TJexGrouppageEditor::StaticClass());
}

TEST_F(JexRegTest, EachReferencePropertyReachesItsEditor) {
  auto* group = TComponent::Create<TJexGroup>(Root);
  group->SetName(QStringLiteral("Group1"));
  group->SetParent(Page);
  auto* guide = TComponent::Create<TJexDataSourceGuide>(Root);
  guide->SetName(QStringLiteral("Guide1"));
  guide->SetParent(Page);
  auto* space = Page->Detail()->ReserveSpace();
  struct TRow {
    TPersistent* Object;
    const char* Property;
    platform::TClass Editor;
  };
  // Property names are spelled as each class publishes them: the band's "Updatelevel" differs in
  // case from the variable's "UpdateLevel".
  const TRow rows[] = {
      {Label, "Variable", TJexVarProperty::StaticClass()},
      {Total, "Variable", TJexVarProperty::StaticClass()},
      {group, "Variable", TJexVarProperty::StaticClass()},
      {TotalLabel, "TotalVariable", TJexTotalVarProperty::StaticClass()},
      {TotalLabel, "Level", TJexTotalLevelProperty::StaticClass()},
      {Amount, "UpdateLevel", TJexLevelProperty::StaticClass()},
      {Page->Detail(), "Updatelevel", TJexReadOnlySubProperty::StaticClass()},
      {Page, "Head", TJexReadOnlySubProperty::StaticClass()},
      {Page, "Detail", TJexReadOnlySubProperty::StaticClass()},
      {space, "Band", TJexReserveBandProperty::StaticClass()},
      {guide, "DataSource", TJexDataSourceDSGProperty::StaticClass()},
  };
  for (const TRow& row : rows) {
    auto editor = Editor(row.Object, row.Property);
    EXPECT_EQ(editor->ClassType(), row.Editor) << row.Property;
  }
  for (const char* name : {"Head", "Detail"}) {
    // The page's Head and Detail expand to sub-properties but cannot be reassigned; the set of
    // attributes must be exactly these two.
    auto editor = Editor(Page, name);
    EXPECT_EQ(editor->GetAttributes(),
              (platform::TPropertyAttributes{platform::paSubProperties, platform::paReadOnly}));
  }
  auto guideSource = Editor(guide, "DataSource");
  EXPECT_EQ(guideSource->GetAttributes(),
            (platform::TPropertyAttributes{platform::paSubProperties, platform::paReadOnly}));
}

TEST_F(JexRegTest, VariableAndTotalEditorsOfferAndRefuseByKind) {
  auto var = Editor(Label, "Variable");
  // The page's own date-time and page variables are offered with the form's.
  EXPECT_EQ(Values(*var), (QStringList{"Amount", "jvarDateTime", "jvarPage"}));
  // The name is matched regardless of case. GetValue then returns the variable's own spelling,
  // "Amount", not the typed one.
  var->SetValue("aMOUNT");
  EXPECT_EQ(Label->Variable(), Amount);
  EXPECT_EQ(var->GetValue(), "Amount");
  // A total variable's name is refused with its own message, and the refusal leaves the previous
  // variable in place.
  EXPECT_EQ(Refusal([&] { var->SetValue("totalamount"); }),
            "You cannot assign a Total Variable to a Variable Property");
  EXPECT_EQ(Refusal([&] { var->SetValue("Nobody"); }), "Invalid Property");
  EXPECT_EQ(Label->Variable(), Amount);
  // An empty value clears the reference rather than being refused as an unknown name.
  var->SetValue("");
  EXPECT_EQ(Label->Variable(), nullptr);
  EXPECT_EQ(var->GetValue(), "");
  // Offering values leaves the page refreshing its data lists again.
  EXPECT_TRUE(Page->LetUpdateDataList());

  auto total = Editor(TotalLabel, "TotalVariable");
  // The TotalVariable editor offers only total variables, so Amount does not appear in its list.
  EXPECT_EQ(Values(*total), (QStringList{"TotalAmount"}));
  EXPECT_EQ(Refusal([&] { total->SetValue("amount"); }), "You must assign a Total Variable.");
  EXPECT_EQ(Refusal([&] { total->SetValue("Nobody"); }), "Invalid Property");
  // Neither refusal assigned anything, so the label still has no total variable.
  EXPECT_EQ(TotalLabel->TotalVariable(), nullptr);
  total->SetValue("TOTALAMOUNT");
  EXPECT_EQ(TotalLabel->TotalVariable(), Total);

  // A label on no page leads the editors nowhere.
  auto* loose = TComponent::Create<TJexvarlabel>(Root);
  loose->SetName(QStringLiteral("Loose"));
  // The failure comes when values are asked for, because a label outside any band has no page to
  // search.
  EXPECT_EQ(Refusal([&] { Values(*Editor(loose, "Variable")); }),
            "variable property editor can not find page");
}

TEST_F(JexRegTest, LevelEditorsListThePageLevelsAndTotalsSkipHeaderLevels) {
  QStringList all;
  QStringList notHeaders;
  // Collects every level of the form in component order, keeping a second list without the header
  // levels.
  for (int i = 0; i < Root->ComponentCount(); ++i)
    if (auto* level = dynamic_cast<TJexLevel*>(Root->Components(i))) {
      all << level->Name();
      if (!level->IsHeader()) notHeaders << level->Name();
    }
  // Requires at least one header level, so the filtering of the Level editor is actually
  // exercised.
  ASSERT_GT(all.size(), notHeaders.size());
  auto update = Editor(Amount, "UpdateLevel");
  EXPECT_EQ(Values(*update), all);
  auto level = Editor(TotalLabel, "Level");
  EXPECT_EQ(Values(*level), notHeaders);

  const QString header = Page->PageHead()->Updatelevel()->Name();
  // The UpdateLevel editor accepts a header level, and it matches the name regardless of case.
  update->SetValue(header.toLower());
  EXPECT_EQ(Amount->UpdateLevel(), Page->PageHead()->Updatelevel());
  // The same header level exists, but the total label's Level editor refuses it because it lists
  // only levels that are not headers.
  EXPECT_EQ(Refusal([&] { level->SetValue(header); }), "Invalid Property");
  level->SetValue(Page->Detail()->Updatelevel()->Name());
  EXPECT_EQ(TotalLabel->Level(), Page->Detail()->Updatelevel());
  EXPECT_EQ(Refusal([&] { update->SetValue("Nowhere"); }), "Invalid Property");
}

TEST_F(JexRegTest, ReserveBandEditorOffersTheBandsOfThePage) {
  auto* space = Page->Detail()->ReserveSpace();
  auto band = Editor(space, "Band");
  QStringList bands;
  // Expected values are all bands owned by Root, in component order.
  for (int i = 0; i < Root->ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TJexBand*>(Root->Components(i))) bands << b->Name();
  EXPECT_EQ(Values(*band), bands);
  // The lower-cased name still selects the foot band, because names are matched regardless of
  // case.
  band->SetValue("reportfooterband");
  EXPECT_EQ(space->Band(), Page->Foot());
  // An unknown band name is refused and leaves the previous band in place.
  EXPECT_EQ(Refusal([&] { band->SetValue("Elsewhere"); }), "Invalid Property");
  EXPECT_EQ(space->Band(), Page->Foot());
  // An empty value clears the band.
  band->SetValue("");
  EXPECT_EQ(space->Band(), nullptr);
}

TEST_F(JexRegTest, GroupPageEditorMakesTheBandManagerHiddenThenShowsIt) {
  // Asking for the group page's component editor creates the page's Band Manager.
  auto first = platform::GetComponentEditor(Page, Form);
  ASSERT_EQ(first->ClassType(), TJexGrouppageEditor::StaticClass());
  EXPECT_EQ(first->GetVerbCount(), 1);
  EXPECT_EQ(first->GetVerb(0), "Page Manager");
  auto* manager = dynamic_cast<TJexPageManager*>(Page->PageManager());
  ASSERT_NE(manager, nullptr);
  // The manager is owned by the application, not by the form; the page only refers to it.
  EXPECT_EQ(manager->Owner(), platform::Application());
  EXPECT_EQ(manager->Page(), Page);
  EXPECT_EQ(manager->PageDesigner(), Form);
  // The first Edit only leaves the newly made manager hidden; the second one shows it.
  first->Edit();
  EXPECT_FALSE(manager->Visible());
  first->Edit();
  EXPECT_TRUE(manager->Visible());
  manager->Hide();

  // A later editor finds the Band Manager and shows it at once.
  auto second = platform::GetComponentEditor(Page, Form);
  EXPECT_EQ(Page->PageManager(), manager);
  second->ExecuteVerb(0);
  EXPECT_TRUE(manager->Visible());
  manager->Hide();
  // Index 1 is past the only verb, and executing it leaves the manager hidden.
  second->ExecuteVerb(1);
  EXPECT_FALSE(manager->Visible());

  // Freed by the application first, it is no longer the page's to free.
  manager->Free();
  // Freeing the manager clears the page's reference, so the page does not free it a second time.
  EXPECT_EQ(Page->PageManager(), nullptr);
}

TEST_F(JexRegTest, DataSetEditorOnlyClears) {
  auto* orders = TComponent::Create<platform::TMemDataSet>(Root);
  orders->SetName(QStringLiteral("Orders"));
  auto* band = TComponent::Create<TOldDataBand>(Root);
  band->SetName(QStringLiteral("OldBand"));
  band->SetParent(Page);
  // The reference is set directly because the editor under test never assigns a data set.
  band->FDataSet = orders;

  // The editor a data set of a group page or a sub-data band gets.
  const platform::TPropInfo* info = platform::GetPropInfo(band, "DataSet");
  ASSERT_NE(info, nullptr);
  // The editor is registered for DataSet properties of both owner classes, and TOldDataBand
  // derives from TJexSubDataBand.
  for (platform::TClass owner : {TJexGrouppage::StaticClass(), TJexSubDataBand::StaticClass()})
    EXPECT_EQ(platform::DesignRegistry().GetEditorClass(info, owner),
              TJexDataSetProperty::StaticClass())
        << owner->ClassName().toStdString();
  auto editor = Editor(band, "DataSet");
  ASSERT_EQ(editor->ClassType(), TJexDataSetProperty::StaticClass());
  // The editor still displays the name of the data set that is currently referenced.
  EXPECT_EQ(editor->GetValue(), "Orders");

  // Nothing is offered, only the advice.
  Script->ExpectMessageBox(platform::IDOK, "Dataset is no longer being supported, use the "
                                           "DataSource property instead");
  // Asking for values shows the scripted advice box and then offers nothing.
  EXPECT_TRUE(Values(*editor).isEmpty());
  // A typed name is ignored, whether or not a data set has it.
  editor->SetValue("Anything");
  // "Anything" names no data set, and it is ignored without any refusal.
  EXPECT_EQ(band->FDataSet.Get(), orders);
  editor->SetValue("Orders");
  // Even the name of the data set already referenced is not assigned anew; the reference stays as
  // it was.
  EXPECT_EQ(band->FDataSet.Get(), orders);
  // An empty value clears the reference.
  editor->SetValue("");
  // Only an empty value changes the property, and it clears it.
  EXPECT_EQ(band->FDataSet.Get(), nullptr);
  EXPECT_EQ(editor->GetValue(), "");
}

} // namespace
