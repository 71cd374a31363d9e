// The Diagnostic report: the checks on a designed form with planted design errors, the report
// run headless and decoded from its page file, its PDF read back with pdftotext, and the example
// forms.
#include "ryxide/ryxdiag.h"

#include "RyxideFixture.h"
#include "tests/apps/ryx/ProcessRun.h"

#include "platform/data/DataSet.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Properties.h"
#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexVar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace ryx;
using platform::TComponent;

// All texts drawn on the pages, in drawing order.
QStringList PageTexts(TRyxRyxFile& File) {
  QStringList texts;
  for (int p = 1; p <= File.PageCount(); ++p) {
    // A new recorder for each page keeps the pages' draw records apart. 816 by 1056 pixels at 96
    // dpi is an 8.5 by 11 inch page.
    platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, 96, 96));
    File.PlayPage(&dc, p);
    // Only records that carry text are kept, so lines, fills and pictures drop out, and an empty
    // text is never added.
    for (const auto& r : dc.DrawRecords())
      if (!r.Text.isEmpty()) texts << r.Text;
  }
  return texts;
}

// Text without any white space: wrapped lines and texts drawn a word or a character at a time
// compare equal to the text they show.
QString Flat(const QString& Text) {
  QString out;
  // Every character that QChar::isSpace accepts is dropped, line breaks and tabs included, so
  // "Blank1 has" becomes "Blank1has".
  for (QChar c : Text)
    if (!c.isSpace()) out += c;
  return out;
}

// The position after the last of Needles found in Haystack one after the other (white space
// ignored); -1 when one is missing or out of order.
int InOrder(const QString& Haystack, const QStringList& Needles) {
  // The haystack and each needle are both flattened. A needle drawn in two pieces, or broken over
  // two lines by pdftotext, still matches.
  const QString flat = Flat(Haystack);
  int from = 0;
  for (const QString& n : Needles) {
    // Each needle is searched for only from the previous match onward, which is what enforces the
    // order.
    const int at = flat.indexOf(Flat(n), from);
    if (at < 0) return -1;
    // The next search starts one past the start of this match, not past its end. For example, the
    // needles "ab" and "b" in "ab" match at 0 and then at 1, and the result is 2.
    from = at + 1;
  }
  // The result is one past the start of the last match, and 0 for an empty needle list. Callers
  // only compare it with 0.
  return from;
}

// Root, Page, Report and Form come from TReportFormFixture. Every helper here creates its
// components with Root as owner.
struct DiagTest : ryxidetest::TReportFormFixture {
  void SetUp() override {
    TReportFormFixture::SetUp();
    // A failed ASSERT in the base SetUp only leaves that method. This check stops here, before
    // Handler works on a page that may not have been set up.
    ASSERT_FALSE(HasFatalFailure());
    // The page gets its data through handlers, so the page itself has no finding.
    Handler(Page, "OnDataStart", "PageDataStart");
    Handler(Page, "OnDataSkip", "PageDataSkip");
  }
  void TearDown() override {
    // RunDiagOf installs a preview that shows nothing. Resetting it here keeps that preview from
    // reaching the tests that run later.
    CustomPreview = nullptr;
    TReportFormFixture::TearDown();
  }

  void Handler(platform::TPersistent* Instance, const char* Event, const char* Name) {
    // The handler is bound by name through the property system, with Root as the object that holds
    // the method. The page data source test passes an empty Name for an event that it expects to
    // count as not filled in.
    platform::SetMethodProp(Instance, platform::GetPropInfo(Instance, QString::fromLatin1(Event)),
                            Root, QString::fromLatin1(Name));
  }

  template <class L> L* Label(const char* Name, TJexBand* Band) {
    // Every label gets the same bounds, 10,0 and 100 by 17, and the color white. Of the planted
    // labels, only Tinted is given another color, and it is the only one expected to give the
    // color finding.
    auto* label = TComponent::Create<L>(Root);
    label->SetName(QString::fromLatin1(Name));
    label->SetParent(Band);
    label->SetBounds(10, 0, 100, 17);
    label->SetColor(platform::clWhite);
    return label;
  }
  template <class V> V* Var(const char* Name, TJexBand* LevelOf) {
    // Variables are placed on the page, not on a band. Each one takes the update level of LevelOf,
    // and the UpdateLevel checks compare that level with the level of the band that shows the
    // variable.
    auto* var = TComponent::Create<V>(Root);
    var->SetName(QString::fromLatin1(Name));
    var->SetParent(Page);
    var->SetUpdateLevel(LevelOf->Updatelevel());
    return var;
  }
  TJexSubDataBand* SubData(const char* Name) {
    // The band hangs off the page's detail band and gets a new level of its own, named after it,
    // for example OrdersLevel. It has no DataSource, so its DataSource finding depends only on
    // which handlers it is given.
    auto* band = TComponent::Create<TJexSubDataBand>(Root);
    band->SetName(QString::fromLatin1(Name));
    band->SetParent(Page);
    band->SetBand(Page->Detail());
    auto* level = TComponent::Create<TJexLevel>(Root);
    level->SetName(QString::fromLatin1(Name) + "Level");
    level->SetParent(Page);
    band->SetUpdatelevel(level);
    return band;
  }
  static void SetLines(TJexTVLabel* Label, const QStringList& Lines) {
    // A single line such as {"a"} is enough for the blank label checks to count the Lines property
    // as set.
    platform::TStringList list;
    for (const QString& l : Lines)
      list.Add(l);
    Label->SetLines(&list);
  }

  // Runs the Diagnostic report of the fixture's report into a page file.
  std::unique_ptr<TRyxRyxFile> RunDiag() { return RunDiagOf(Report, Form); }
  // The Diagnostic report of Reviewed as the Band Manager runs it: a form of its own, owned by
  // the application and freed after the run.
  static std::unique_ptr<TRyxRyxFile> RunDiagOf(TJexReport* Reviewed,
                                                platform::IDesigner* Designer) {
    // The form is owned by the application, not by Root, so the fixture's teardown does not free
    // it. It is freed by hand on both the normal path and the throwing path.
    auto* form = TComponent::Create<TRyxDiagForm>(platform::Application());
    form->SetDesigner(Designer);
    // The preview is replaced with one that does nothing, so the run shows no window.
    CustomPreview = [](TJexPage*) {};
    std::unique_ptr<TRyxRyxFile> file;
    try {
      form->DiagProc(Reviewed);
      // The page file is taken before Free is called, while the form's report page still exists.
      file = form->ReportPage()->TakeRyxFile();
    } catch (...) {
      // Freeing the form before rethrowing means a failed run neither leaves the form behind nor
      // hides the error.
      form->Free();
      throw;
    }
    form->Free();
    return file;
  }
};

// A designed page with one planted design error of each kind, and the findings it must give.
struct PlantedDiagTest : DiagTest {
  void SetUp() override {
    DiagTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    // Expected groups the findings by section. Within each section it keeps the order in which the
    // labels and bands below are created.
    TJexBand* detail = Page->Detail();
    auto* name = Var<TJexExprVar>("CustomerName", detail);
    // FooterVar is on the page footer's level. The Foreign label shows it from the detail band and
    // draws the UpdateLevel finding.
    auto* footerVar = Var<TJexExprVar>("FooterVar", Page->PageFoot());
    // Expected lists no finding for PageNo, which shows this header-level variable on the detail
    // band, or for InHeader, which shows the detail-level CustomerName in the page header.
    auto* pageVar = Var<TJexPageVar>("PageVar", Page->PageHead());
    auto* amount = Var<TJexExprVar>("Amount", detail);
    auto* total = Var<TJexTotalvar>("AmountTotal", Page->Foot());
    // The total is on the page foot's level, while its variable Amount is on the detail level. The
    // Sum label, which shows this total, draws the finding about the total's variable.
    total->SetVariable(amount);
    auto* notes = Var<TJexExprVar>("NotesVar", detail);
    // Notes shows this memo variable and keeps its default WrapText and Stretch, which draws the
    // last Misc finding.
    notes->SetDataType(dtypeMemo);

    Label<TJexvarlabel>("Empty", detail);
    auto* capLines = Label<TJexvarlabel>("CapLines", detail);
    capLines->SetCaption("Total");
    SetLines(capLines, {"a"});
    auto* varLines = Label<TJexvarlabel>("VarLines", detail);
    varLines->SetVariable(name);
    SetLines(varLines, {"a", "b"});
    auto* varCap = Label<TJexvarlabel>("VarCap", detail);
    varCap->SetVariable(name);
    varCap->SetCaption("Name");
    auto* varAll = Label<TJexvarlabel>("VarAll", detail);
    varAll->SetVariable(name);
    varAll->SetCaption("Name");
    SetLines(varAll, {"a"});
    // A caption alone is a proper label and is expected to give no finding.
    Label<TJexvarlabel>("CapOnly", detail)->SetCaption("Customer");
    Label<TJexvarlabel>("Foreign", detail)->SetVariable(footerVar);
    Label<TJexvarlabel>("PageNo", detail)->SetVariable(pageVar);
    Label<TJexvarlabel>("InHeader", Page->PageHead())->SetVariable(name);
    Label<TJexTotalvarLabel>("Sum", Page->Foot())->SetTotalVariable(total);
    Label<TJexTotalvarLabel>("NoTotal", Page->Foot());
    Label<TJexCheckLabel>("Check", detail);
    Label<TJexBarCodeLabel>("Bar", detail);
    Label<TJexImageLabel>("Picture", detail);
    // Tall stretches on a detail band that does not stretch, and it has no WrapText. Both messages
    // come back as a single finding, joined with no space between them.
    auto* tall = Label<TJexvarlabel>("Tall", detail);
    tall->SetVariable(name);
    tall->SetStretch(true);
    auto* squeezed = Label<TJexvarlabel>("Squeezed", detail);
    squeezed->SetVariable(name);
    squeezed->SetWrapText(true);
    // Squeezed is the opposite case: it wraps text but does not stretch.
    squeezed->SetStretch(false);
    auto* tinted = Label<TJexvarlabel>("Tinted", detail);
    tinted->SetVariable(name);
    tinted->SetColor(platform::clYellow);
    Label<TJexvarlabel>("Notes", detail)->SetVariable(notes);

    // Orders has no handlers and Half has only OnDataStart, so both draw the nil DataSource
    // finding. Lines has both handlers and draws none.
    SubData("Orders");
    TJexSubDataBand* lines = SubData("Lines");
    Handler(lines, "OnDataStart", "LinesDataStart");
    Handler(lines, "OnDataSkip", "LinesDataSkip");
    Handler(SubData("Half"), "OnDataStart", "HalfDataStart");
  }

  // For example, NilSource("The TJexSubDataBand, Orders") gives the full message for the Orders
  // band.
  static QString NilSource(const QString& What) {
    return What + ", has a nil DataSource and one or both of the OnDataStart and OnDataSkip "
                  "events are not filled in.";
  }
  // The texts are compared with EXPECT_EQ, so they must match the report's messages character for
  // character, with every space kept as it is, doubled ones included.
  static std::vector<TDiagFinding> Expected() {
    using S = TDiagSection;
    return {
        {S::DataSource, "Orders", NilSource("The TJexSubDataBand, Orders")},
        {S::DataSource, "Half", NilSource("The TJexSubDataBand, Half")},
        {S::UpdateLevel, "Foreign",
         "Foreign's variable, FooterVar, has a different UpdateLevel than Foreign's parent, "
         "DetailBand"},
        {S::UpdateLevel, "Sum",
         "Sum's TotalVariable, AmountTotal, has a different UpdateLevel than Sum's TotalVariable "
         "'s variable's UpdateLevel. Sum's TotalVariable's variable is Amount"},
        {S::BlankLabel, "Empty",
         "Empty has no variable, its lines property is nil, and its caption is blank. "},
        {S::BlankLabel, "CapLines",
         "CapLines has its caption and its Lines property set. The Lines property will not be "
         "displayed."},
        {S::BlankLabel, "VarLines",
         "VarLines has its lines property and its variable set. The caption property will not "
         "be displayed. "},
        {S::BlankLabel, "VarCap",
         "VarCap has its variable and its caption set. The caption property will not be "
         "displayed. "},
        {S::BlankLabel, "VarAll",
         "VarAll has its variable, its caption, and its Lines properties set. The caption and "
         "Lines properties will not be displayed. "},
        {S::BlankLabel, "NoTotal", "NoTotal has no variable"},
        {S::BlankLabel, "Check", "The TJexCheckLabel Check has no variable"},
        {S::BlankLabel, "Bar", "The TJexBarCodeLabel Bar has no variable"},
        {S::BlankLabel, "Picture",
         "The TJexImageLabel Picture has no variable or picture filled in."},
        {S::Misc, "Tall",
         "The label Tall has its Stretch property  set to True, but the Stretch property of its "
         "band is false.   This may be intentional, but be sure that if Tall needs to stretch, "
         "that DetailBand is tall enough to allow it to grow as tall as it needs to be."
         "The label Tall has its Stretch property set to true, but its WrapText property is set "
         "to false. This means that Tall will grow in height if necessary, but it will not wrap "
         "text, so it probably won't have a chance to grow in height. This probably is not the "
         "result you planned on. If you want the label to wrap text when necessary, set Stretch "
         "to true, and WrapText to true."},
        {S::Misc, "Squeezed",
         "The label Squeezed has its Stretch property  set to false, but its WrapText property "
         "is set to True. This means that Squeezed will wrap text to a new line if necessary, "
         "but it will not grow in height in order to do so. You may have done this "
         "intentionally, but be careful to make sure that eitherSqueezed's height is big enough "
         "to accomodate any possible caption it may get, or its Stretch property gets set to "
         "True."},
        {S::Misc, "Tinted",
         "You have changed the color of Tinted from its default, but you have left its "
         "transparent property to True.  Transparent must be set to false in order to change the "
         "color of a label, otherwise the label will be the same color as whatever is "
         "underneath it."},
        {S::Misc, "Notes",
         "Notes's variable, NotesVar is of type dTypeMemo, but Notes has its WrapText or Stretch "
         "property set to false. Both of these properties should probably be set to true. "
         "Otherwise, the label will not wrap or move text down to the  next line when text goes "
         "beyond the end of the label."},
    };
  }
};

TEST_F(PlantedDiagTest, EachPlantedErrorGivesItsFinding) {
  // DiagFindings checks the designed page directly, without running the report.
  const std::vector<TDiagFinding> found = DiagFindings(Page, Form);
  const std::vector<TDiagFinding> expected = Expected();
  // The titles are indexed by the section's integer value. The first two sections share "Severe
  // Problems", BlankLabel comes under "Possible Errors", and Misc under "Suggestions and Hints".
  const QString titles[] = {"Severe Problems", "Severe Problems", "Possible Errors",
                            "Suggestions and Hints"};
  // This is an ASSERT so that the loop below never indexes past the end of either vector.
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(DiagSectionTitle(found[i].Section), titles[int(expected[i].Section)]);
    SCOPED_TRACE(expected[i].Subject.toStdString());
    EXPECT_EQ(found[i].Section, expected[i].Section);
    EXPECT_EQ(found[i].Subject, expected[i].Subject);
    EXPECT_EQ(found[i].Text, expected[i].Text);
  }
}

// The report's texts in print order: titles, section headers, each finding, the footers.
QStringList PrintOrder(const std::vector<TDiagFinding>& Findings) {
  // Every section header and footer is always listed, even for a section with no findings. The
  // list therefore fits only a set of findings that fills all four sections, as Expected does.
  QStringList order{"Diagnostic Report", "Severe Problems", "DataSource Errors"};
  auto section = [&](TDiagSection S) {
    // Findings are appended in the vector's order, only those of section S.
    for (const TDiagFinding& f : Findings)
      if (f.Section == S) order << f.Text;
  };
  section(TDiagSection::DataSource);
  order << "UpdateLevel Errors";
  section(TDiagSection::UpdateLevel);
  order << "The above errors were caused by variables not having the same updatelevel as the "
           "bands on which they were used.  This may be intentional, but generally this "
           "indicates an error."
        << "Possible Errors"
        << "Blank Label Errors";
  section(TDiagSection::BlankLabel);
  order << "The above errors were caused by varlabels having both nil variables and nil Lines "
           "properties. The new VarLabels have both of these properties, and one of the two "
           "should not be nil.  The new VarLabels can be used to display their Lines property "
           "much like The old TextLabels used to, or they can also be set to display variables, "
           "just like VarLabels used to. Make sure that either the varlabels get valid "
           "variables, or they get a non-nil value for their lines property before they print."
        << "Suggestions and Hints"
        << "Misc Errors";
  section(TDiagSection::Misc);
  order << "The above errors effect the appearance of your report, and should probably be "
           "fixed.";
  return order;
}

TEST_F(PlantedDiagTest, ReportPrintsEverySectionWithItsFindingsAndAdvice) {
  // The flag is cleared first, so that IsModified below shows whether running the report changed
  // the reviewed form.
  Form->SetModified(false);
  auto file = RunDiag();
  ASSERT_TRUE(file);
  // The texts are joined with spaces, and InOrder ignores white space anyway.
  const QString texts = PageTexts(*file).join(' ');
  EXPECT_GE(InOrder(texts, PrintOrder(Expected())), 0) << texts.toStdString();
  // Section headers keep their leading blanks.
  const QStringList drawn = PageTexts(*file);
  // contains needs the exact text of a draw call. It therefore catches a header drawn without its
  // leading blanks, which InOrder, working on flattened text, would not notice.
  EXPECT_TRUE(drawn.contains(" DataSource Errors"));
  EXPECT_TRUE(drawn.contains(" UpdateLevel Errors"));
  EXPECT_TRUE(drawn.contains(" Blank Label Errors"));
  EXPECT_TRUE(drawn.contains("  Misc Errors"));
  // The reviewed report is left as it was.
  EXPECT_FALSE(Form->IsModified());
  // The same number of findings after the run shows that the run left the planted errors in place.
  EXPECT_EQ(DiagFindings(Page, Form).size(), Expected().size());
}

TEST_F(PlantedDiagTest, PdfHoldsTheSectionsAndEveryAdvice) {
  auto file = RunDiag();
  ASSERT_TRUE(file);
  QTemporaryDir dir;
  const QString pages = dir.filePath("diag.ryx");
  const QString pdf = dir.filePath("diag.pdf");
  // The page file is written to disk and turned into a PDF by the command line tool. The check
  // then covers the converted output rather than the recorded draw calls.
  file->SaveToFile(pages);
  auto convert = process_test::RunProgram(RYX_CLI_PATH, {"convert", pages, pdf});
  ASSERT_EQ(convert.ExitCode, 0) << convert.Err.toStdString();
  // With "-" as the output, pdftotext writes the text to standard output, which comes back as
  // text.Out.
  auto text = process_test::RunProgram("pdftotext", {"-enc", "UTF-8", pdf, "-"});
  ASSERT_EQ(text.ExitCode, 0) << text.Err.toStdString();
  EXPECT_GE(InOrder(text.Out, PrintOrder(Expected())), 0) << text.Out.toStdString();

  // The first page as a picture for a person to look at.
  const QString png = QStringLiteral(RYX_TEST_OUTPUT_DIR) + "/ryxdiag-planted.png";
  auto shot = process_test::RunProgram(RYX_CLI_PATH, {"convert", pages, png});
  // This is EXPECT, not ASSERT: a failed picture marks the test as failed but stops nothing.
  EXPECT_EQ(shot.ExitCode, 0) << shot.Err.toStdString();
}

TEST_F(DiagTest, PageNeedsADataSourceOrBothDataHandlers) {
  auto* source = TComponent::Create<platform::TDataSource>(Root);
  source->SetName("Customers");
  const QString finding = "The TJexGroupPage, ReportPage, has a nil DataSource and one or both of "
                          "the OnDataStart and OnDataSkip events are not filled in.";
  // Source says whether the page gets the Customers data source. Start and Skip are the handler
  // names to bind, with an empty name for none, and Finding says whether the message is expected.
  struct Case {
    bool Source;
    const char* Start;
    const char* Skip;
    bool Finding;
  };
  // Only both handlers together, or a data source alone, clear the finding. One of the two
  // handlers is not enough.
  for (const Case& c :
       {Case{false, "", "", true}, Case{false, "PageDataStart", "", true},
        Case{false, "", "PageDataSkip", true}, Case{false, "PageDataStart", "PageDataSkip", false},
        Case{true, "", "", false}}) {
    SCOPED_TRACE(QString("%1 '%2' '%3'").arg(c.Source).arg(c.Start, c.Skip).toStdString());
    // Each case sets all three inputs, so nothing carries over from the case before.
    Page->SetDataSource(c.Source ? source : nullptr);
    Handler(Page, "OnDataStart", c.Start);
    Handler(Page, "OnDataSkip", c.Skip);
    EXPECT_EQ(DiagDataSourceFinding(Page, Form, -1), c.Finding ? finding : QString());
  }
  // Reviewed without a designer, handlers count when the events are bound.
  Page->SetDataSource(nullptr);
  // The last case left both handler names empty, so with no data source the finding comes back.
  EXPECT_EQ(DiagDataSourceFinding(Page, nullptr, -1), finding);
  // These events are bound to callables with no method name behind them, which is enough when no
  // designer is given.
  Page->OnDataStart = [](platform::TObject*) {};
  Page->OnDataSkip = [](platform::TObject*) {};
  EXPECT_EQ(DiagDataSourceFinding(Page, nullptr, -1), QString());
}

TEST_F(DiagTest, GuideOfThePageDataSourceMustShareTheDetailLevel) {
  auto* source = TComponent::Create<platform::TDataSource>(Root);
  source->SetName("Customers");
  auto* other = TComponent::Create<platform::TDataSource>(Root);
  other->SetName("Orders");
  // The guide is placed on the page, watches Source, and takes the update level of LevelOf.
  auto guide = [&](platform::TDataSource* Source, TJexBand* LevelOf) {
    auto* g = TComponent::Create<TJexDataSourceGuide>(Root);
    g->SetParent(Page);
    g->SetDataSource(Source);
    g->SetUpdateLevel(LevelOf->Updatelevel());
    return g;
  };
  const QString finding = "The DataSources updatelevel is different than the Detail bands "
                          "updatelevel";
  // A guide of another data source and no labels: nothing to say.
  guide(other, Page->PageFoot());
  Page->SetDataSource(source);
  // The guide of the page's own data source is put on the page footer's level, which differs from
  // the detail's level.
  TJexDSGuide* own = guide(source, Page->PageFoot());
  EXPECT_EQ(DiagPageGuide(Page), own);
  // With no label on the page, the differing level gives no finding and prints nothing.
  EXPECT_TRUE(DiagFindings(Page, Form).empty()) << "the page check needs labels";
  auto printed = [this] {
    auto file = RunDiag();
    // Returns empty text when the run gives no file, so the contains check below cannot pass by
    // mistake.
    return file ? Flat(PageTexts(*file).join(' ')) : QString();
  };
  EXPECT_FALSE(printed().contains(Flat(finding)));

  // One label on the detail band is enough to bring out the page's finding.
  Label<TJexvarlabel>("CustomerLabel", Page->Detail())->SetCaption("Customer");
  std::vector<TDiagFinding> found = DiagFindings(Page, Form);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Section, TDiagSection::UpdateLevel);
  EXPECT_EQ(found[0].Subject, "ReportPage");
  EXPECT_EQ(found[0].Text, finding);
  // The finding is printed between the UpdateLevel header and the Possible Errors title, so it
  // falls within Severe Problems.
  EXPECT_GE(InOrder(printed(), {"UpdateLevel Errors", finding, "Possible Errors"}), 0);

  // Moving the guide to the detail's level clears the finding.
  own->SetUpdateLevel(Page->Detail()->Updatelevel());
  EXPECT_TRUE(DiagFindings(Page, Form).empty());
  // A page without data source has no guide, even beside a guide without one.
  Page->SetDataSource(nullptr);
  guide(nullptr, Page->PageFoot());
  EXPECT_EQ(DiagPageGuide(Page), nullptr);
  EXPECT_EQ(DiagUpdateLevelFinding(Page, -1), QString());
}

TEST_F(DiagTest, LongListsGoOnOverPagesUnderThePageHeader) {
  // Seventy blank labels give seventy findings, which is enough to run onto a second page but not
  // a third.
  for (int i = 1; i <= 70; ++i)
    Label<TJexvarlabel>(qPrintable(QString("Blank%1").arg(i)), Page->Detail());
  auto file = RunDiag();
  ASSERT_TRUE(file);
  ASSERT_EQ(file->PageCount(), 2);
  platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, 96, 96));
  file->PlayPage(&dc, 2);
  QStringList second;
  for (const auto& r : dc.DrawRecords())
    if (!r.Text.isEmpty()) second << r.Text;
  const QString texts = second.join(' ');
  // The second page repeats the report title followed by "Page" and "2". It then finishes the
  // Blank Label list and its footer and goes on to the next title.
  EXPECT_GE(InOrder(texts, {"Diagnostic Report", "Page", "2", "Blank70 has no variable",
                            "The above errors were caused by varlabels", "Suggestions and Hints"}),
            0)
      << texts.toStdString();
  const QString all = PageTexts(*file).join(' ');
  // Each finding appears exactly once across both pages, so none is lost or repeated at the page
  // break. The word "has" after the number keeps Blank1 from also matching Blank10 to Blank19.
  for (int i = 1; i <= 70; ++i)
    EXPECT_EQ(Flat(all).count(Flat(QString("Blank%1 has").arg(i))), 1) << i;
}

TEST_F(DiagTest, CleanPageHasNoFindingsAndPrintsOnlyHeaderAndTitles) {
  auto* name = Var<TJexExprVar>("CustomerName", Page->Detail());
  Label<TJexvarlabel>("NameLabel", Page->Detail())->SetVariable(name);
  // A label whose variable is on its own band's level gives no finding.
  EXPECT_TRUE(DiagFindings(Page, Form).empty());

  auto file = RunDiag();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->PageCount(), 1);
  const QString texts = PageTexts(*file).join(' ');
  // The header block prints the version and the form's name ahead of the page label and the three
  // titles.
  EXPECT_GE(
      InOrder(texts, {"Diagnostic Report", "Ryx Version:", RyxVersion(), "Form:", Root->Name(),
                      "Page", "Severe Problems", "Possible Errors", "Suggestions and Hints"}),
      0)
      << texts.toStdString();
  // With no findings, no section header or footer prints. The texts are flattened, so a header
  // drawn word by word is still caught.
  for (const char* absent : {"DataSource Errors", "UpdateLevel Errors", "Blank Label Errors",
                             "Misc Errors", "The above errors"})
    EXPECT_FALSE(Flat(texts).contains(Flat(QLatin1String(absent)))) << absent;
}

// The example forms opened in the designer: only the grouped list's "Page n of m" variable,
// computed on the page header's level but shown in the page footer, is reported.
TEST_F(DiagTest, ExampleFormsGiveTheirExpectedReports) {
  QTemporaryDir dir;
  // The example forms are generated into the temporary folder by the examples script, which is
  // passed --rows 40.
  auto made =
      process_test::RunProgram("python3", {RYX_EXAMPLES_SCRIPT, dir.path(), "--rows", "40"});
  ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  const QString pageOfPages = "PageOfPagesLabel's variable, PageOfPagesVar, has a different "
                              "UpdateLevel than PageOfPagesLabel's parent, PageFooterBand";
  struct Case {
    const char* Form;
    QStringList Findings;
  };
  // The forms name their database relative to their own folder.
  struct TFolder {
    // TFolder restores the working folder when the test ends, including when an ASSERT returns
    // early.
    QString Saved = QDir::currentPath();
    ~TFolder() { QDir::setCurrent(Saved); }
  } folder;
  QDir::setCurrent(dir.path());
  for (const Case& c : {Case{"grouped-list.form", {pageOfPages}}, Case{"master-detail.form", {}},
                        Case{"long-memo.form", {}}, Case{"grouped-rows.form", {}}}) {
    SCOPED_TRACE(c.Form);
    platform::TFormDesigner* designer = Session->Open(dir.filePath(c.Form));
    TComponent* root = designer->GetRoot();
    TJexReport* report = nullptr;
    // The report is the first component of the root that is a TJexReport. The loop stops as soon
    // as one is found.
    for (int i = 0; i < root->ComponentCount() && !report; ++i)
      report = dynamic_cast<TJexReport*>(root->Components(i));
    ASSERT_NE(report, nullptr);
    QStringList found;
    // The findings are taken with the form's own designer, the same one the run below uses.
    for (const TDiagFinding& f : DiagFindings(report->Page(), designer))
      found << f.Text;
    EXPECT_EQ(found, c.Findings);

    auto file = RunDiagOf(report, designer);
    ASSERT_TRUE(file);
    const QString texts = PageTexts(*file).join(' ');
    QStringList order{"Diagnostic Report", root->Name(), "Severe Problems"};
    // The header keeps its leading blank, but InOrder flattens it anyway.
    if (!c.Findings.isEmpty()) order << " UpdateLevel Errors" << c.Findings;
    order << "Possible Errors"
          << "Suggestions and Hints";
    EXPECT_GE(InOrder(texts, order), 0) << texts.toStdString();
    // The "The above errors" footers print only when there are findings.
    EXPECT_EQ(Flat(texts).contains(Flat("The above errors")), !c.Findings.isEmpty());
    // Sections without findings print neither header nor footer.
    for (const char* header : {"DataSource Errors", "Blank Label Errors", "Misc Errors"})
      EXPECT_FALSE(texts.contains(QLatin1String(header))) << header;
  }
}

} // namespace
