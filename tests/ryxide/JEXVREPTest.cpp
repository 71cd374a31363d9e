// The variable-list report on a page with data-source guides, from the Data Control Center's item
// lists: run headless into a page file and decoded (guide rows, automatic variables in bold when
// used, the fields without a variable, the three variable lists, empty lists), a guide without a
// data source, RunVReport through a page file on disk, the example forms, the PDF made by "ryx
// convert" read back with pdftotext (its first page left as a PNG beside the program), and the
// help window's text and size.
#include "ryxide/JEXVREP.h"

#include "JexVOptTest.h"
#include "platform/forms/StdCtrls.h"
#include "platform/gdi/RecordingDC.h"
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/report/JexVar.h"
#include "ryxide/jexvhelp.h"
#include "tests/apps/ryx/ProcessRun.h"
#include "tests/ryxcore/report/ReportFixture.h"

#include "platform/forms/Edits.h"
#include "platform/forms/Forms.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace ryx;
using platform::TComponent;
using report_test::InOrder;

// One text drawn on a page and whether its font was bold.
struct TText {
  QString Text;
  // Set when the recorded font weight is at least 700, the standard bold weight.
  bool Bold;
};

// The texts of every page in drawing order, pages one after another.
std::vector<TText> PageTexts(TRyxRyxFile& File) {
  std::vector<TText> out;
  for (int p = 1; p <= File.PageCount(); ++p) {
    // 816×1056 pixels at 96 per inch is an 8.5×11-inch page.
    platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, 96, 96));
    // Pages are numbered from 1 up to PageCount.
    File.PlayPage(&dc, p);
    // Only records that carry text are kept, so lines, boxes and fills drop out.
    for (const auto& r : dc.DrawRecords())
      if (!r.Text.isEmpty()) out.push_back({r.Text, r.State.LogFont.lfWeight >= 700});
  }
  return out;
}

QStringList Texts(const std::vector<TText>& All) {
  QStringList out;
  for (const TText& t : All)
    out << t.Text;
  return out;
}

// Whether the first Text drawn after the text After is bold.
bool BoldText(const std::vector<TText>& All, const QString& Text, const QString& After = {}) {
  // With no After text, seen starts true and the first match counts. Otherwise only matches after
  // After count. For example, BoldText(all, "vShown", "Expression Variables") skips the vShown
  // that appears in the total variable's row.
  bool seen = After.isEmpty();
  for (const TText& t : All) {
    // The match is tested before After is marked as seen, so the After text itself is never the
    // one returned.
    if (seen && t.Text == Text) return t.Bold;
    if (t.Text == After) seen = true;
  }
  // The failure is recorded without stopping the test; false is returned in its place.
  ADD_FAILURE() << "no text " << Text.toStdString();
  return false;
}

// The texts from the one after Start up to End, joined (a wrapped memo is drawn in pieces).
QString Between(const QStringList& Texts, const QString& Start, const QString& End) {
  const auto from = Texts.indexOf(Start);
  // Searches for End only from Start's position onward. If Start is missing, from is -1 and the
  // check below returns the marker.
  const auto to = Texts.indexOf(End, from);
  if (from < 0 || to < 0) return QStringLiteral("(missing)");
  // For example, with Start at index 5 and End at index 8, mid(6, 2) joins the texts at 6 and 7.
  return Texts.mid(from + 1, to - from - 1).join(QString());
}

struct VRepTest : ryxidetest::TDataCenterFixture {
  // CustomPrompt and CustomPreview outlive the fixture, and the prompt captures this. They are
  // reset before the fixture goes away so that no later test calls into a freed fixture.
  void TearDown() override {
    CustomPrompt = nullptr;
    CustomPreview = nullptr;
    TDataCenterFixture::TearDown();
  }

  // Runs the report from the Center's lists into a page file; the destination question is
  // answered yes.
  std::vector<TText> Run() {
    // Refreshing the lists first makes them include the guides and variables that the test has
    // just added.
    Center->RefreshLists();
    // The form has no owner, so every path below has to free it.
    auto* form = TComponent::Create<TJEXVREPForm>(nullptr);
    form->Prepare(Page, Center->DsgList(), Center->ExprList(), Center->TotalList(),
                  Center->DBList());
    if (OnForm) OnForm(form);
    // Records each title label's colour before the run, for the colour check in the first test.
    Titles.clear();
    for (TJexTextLabel* title : form->Titles())
      Titles.push_back(title->Color());
    // Counts the destination questions and answers yes to each one.
    CustomPrompt = [this](TJexPage*, bool& Result) {
      ++Prompts;
      Result = true;
    };
    // The preview does nothing, so the run stays headless.
    CustomPreview = [](TJexPage*) {};
    // The form is freed on a failing run too, and the exception is then passed on.
    try {
      form->RunReport();
    } catch (...) {
      form->Free();
      throw;
    }
    // The page file is taken out before the form is freed. If no file was made, the result is
    // empty.
    File = form->ReportPage()->TakeRyxFile();
    form->Free();
    return File ? PageTexts(*File) : std::vector<TText>{};
  }

  TJexExprVar* AddExpr(const QString& Name) {
    auto* v = TComponent::Create<TJexExprVar>(Root);
    v->SetName(Name);
    v->SetParent(Page);
    // String type at the detail level, as the Expression Variables rows expect ("String" and the
    // detail level's name).
    v->SetDataType(dtypeString);
    v->SetUpdateLevel(Page->Detail()->Updatelevel());
    return v;
  }

  std::unique_ptr<TRyxRyxFile> File;
  // Called with the form before its report runs.
  std::function<void(TJEXVREPForm*)> OnForm;
  std::vector<platform::TColor> Titles;
  int Prompts = 0;
};

TEST_F(VRepTest, GuidesListTheirVariablesAndTheFieldsWithoutOne) {
  platform::TDataSource* orders = AddSource("Orders", {"OrderNo", "Amount"});
  AddGuide(orders);
  platform::TDataSource* parts = AddSource("Parts", {"A", "B", "C"});
  TJexDSGuide* partsGuide = AddGuide(parts);
  // Creates the automatic variables of both guides.
  ASSERT_TRUE(Center->UpdateVars());
  // With automatic creation off, the parts guide is listed with its variables and then the fields
  // that no variable covers.
  partsGuide->SetCreateVariables(false);
  // Only field B of the parts keeps its automatic variable; one more variable names a field
  // the data set does not have.
  for (TJexDBVar* v : AutoVars(partsGuide))
    if (v->DataField() != QLatin1String("B")) v->Free();
  // A variable whose field "Gone" is not in the parts data set.
  auto* gone = TComponent::Create<TJexDBVar>(Root);
  gone->SetName(QStringLiteral("PartsGone"));
  gone->SetParent(Page);
  // This id marks it as an automatic data variable, so it is listed with the parts guide.
  gone->SetId(vidAutoDataVar);
  gone->SetDataSource(parts);
  gone->SetDataField(QStringLiteral("Gone"));
  // Inherited from an ancestor form, it stays when the variables are brought in step.
  gone->SetAncestor(true);
  TJexDBVar* amount = nullptr;
  // The orders guide was added first and is first in the page's list.
  for (TJexDBVar* v : AutoVars(Page->DataSourceList().front()))
    if (v->DataField() == QLatin1String("Amount")) amount = v;
  ASSERT_NE(amount, nullptr);
  // This makes amount count as used, so its row prints bold.
  Show(amount);

  const std::vector<TText> all = Run();
  const QStringList texts = Texts(all);
  // The destination question is asked exactly once per run.
  EXPECT_EQ(Prompts, 1);
  EXPECT_TRUE(InOrder(texts, {"Page 1", "Data Control Center Report", "Form Name", Root->Name(),
                              "ReportName", Report->Name(), "Report Page Name", Page->Name(),
                              "Data Source Guides"}))
      << texts.join('|').toStdString();
  // The guide with automatic creation: its mark and variable rows, no list of undefined fields.
  QStringList orderVars;
  // Each row shows the field name and then the variable name.
  for (TJexDBVar* v : AutoVars(Page->DataSourceList().front()))
    orderVars << v->DataField() << v->Name();
  EXPECT_TRUE(InOrder(texts, QStringList{"AutoCreate", "DataSource Name", "OrdersSource",
                                         "Update Level", Page->Detail()->Updatelevel()->Name(),
                                         "Used", "Field Name", "Variable Name"} +
                                 orderVars + QStringList{"DataSource Name", "PartsSource"}))
      << texts.join('|').toStdString();
  // Only the orders guide creates its variables automatically, so the mark appears once.
  EXPECT_EQ(texts.count(QStringLiteral("AutoCreate")), 1);
  // A used variable's row is bold, an unused one's not.
  EXPECT_TRUE(BoldText(all, amount->Name()));
  // OrderNo's variable is not used, so its row is not bold.
  EXPECT_FALSE(BoldText(all, QStringLiteral("OrderNo")));
  // The guide without: its variables (the one of a vanished field too), then the fields that no
  // variable covers.
  EXPECT_TRUE(InOrder(texts, {"PartsSource", "Used", "B", "Gone", "PartsGone",
                              "Fields Not defined as RYX Vars:", "Total Variables"}))
      << texts.join('|').toStdString();
  // B keeps a variable, while A and C are the fields without one. Gone is not a field of the data
  // set, so it is not listed here.
  EXPECT_EQ(Between(texts, "Fields Not defined as RYX Vars:", "Total Variables"), "A   C");
  EXPECT_EQ(texts.count(QStringLiteral("Fields Not defined as RYX Vars:")), 1);
  for (platform::TColor colour : Titles)
    EXPECT_EQ(colour, platform::clMoneyGreen);
}

TEST_F(VRepTest, VariableListsShowTheirItemsAndEmptyListsOnlyTheirTitles) {
  // The first run, with no guides or variables, prints only the list titles.
  const std::vector<TText> empty = Run();
  const QStringList none = Texts(empty);
  EXPECT_TRUE(InOrder(none, {"Data Source Guides", "Total Variables", "Expression Variables",
                             "Database Variables"}))
      << none.join('|').toStdString();
  // With every list empty, none of the column heads appear.
  for (const char* head : {"Used", "TotaLVar Name", "Event", "DataField", "Levels Match?"})
    EXPECT_EQ(none.count(QString::fromLatin1(head)), 0) << head;

  TJexExprVar* shown = AddExpr(QStringLiteral("vShown"));
  Show(shown);
  AddExpr(QStringLiteral("vIdle"));
  auto* total = TComponent::Create<TJexTotalvar>(Root);
  total->SetName(QStringLiteral("SumShown"));
  total->SetParent(Page);
  total->SetVariable(shown);
  // The total updates at the foot's level, which is printed in its row.
  total->SetUpdateLevel(Page->Foot()->Updatelevel());
  platform::TDataSource* orders = AddSource("Orders", {"OrderNo"});
  // A database variable without the automatic id is listed under Database Variables, not under its
  // guide.
  auto* manual = TComponent::Create<TJexDBVar>(Root);
  manual->SetName(QStringLiteral("ManualNo"));
  manual->SetParent(Page);
  manual->SetDataSource(orders);
  manual->SetDataField(QStringLiteral("OrderNo"));
  manual->SetUpdateLevel(Page->Detail()->Updatelevel());

  const std::vector<TText> all = Run();
  const QStringList texts = Texts(all);
  const QString detailLevel = Page->Detail()->Updatelevel()->Name();
  EXPECT_TRUE(
      InOrder(texts, {"Total Variables", "Used", "TotaLVar Name", "Target Var Name", "Update Level",
                      "Levels Match?", "SumShown", "vShown", Page->Foot()->Updatelevel()->Name()}))
      << texts.join('|').toStdString();
  // An expression variable without an OnGetData handler shows the reminder in its Event column.
  EXPECT_TRUE(InOrder(texts, {"Expression Variables", "Used", "Variable Name", "Type",
                              "Update Level", "Event", "vShown", "String", detailLevel,
                              "Fill in OnGetData event.", "vIdle"}))
      << texts.join('|').toStdString();
  EXPECT_TRUE(InOrder(texts, {"Database Variables", "Used", "Variable Name", "DataSource",
                              "DataField", "Update Level", "Levels Match?", "ManualNo",
                              "OrdersSource", "OrderNo", detailLevel}))
      << texts.join('|').toStdString();
  // The total is not used, so its row is not bold.
  EXPECT_FALSE(BoldText(all, QStringLiteral("SumShown")));
  // vShown also appears in the total's row, so the search starts after the Expression Variables
  // title.
  EXPECT_TRUE(BoldText(all, QStringLiteral("vShown"), QStringLiteral("Expression Variables")));
  EXPECT_FALSE(BoldText(all, QStringLiteral("vIdle")));
  EXPECT_FALSE(BoldText(all, QStringLiteral("ManualNo")));
}

TEST_F(VRepTest, ColumnHeadsRepeatOnEveryPageOfALongList) {
  // Eighty fields make the guide's list longer than one page, and their names begin with "Field".
  AddGuide(AddSource("Wide", Numbered(QStringLiteral("Field"), 80)));
  ASSERT_TRUE(Center->UpdateVars());
  Run();
  ASSERT_NE(File, nullptr);
  ASSERT_GE(File->PageCount(), 2);
  // Page 1 is skipped; only the continuation pages are checked for repeated heads.
  for (int p = 2; p <= File->PageCount(); ++p) {
    platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, 96, 96));
    File->PlayPage(&dc, p);
    QStringList texts;
    for (const auto& r : dc.DrawRecords())
      if (!r.Text.isEmpty()) texts << r.Text;
    // The page header, then the heads again above the rows that continue the list.
    EXPECT_TRUE(
        InOrder(texts, {QStringLiteral("Page %1").arg(p), "Used", "Field Name", "Variable Name"}))
        << texts.join('|').toStdString();
    const auto heads = texts.indexOf(QStringLiteral("Variable Name"));
    ASSERT_GE(heads, 0);
    ASSERT_LT(heads + 1, texts.size());
    // The first text after the heads must be a field row, not another heading.
    EXPECT_TRUE(texts[heads + 1].startsWith(QLatin1String("Field"))) << p;
  }
}

TEST_F(VRepTest, GuideWithoutDataSourceIsListedAsEmpty) {
  auto* guide = TComponent::Create<TJexDataSourceGuide>(Root);
  guide->SetName(QStringLiteral("LostGuide"));
  guide->SetParent(Page);
  guide->SetUpdateLevel(Page->Detail()->Updatelevel());
  // Without automatic creation, the guide is listed with the heading for fields without variables,
  // even though it has none.
  guide->SetCreateVariables(false);
  // Inherited from an ancestor form, the page keeps it when it tidies its guides.
  guide->SetAncestor(true);
  const QStringList texts = Texts(Run());
  // The guide was kept rather than tidied away.
  ASSERT_EQ(Page->DataSourceList().size(), 1u);
  EXPECT_TRUE(InOrder(texts, {"Data Source Guides", "DataSource Name", "Empty", "Update Level",
                              Page->Detail()->Updatelevel()->Name(),
                              "Fields Not defined as RYX Vars:", "Total Variables"}))
      << texts.join('|').toStdString();
}

TEST_F(VRepTest, AutomaticVariableFreedDuringTheRunPrintsAnEmptyRow) {
  TJexDSGuide* guide = AddGuide(AddSource("Parts", {"A", "B"}));
  ASSERT_TRUE(Center->UpdateVars());
  const std::vector<TJexDBVar*> vars = AutoVars(guide);
  ASSERT_EQ(vars.size(), 2u);
  const QString kept = vars.front()->Name();
  const QString freed = vars.back()->Name();
  // The page tidies the second variable away while the first one's row prints.
  OnForm = [&](TJEXVREPForm* Form) {
    // The band that prints one row per variable of a guide.
    auto* rows = dynamic_cast<TJexBand*>(Form->FindComponent(QStringLiteral("GuideVarsBand")));
    ASSERT_NE(rows, nullptr);
    // The mutable flag makes only the first BeforePrint free the variable. From then on, the freed
    // variable's row must not print.
    rows->OnBeforePrint = [&, done = false](TJexBand*) mutable {
      if (!done) vars.back()->Free();
      done = true;
    };
  };
  const QStringList texts = Texts(Run());
  EXPECT_TRUE(InOrder(texts, {"PartsSource", "Used", "A", kept, "Total Variables"}))
      << texts.join('|').toStdString();
  // The freed variable's name appears nowhere in the output.
  EXPECT_EQ(texts.count(freed), 0) << texts.join('|').toStdString();
}

TEST_F(VRepTest, RunVReportPrintsWhereTheQuestionSendsIt) {
  AddGuide(AddSource("Orders", {"OrderNo"}));
  Center->UpdateVars();
  TJexExprVar* shown = AddExpr(QStringLiteral("vShown"));
  Show(shown);
  auto* total = TComponent::Create<TJexTotalvar>(Root);
  total->SetName(QStringLiteral("SumShown"));
  total->SetParent(Page);
  total->SetVariable(shown);
  total->SetUpdateLevel(Page->Foot()->Updatelevel());
  Center->RefreshLists();
  QTemporaryDir dir;
  const QString ryx = dir.filePath(QStringLiteral("vars.ryx"));
  // Redirects the run into a page file at a known path, instead of printing or previewing it.
  CustomPrompt = [&](TJexPage* ReportPage, bool& Result) {
    ReportPage->PageSetup()->SetDestination(destFile);
    ReportPage->SetRyxFileName(ryx);
    Result = true;
  };
  // Runs the report through the real entry point, with only the question replaced.
  RunVReport(Page, Center->DsgList(), Center->ExprList(), Center->TotalList(), Center->DBList());
  ASSERT_TRUE(QFileInfo::exists(ryx));
  TRyxRyxFile file;
  file.LoadFromFile(ryx);
  const QStringList texts = Texts(PageTexts(file));
  EXPECT_TRUE(InOrder(
      texts, {"Data Control Center Report", "Form Name", Root->Name(), "OrdersSource", "OrderNo"}))
      << texts.join('|').toStdString();

  // The PDF of the page file, and its first page as a picture for a person.
  const QString pdf = dir.filePath(QStringLiteral("vars.pdf"));
  // The command-line program converts the page file to a PDF; the output format follows from the
  // extension.
  const auto converted =
      process_test::RunProgram(QStringLiteral(RYX_CLI_PATH), {QStringLiteral("convert"), ryx, pdf});
  ASSERT_EQ(converted.ExitCode, 0) << converted.Err.toStdString();
  // "-" makes pdftotext write the text to its standard output.
  const auto text =
      process_test::RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_EQ(text.ExitCode, 0) << text.Err.toStdString();
  // Collapsing whitespace lets multi-word phrases match however pdftotext spaces them.
  const QString words = text.Out.simplified();
  for (const char* wanted : {"Data Control Center Report", "Form Name", "Data Source Guides",
                             "AutoCreate", "DataSource Name OrdersSource", "Field Name",
                             "Total Variables", "Expression Variables", "Database Variables"})
    EXPECT_TRUE(words.contains(QString::fromLatin1(wanted))) << wanted;
  // The same conversion to a PNG leaves a picture of the first page in the test output directory.
  const auto picture = process_test::RunProgram(
      QStringLiteral(RYX_CLI_PATH),
      {QStringLiteral("convert"), ryx, QStringLiteral(RYX_TEST_OUTPUT_DIR "/JEXVREP-vars.png")});
  EXPECT_EQ(picture.ExitCode, 0) << picture.Err.toStdString();
}

TEST_F(VRepTest, ExampleFormsListTheirGuidesAndVariables) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The script writes the example forms, with 40 data rows, into the temporary directory.
  const auto made = process_test::RunProgram(QStringLiteral("python3"),
                                             {QStringLiteral(RYX_EXAMPLES_SCRIPT), dir.path(),
                                              QStringLiteral("--rows"), QStringLiteral("40")});
  ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  const QString previous = QDir::currentPath();
  // The form is opened from inside its own directory, and the working directory is then restored.
  QDir::setCurrent(dir.path());
  platform::TFormDesigner* module =
      Session->Open(dir.filePath(QStringLiteral("master-detail.form")));
  QDir::setCurrent(previous);
  TJexReport* report = nullptr;
  for (int i = 0; i < module->GetRoot()->ComponentCount() && !report; ++i)
    report = dynamic_cast<TJexReport*>(module->GetRoot()->Components(i));
  ASSERT_NE(report, nullptr);
  TJexPage* page = report->Page();
  // The page manager has to exist before the Data Control Center can be attached to it.
  report->RepDesign()->CreatePageManager();
  auto* manager = dynamic_cast<TJexPageManager*>(page->PageManager());
  ASSERT_NE(manager, nullptr);
  auto* center = TComponent::Create<TJexDSVariableOptions>(nullptr);
  center->SetPageManager(manager);
  // The order matters: the manager's data lists, then the page's variable list, then the center's
  // variables, then its item lists, which Prepare reads.
  manager->SetDataLists();
  page->UpdateVarList();
  center->UpdateVars();
  center->RefreshLists();
  auto* form = TComponent::Create<TJEXVREPForm>(nullptr);
  form->Prepare(page, center->DsgList(), center->ExprList(), center->TotalList(), center->DBList());
  // The same headless prompt and preview that the fixture's Run uses.
  CustomPrompt = [](TJexPage*, bool& Result) { Result = true; };
  CustomPreview = [](TJexPage*) {};
  form->RunReport();
  File = form->ReportPage()->TakeRyxFile();
  form->Free();
  ASSERT_NE(File, nullptr);
  const QStringList texts = Texts(PageTexts(*File));
  QStringList wanted{QStringLiteral("Report Page Name"), page->Name(),
                     QStringLiteral("Data Source Guides")};
  for (TJexDSGuide* guide : page->DataSourceList())
    if (guide->DataSource()) wanted << guide->DataSource()->Name();
  wanted << QStringLiteral("Expression Variables");
  for (const auto& item : center->ExprList())
    wanted << item->ExprName;
  EXPECT_GE(page->DataSourceList().size(), 1u);
  EXPECT_TRUE(InOrder(texts, wanted)) << texts.join('|').toStdString();
  // The center has no owner and is freed here.
  center->Free();
}

// ---------------------------------------------------------------------------------------------
// The help window

TEST(VarHelpTest, TextHasTheTitleAndItsSectionsInOrder) {
  const QStringList lines = TJexVarHelp::HelpText().split(QLatin1Char('\n'));
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.front(), QStringLiteral("Data Cotrol Center Help"));
  const QStringList headings{"General Tips:",
                             "Overview",
                             "Automatic Database Variables",
                             "DataSourceGuides",
                             "Expression Variables",
                             "Total Variables",
                             "Manual (Persistent) DB Variables",
                             "Optimize Button",
                             "Zoom Buttons",
                             "Special Notations"};
  QStringList found;
  // A heading is a non-empty line followed by a line of dashes of exactly its length.
  for (int i = 0; i + 1 < lines.size(); ++i)
    if (!lines[i].isEmpty() && lines[i + 1] == QString(lines[i].size(), QLatin1Char('-')))
      found << lines[i];
  EXPECT_EQ(found, headings);
  const QString text = TJexVarHelp::HelpText();
  for (const char* point :
       {"drag and drop", "Right-click", "Optimize", "OnGetData", "\">\"", "\"*\"", "100"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(point))) << point;
}

TEST(VarHelpTest, WindowFitsTheExitButtonAndWidensOnLargeFonts) {
  // The screen's resolution is global, so it is restored after the loop.
  const int saved = platform::Screen()->PixelsPerInch();
  const struct {
    int Ppi;
    int ExtraWidth;
    int FontSize;
  } cases[] = {{96, 0, 8}, {120, 70, 7}};
  for (const auto& c : cases) {
    platform::Screen()->SetPixelsPerInch(c.Ppi);
    auto* help = TComponent::Create<TJexVarHelp>(nullptr);
    platform::TButton* exit = help->ExitButton();
    EXPECT_EQ(help->Caption(), QStringLiteral("Help for Data Control")) << c.Ppi;
    // The width is the exit button's right edge plus a 10-pixel margin plus the extra. At 120 ppi,
    // a button at Left 300 gives 300 + 73 + 10 + 70 = 453.
    EXPECT_EQ(help->ClientWidth(), exit->Left() + exit->Width() + 10 + c.ExtraWidth) << c.Ppi;
    EXPECT_EQ(help->ClientHeight(), 440) << c.Ppi;
    EXPECT_EQ(exit->Width(), 73);
    EXPECT_EQ(exit->Height(), 23);
    EXPECT_EQ(exit->Caption(), QStringLiteral("E&xit"));
    EXPECT_TRUE(exit->Default());
    EXPECT_TRUE(exit->Cancel());
    EXPECT_EQ(help->Memo1()->Font()->Name(), QStringLiteral("Courier New"));
    // The font size is checked only for the large-font case.
    if (c.ExtraWidth) {
      EXPECT_EQ(help->Memo1()->Font()->Size(), c.FontSize) << c.Ppi;
    }
    EXPECT_EQ(help->Memo1()->Text(), TJexVarHelp::HelpText());
    help->Free();
  }
  platform::Screen()->SetPixelsPerInch(saved);
}

TEST(VarHelpTest, EscapeAndEnterCloseTheWindow) {
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    auto* help = TComponent::Create<TJexVarHelp>(nullptr);
    help->Show();
    ASSERT_TRUE(help->Visible());
    // A single screenshot is saved, on the first pass.
    if (key == Qt::Key_Escape)
      help->Handle()->grab().save(QStringLiteral(RYX_TEST_OUTPUT_DIR "/jexvhelp-window.png"));
    // Escape reaches the button as the Cancel button and Return as the Default button; both are
    // the exit button.
    QTest::keyClick(help->Handle(), key);
    platform::Application()->ProcessMessages();
    EXPECT_FALSE(help->Visible()) << key;
    help->Free();
  }
}

} // namespace
