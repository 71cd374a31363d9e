// The Overview report of a page being designed: run headless into a page file and decoded (page
// setup, band tree, band blocks, group lines, label rows, counts, later pages), the band tree's
// depth, colours and connector lines drawn on a recording device, the label kinds' property
// lists, the example forms, and the PDF made from the page file by "ryx convert" read back with
// pdftotext. The first page is left as a PNG beside the program.
#include "ryxide/RyxOView.h"

#include "RyxideFixture.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Lists.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexVar.h"
#include "tests/apps/ryx/ProcessRun.h"
#include "tests/ryxcore/report/ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace ryx;
using platform::TComponent;
using report_test::InOrder;
using report_test::TPageTexts;

// The texts of a page in drawing order. Text drawn a character at a time (the wrapping property
// and value lists) is joined into its words again: a run of single characters on one baseline
// going one way (leftwards for right-aligned text) makes one word.
QStringList Reading(const TPageTexts& Page) {
  QStringList out;
  std::vector<report_test::TDrawnText> run;
  auto flush = [&] {
    // Sorting by X puts every run in left-to-right order, however it was drawn: a right-aligned
    // "ab" drawn as 'b' at X 20 and then 'a' at X 10 sorts back into "ab".
    std::sort(run.begin(), run.end(), [](const auto& a, const auto& b) { return a.X < b.X; });
    QString word;
    for (const auto& t : run)
      word += t.Text;
    // An empty run adds nothing, so flush can be called at any point without making an empty word.
    if (!run.empty()) out << word;
    run.clear();
  };
  for (const auto& t : Page) {
    // Any text that is not exactly one character long ends the current run and is kept whole; an
    // empty text also counts here.
    if (t.Text.size() != 1) {
      flush();
      out << t.Text;
      continue;
    }
    if (!run.empty()) {
      // Baselines are compared exactly, so characters one pixel apart in Y start separate words.
      const bool sameLine = run.back().Y == t.Y;
      // The direction is only known from the run's first two characters, so a one-character run
      // can only be ended by a change of line. For X 10, 20 and then 15, the first step goes right
      // and the new one goes left, so "ab" is flushed and the character at 15 starts a new run.
      const bool turns = run.size() >= 2 && ((run[1].X > run[0].X) != (t.X > run.back().X));
      if (!sameLine || turns) flush();
    }
    run.push_back(t);
  }
  // A run still open at the end of the page would otherwise be lost.
  flush();
  return out;
}

// Each page is read on its own, so a run of characters never joins across a page break; the pages'
// texts follow each other in page order.
QStringList AllTexts(const std::vector<TPageTexts>& Pages) {
  QStringList out;
  for (const auto& page : Pages)
    out << Reading(page);
  return out;
}

// The text following the first Caption.
QString After(const QStringList& Texts, const QString& Caption) {
  // Only the first occurrence is used. If the caption is absent or is the last text, "(missing)"
  // is returned, so a failing EXPECT_EQ shows that word and never indexes past the list.
  const auto at = Texts.indexOf(Caption);
  return at >= 0 && at + 1 < Texts.size() ? Texts[at + 1] : QStringLiteral("(missing)");
}

struct OverviewTest : ryxidetest::TReportFormFixture {
  // Run and some tests install CustomPreview, so it is cleared before the base fixture tears down.
  void TearDown() override {
    CustomPreview = nullptr;
    TReportFormFixture::TearDown();
  }

  // Runs the overview of Page into a page file (the preview hook keeps it) and decodes it.
  std::vector<TPageTexts> Run() {
    // The overview has no owner, so it must be freed by hand on both the normal path and the
    // exception path.
    auto* overview = TComponent::Create<TRyxOverview>(nullptr);
    overview->SetReport(Report);
    overview->SetGP(Page);
    // The hook does nothing with the page it is given.
    CustomPreview = [](TJexPage*) {};
    try {
      overview->RunOverview();
    } catch (...) {
      overview->Free();
      throw;
    }
    // The page file is taken out of the overview's report page before the overview is freed and is
    // kept in File, so tests can play its pages afterwards.
    File = overview->ReportPage()->TakeRyxFile();
    overview->Free();
    // A missing file gives no pages, which the tests' ASSERT_GE checks on the page count catch.
    return File ? report_test::DecodePages(*File) : std::vector<TPageTexts>{};
  }

  // Every band gets height 20 and its own TJexLevel, named after it with "Level", as its update
  // level. Parent attaches the new band to an owner band (a sub band to the detail band, a data
  // header to its sub-data band). Band and level are owned by Root and parented to Page.
  template <class B> B* AddBand(const QString& Name, TJexBand* Parent = nullptr) {
    auto* band = TComponent::Create<B>(Root);
    band->SetName(Name);
    band->SetBandName(Name);
    band->SetParent(Page);
    band->SetHeight(20);
    auto* level = TComponent::Create<TJexLevel>(Root);
    level->SetName(Name + QStringLiteral("Level"));
    level->SetParent(Page);
    band->SetUpdatelevel(level);
    if (Parent) band->SetBand(Parent);
    return band;
  }

  // A group with its own header and footer bands.
  TJexGroup* AddGroup(const QString& Name) {
    // The header and footer are added without a parent band, so they stand on the page like the
    // main bands.
    auto* group = TComponent::Create<TJexGroup>(Root);
    group->SetName(Name);
    group->SetParent(Page);
    group->SetHeader(AddBand<TJexBand>(Name + QStringLiteral("Header")));
    group->SetFooter(AddBand<TJexBand>(Name + QStringLiteral("Footer")));
    return group;
  }

  // Every label gets the same bounds: left 10, top 2, width 80, height 17. The label rows print
  // them as "2", "10", "17", "80".
  template <class L> L* AddLabel(TJexBand* Band, const QString& Name) {
    auto* label = TComponent::Create<L>(Root);
    label->SetName(Name);
    label->SetParent(Band);
    label->SetBounds(10, 2, 80, 17);
    return label;
  }

  // Each variable is a string variable that updates at the detail band's level.
  TJexExprVar* AddVar(const QString& Name) {
    auto* v = TComponent::Create<TJexExprVar>(Root);
    v->SetName(Name);
    v->SetParent(Page);
    v->SetDataType(dtypeString);
    v->SetUpdateLevel(Page->Detail()->Updatelevel());
    return v;
  }

  // One group, a sub band above the detail band and a sub-data band with data header and
  // footer on it: the page of the band tree tests, in print order.
  TJexGroup* BuildGroupedPage() {
    TJexGroup* group = AddGroup(QStringLiteral("ByCity"));
    group->SetVariable(AddVar(QStringLiteral("vCity")));
    // The sub band is set above the detail band, so OrderBands puts DetailAbove before DetailBand,
    // as the tree test's order shows.
    auto* above = AddBand<TJexSubBand>(QStringLiteral("DetailAbove"), Page->Detail());
    above->SetAbove(true);
    auto* items = AddBand<TJexSubDataBand>(QStringLiteral("Items"), Page->Detail());
    AddBand<TJexDataHeadBand>(QStringLiteral("ItemsHeader"), items);
    AddBand<TJexDataFootBand>(QStringLiteral("ItemsFooter"), items);
    // Bands added after the page's own are put into print order only here; the tests read
    // Page->Bands() after this call.
    Page->OrderBands();
    return group;
  }

  // This is a linear search by component Name; it returns nullptr when no band has that name, and
  // callers assert on that.
  TJexBand* BandNamed(const QString& Name) const {
    for (TJexBand* b : Page->Bands())
      if (b->Name() == Name) return b;
    return nullptr;
  }

  // The page file of the last Run, owned by the fixture and freed with it.
  std::unique_ptr<TRyxRyxFile> File;
};

// ---------------------------------------------------------------------------------------------
// The report on a page

TEST_F(OverviewTest, NewPageDocumentsItsSetupTreeAndEveryBand) {
  Page->SetDescription(QStringLiteral("Sales by city"));
  Page->PageSetup()->SetOrientation(poLandscape);
  Page->PageSetup()->SetCopies(3);
  Page->PageSetup()->SetCollatedCopies(false);
  const auto pages = Run();
  ASSERT_GE(pages.size(), 1u);
  const QStringList first = Reading(pages[0]);
  EXPECT_TRUE(
      InOrder(first, {"Report Overview Documentation", "Page", "1", "Ryx Version", RyxVersion(),
                      "Form", Root->Name(), "Report Description", "Sales by city"}))
      << first.join('|').toStdString();

  // Each caption is checked against the first text after it. Orientation and Copies come from the
  // calls above; the other values are what the page reports without them being set.
  const struct {
    const char* Caption;
    const char* Value;
  } setup[] = {{"Top", "0.50"},
               {"Orientation", "poLandscape"},
               {"Source", "ppsUseCurrent"},
               {"Destination", "destScreen"},
               {"Copies", "3"},
               {"Units", "unitInches"},
               {"Duplex", "pdUseCurrent"},
               {"FormStyle", "pfsDefault"},
               {"Zoom", "rz100"},
               {"WindowState", "wsMaximized"},
               {"DataSource", "Empty"}};
  for (const auto& s : setup)
    EXPECT_EQ(After(first, QString::fromLatin1(s.Caption)), QString::fromLatin1(s.Value))
        << s.Caption;

  // The tree lists the bands in print order, then each band has its block.
  QStringList treeNames, blocks;
  for (TJexBand* b : Page->Bands()) {
    treeNames << b->BandName();
    blocks << QStringLiteral("Band Name") << b->Name();
  }
  // An unchanged page has five bands: report header, page header, detail, page footer and report
  // footer.
  ASSERT_EQ(Page->Bands().size(), 5u);
  const QStringList all = AllTexts(pages);
  EXPECT_TRUE(InOrder(all, QStringList{"Page Setup Information", "Band Tree"} + treeNames + blocks +
                               QStringList{"Band Count", "5"}))
      << all.join('|').toStdString();
  // Within a band's block the name is followed by the Height caption.
  EXPECT_EQ(After(all, QStringLiteral("ReportHeaderBand")), QStringLiteral("Height"));
  EXPECT_EQ(After(all, QStringLiteral("BorderType")), QStringLiteral("btNone"));
  // With no group and no sub-data band, neither the group line nor the data-source row appears.
  EXPECT_EQ(all.count(QStringLiteral("Group Name")), 0);
  EXPECT_EQ(all.count(QStringLiteral("DataSouce")), 0);
}

TEST_F(OverviewTest, BandBlocksShowGroupsSubDataSourcesLabelsAndCounts) {
  BuildGroupedPage();
  // Three labels go on the detail band: a variable label with a single border, a text label and a
  // line. A fourth goes on the data header, so every band's label count can be told apart.
  auto* name = AddLabel<TJexvarlabel>(Page->Detail(), QStringLiteral("NameLabel"));
  name->SetVariable(AddVar(QStringLiteral("vName")));
  name->SetBorderType(btSingle);
  AddLabel<TJexTextLabel>(Page->Detail(), QStringLiteral("CaptionLabel"))
      ->SetCaption(QStringLiteral("Customer"));
  AddLabel<TJexLine>(Page->Detail(), QStringLiteral("Rule"));
  AddLabel<TJexTextLabel>(BandNamed(QStringLiteral("ItemsHeader")), QStringLiteral("ItemHead"))
      ->SetCaption(QStringLiteral("Item"));
  const auto pages = Run();
  const QStringList all = AllTexts(pages);

  // The group line stands above the group header's block only.
  EXPECT_EQ(all.count(QStringLiteral("Group Name")), 1);
  EXPECT_TRUE(
      InOrder(all, {"Group Name", "ByCity", "Grouped On", "vCity", "Band Name", "ByCityHeader"}))
      << all.join('|').toStdString();
  // The sub-data band's data source, and no other band's.
  EXPECT_EQ(all.count(QStringLiteral("DataSouce")), 1);
  // Only the sub-data band Items prints a data-source row, which reads "Empty" because no source
  // is set.
  EXPECT_TRUE(InOrder(all, {"Band Name", "Items", "DataSouce", "Empty"}));
  // The detail band's label rows: position, name, colour, font, border, format and type, then
  // the properties beside their values; then the count of its labels.
  EXPECT_TRUE(InOrder(all, {"Band Name",
                            "DetailBand",
                            "Type",
                            "2",
                            "10",
                            "17",
                            "80",
                            "NameLabel",
                            "clWhite",
                            "Tahoma",
                            "btSingle",
                            "ffGeneral 15 0",
                            "TJexvarlabel",
                            "Variable",
                            "vName",
                            "CaptionLabel",
                            "TJexTextLabel",
                            "Caption",
                            "Customer",
                            "Rule",
                            "TJexLine",
                            "LineType",
                            "ltHorizontal",
                            "Label Count",
                            "3",
                            "Band Name"}))
      << all.join('|').toStdString();
  // The data header's block counts only its own single label.
  EXPECT_TRUE(InOrder(all, {"Band Name", "ItemsHeader", "ItemHead", "Label Count", "1"}));
  EXPECT_TRUE(InOrder(all, {"Band Count", QString::number(Page->Bands().size())}));
}

TEST_F(OverviewTest, LaterPagesRepeatTheHeaderWithoutSetupOrTree) {
  // Eight more sub bands of height 20 make the overview run past one page, which the ASSERT below
  // checks.
  for (int i = 0; i < 8; ++i)
    AddBand<TJexSubBand>(QStringLiteral("Sub%1").arg(i), Page->Detail());
  Page->OrderBands();
  const auto pages = Run();
  ASSERT_GE(pages.size(), 2u);
  // The headings are drawn whole, so the raw texts are counted without rejoining characters.
  EXPECT_EQ(report_test::Texts(pages[0]).count(QStringLiteral("Page Setup Information")), 1);
  EXPECT_EQ(report_test::Texts(pages[0]).count(QStringLiteral("Band Tree")), 1);
  for (size_t p = 1; p < pages.size(); ++p) {
    const QStringList texts = Reading(pages[p]);
    // Page index p is page number p + 1, since index 0 is page 1.
    EXPECT_TRUE(InOrder(texts, {"Report Overview Documentation", "Page", QString::number(p + 1)}))
        << p;
    EXPECT_EQ(texts.count(QStringLiteral("Page Setup Information")), 0) << p;
    EXPECT_EQ(texts.count(QStringLiteral("Band Tree")), 0) << p;
    EXPECT_EQ(texts.count(QStringLiteral("Margins")), 0) << p;
  }
  // The band count comes after every band's block, so it is searched in the texts of all pages.
  EXPECT_TRUE(InOrder(AllTexts(pages), {"Band Count", QString::number(Page->Bands().size())}));
}

TEST_F(OverviewTest, BandWhoseLabelsRunOverAPageIsContinuedUnderItsBlock) {
  // Forty labels give the detail band more rows than fit on one page.
  for (int i = 0; i < 40; ++i)
    AddLabel<TJexTextLabel>(Page->Detail(), QStringLiteral("Text%1").arg(i))
        ->SetCaption(QStringLiteral("Caption %1").arg(i));
  const auto pages = Run();
  ASSERT_GE(pages.size(), 2u);
  const QStringList all = AllTexts(pages);
  // Every later page repeats the band's block, marked as continued; the count covers all rows.
  EXPECT_EQ(all.count(QStringLiteral("(Continued)")), static_cast<int>(pages.size()) - 1);
  for (size_t p = 1; p < pages.size(); ++p)
    EXPECT_TRUE(InOrder(Reading(pages[p]), {"Band Name", "DetailBand", "(Continued)"})) << p;
  // The first label is on page 1 and the last one follows the continued block, and the final count
  // still covers all 40 rows.
  EXPECT_TRUE(InOrder(all, {"Text0", "Page", "2", "Band Name", "DetailBand", "(Continued)",
                            "Text39", "Label Count", "40"}))
      << all.join('|').toStdString();
}

TEST_F(OverviewTest, LabelRowsAlternateWhiteAndSilverFromWhiteInEveryBand) {
  for (int i = 0; i < 3; ++i)
    AddLabel<TJexTextLabel>(Page->Detail(), QStringLiteral("D%1").arg(i));
  AddLabel<TJexTextLabel>(Page->PageHead(), QStringLiteral("H0"));
  Run();
  ASSERT_NE(File, nullptr);
  // The band-wide fills in silver: the second row of the detail band's labels and the report
  // footer (the page header's one row and the detail band's first and third stay white).
  int silver = 0;
  for (int p = 1; p <= File->PageCount(); ++p) {
    // 816 by 1056 pixels is 8.5 by 11 inches at 96 dpi.
    platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, 96, 96));
    // Pages are numbered from 1 to PageCount here.
    File->PlayPage(&dc, p);
    for (const auto& r : dc.DrawRecords())
      if (r.Op == QLatin1String("FillRect") && r.Args.size() >= 4 && r.Args[2] - r.Args[0] > 600 &&
          r.State.LogBrush.lbColor == platform::clSilver)
        ++silver;
  }
  // Two silver fills are expected, as the comment above the loop counts them.
  EXPECT_EQ(silver, 2);
}

TEST_F(OverviewTest, RunWithoutAPageSaysSo) {
  auto* overview = TComponent::Create<TRyxOverview>(nullptr);
  // Neither a report nor a page is set on this overview, so RunOverview refuses with this message,
  // which Refusal returns.
  EXPECT_EQ(Refusal([&] { overview->RunOverview(); }),
            QStringLiteral("The Overview report has no page to show."));
  overview->Free();
}

TEST_F(OverviewTest, TwoOverviewsOfOneOwnerLiveSideBySide) {
  auto* owner = TComponent::Create<platform::TComponent>(nullptr);
  auto* first = TComponent::Create<TRyxOverview>(owner);
  TRyxOverview* second = nullptr;
  // Refusal gives "(accepted)" when the call throws nothing: the second overview's default name
  // must not clash with the first one's.
  EXPECT_EQ(Refusal([&] { second = TComponent::Create<TRyxOverview>(owner); }), "(accepted)");
  ASSERT_NE(second, nullptr);
  second->SetGP(Page);
  CustomPreview = [](TJexPage*) {};
  // Only the page is set on this overview, with no report, before it runs.
  second->RunOverview();
  // The returned page file is not kept and is freed at the end of the statement.
  EXPECT_NE(second->ReportPage()->TakeRyxFile(), nullptr);
  EXPECT_EQ(first->Name(), QStringLiteral("RyxOverview"));
  // The second overview's name gets the "_1" suffix, so both names stay distinct under one owner.
  EXPECT_EQ(second->Name(), QStringLiteral("RyxOverview_1"));
  // Only the owner is freed here; both overviews were created with it as their owner.
  owner->Free();
}

// ---------------------------------------------------------------------------------------------
// The band tree

// Draws one row of the tree on a recording device: its text's indentation and colour, and its
// lines as "x1,y1-x2,y2".
struct TTreeRow {
  // -1 means no text was drawn in the row.
  int TextX = -1;
  platform::TColor Colour = 0;
  QStringList Lines;
};

TTreeRow DrawRow(TJexPage* Page, TJexBand* Band) {
  // The canvas draws into the recording device; its handle is cleared before returning, so it
  // keeps no pointer to the local device.
  platform::TRecordingDC dc;
  TRyxCanvas canvas;
  canvas.SetHandle(&dc);
  // The row is 700 px wide and runs from y 0 to 19.
  TRyxOverview::DrawBandTreeRow(canvas, platform::TRect{0, 0, 700, 19}, Page, Band);
  canvas.SetHandle(nullptr);
  TTreeRow row;
  // A current pen position is tracked as on a GDI device: MoveToEx sets it, and each LineTo
  // records a segment from it and then moves it to the segment's end.
  std::int64_t x = 0, y = 0;
  for (const platform::TDcRecord& r : dc.Records()) {
    if (r.Op == QLatin1String("MoveToEx") && r.Args.size() >= 2) {
      x = r.Args[0];
      y = r.Args[1];
    } else if (r.Op == QLatin1String("LineTo") && r.Args.size() >= 2) {
      row.Lines << QStringLiteral("%1,%2-%3,%4").arg(x).arg(y).arg(r.Args[0]).arg(r.Args[1]);
      x = r.Args[0];
      y = r.Args[1];
    } else if (r.IsDraw && !r.Text.isEmpty()) {
      row.TextX = static_cast<int>(r.Args[0]);
      row.Colour = r.State.TextColor;
    }
  }
  return row;
}

TEST_F(OverviewTest, TreeIndentsColoursAndJoinsTheBandsOfAGroupedPage) {
  BuildGroupedPage();
  // Rows 0..19 px: the stub sits at y 10; a text starts 2 px right of its indentation.
  const struct {
    const char* Band;
    int Depth;
    platform::TColor Colour;
    QStringList Lines;
  } rows[] = {
      {"ReportHeaderBand", 0, platform::clBlue, {}},
      {"PageHeaderBand", 0, platform::clBlue, {}},
      {"ByCityHeader", 1, platform::clGreen, {"5,10-9,10", "5,10-5,20"}},
      {"DetailAbove", 3, platform::clBlack, {"25,10-29,10", "25,10-25,20", "5,-1-5,20"}},
      {"DetailBand", 2, platform::clBlue, {"15,10-19,10", "5,-1-5,20"}},
      {"ItemsHeader",
       4,
       platform::clGreen,
       {"35,10-39,10", "35,10-35,20", "25,-1-25,20", "5,-1-5,20"}},
      {"Items", 3, platform::clMaroon, {"25,10-29,10", "25,10-25,-1", "5,-1-5,20"}},
      {"ItemsFooter", 4, platform::clGreen, {"35,10-39,10", "35,10-35,-1", "5,-1-5,20"}},
      {"ByCityFooter", 1, platform::clGreen, {"5,10-9,10", "5,10-5,-1"}},
      {"PageFooterBand", 0, platform::clBlue, {}},
      {"ReportFooterBand", 0, platform::clBlue, {}},
  };
  QStringList order;
  for (TJexBand* b : Page->Bands())
    order << b->Name();
  // The print order is checked first, so the row table below describes the bands in the order they
  // are drawn.
  ASSERT_EQ(order, (QStringList{"ReportHeaderBand", "PageHeaderBand", "ByCityHeader", "DetailAbove",
                                "DetailBand", "ItemsHeader", "Items", "ItemsFooter", "ByCityFooter",
                                "PageFooterBand", "ReportFooterBand"}));
  // Depth d puts the text at 10*d + 2 and the stub from x 10*(d-1)+5 to +9 at y 10. ByCityHeader,
  // at depth 1, gives text at 12 and a stub from 5 to 9 that drops to y 20. The last band of a
  // level turns its line up to y -1 instead, and x 5 or 25 carry through lines for enclosing
  // levels. Rows at depth 0 draw no lines.
  for (const auto& r : rows) {
    TJexBand* band = BandNamed(QString::fromLatin1(r.Band));
    ASSERT_NE(band, nullptr) << r.Band;
    // The depth TreeDepth returns must agree with the indentation the drawn row uses.
    EXPECT_EQ(TRyxOverview::TreeDepth(Page, band), r.Depth) << r.Band;
    const TTreeRow row = DrawRow(Page, band);
    EXPECT_EQ(row.TextX, 10 * r.Depth + 2) << r.Band;
    EXPECT_EQ(row.Colour, r.Colour) << r.Band;
    EXPECT_EQ(row.Lines, r.Lines) << r.Band;
  }
}

TEST_F(OverviewTest, GroupLevelOutsideTheGroupListEndsTheTreeLines) {
  TJexGroup* group = BuildGroupedPage();
  // A group level of 5 is outside the page's group list.
  group->SetLevelDirect(5);
  const TTreeRow row = DrawRow(Page, BandNamed(QStringLiteral("ByCityFooter")));
  // That level puts the footer at depth 6, with text at 62, a stub from 55 to 59 turning up, and a
  // single through line at x 45.
  EXPECT_EQ(row.TextX, 10 * 6 + 2);
  EXPECT_EQ(row.Lines, (QStringList{"55,10-59,10", "55,10-55,-1", "45,-1-45,20"}));
}

// ---------------------------------------------------------------------------------------------
// Label properties

TEST_F(OverviewTest, TheTypeColumnHoldsEveryLabelClassName) {
  // TComponentPtr frees the overview when the test ends.
  platform::TComponentPtr<TRyxOverview> overview(TComponent::Create<TRyxOverview>(nullptr));
  TJexvarlabel* type = nullptr;
  // The type column is the variable label whose variable is named "LabelType"; the loop scans
  // every component the overview owns.
  for (int i = 0; i < overview->ComponentCount(); ++i)
    if (auto* label = dynamic_cast<TJexvarlabel*>(overview->Components(i));
        label && label->Variable() && label->Variable()->Name() == QLatin1String("LabelType"))
      type = label;
  ASSERT_NE(type, nullptr);
  // Names are measured at the label's own resolution and font, so widths compare with the label's
  // width in the same units.
  const std::unique_ptr<platform::TCanvas> canvas =
      platform::CreateMeasureCanvas(type->PixelsPerInch());
  canvas->SetFont(type->Font());
  for (const char* name : {"TJexTotalvarLabel", "TJexVerticalDivider", "TJexRichTextLabel",
                           "TJexBarCodeLabel", "TJexCustomLabel"})
    EXPECT_LE(canvas->TextWidth(QString::fromLatin1(name)),
              type->Width() - 2 * type->BorderMargin())
        << name;
  // The column stays inside the printable width of the overview's page.
  EXPECT_LE(type->Left() + type->Width(), overview->ReportPage()->getpagewidth());
}

TEST_F(OverviewTest, EachLabelKindListsItsOwnProperties) {
  TJexBand* detail = Page->Detail();
  TJexExprVar* x = AddVar(QStringLiteral("X"));
  auto* total = TComponent::Create<TJexTotalvar>(Root);
  total->SetName(QStringLiteral("SumX"));
  total->SetParent(Page);

  auto* var = AddLabel<TJexvarlabel>(detail, QStringLiteral("V"));
  var->SetCaption(QStringLiteral("Total"));
  platform::TStringList lines;
  lines.Add(QStringLiteral("a"));
  lines.Add(QStringLiteral("b"));
  // The string list is a local of the test and lives until the checks below are done.
  var->SetLines(&lines);
  var->SetVariable(x);
  auto* formatted = AddLabel<TJexvarlabel>(detail, QStringLiteral("F"));
  formatted->DataFormat()->SetDisplayFormat(QStringLiteral("#,##0.00"));
  auto* text = AddLabel<TJexTextLabel>(detail, QStringLiteral("T"));
  text->SetCaption(QStringLiteral("Title"));
  auto* shape = AddLabel<TJexShape>(detail, QStringLiteral("S"));
  shape->SetShapeType(sstEllipse);
  auto* line = AddLabel<TJexLine>(detail, QStringLiteral("L"));
  line->SetLineType(ltVertical);
  auto* bar = AddLabel<TJexBarCodeLabel>(detail, QStringLiteral("B"));
  bar->SetBarCodeType(bct2of5);
  auto* image = AddLabel<TJexImageLabel>(detail, QStringLiteral("I"));
  image->SetVariable(x);
  auto* check = AddLabel<TJexCheckLabel>(detail, QStringLiteral("C"));
  check->SetCheckStyle(csCheck);
  auto* autoTotal = AddLabel<TJexTotalvarLabel>(detail, QStringLiteral("TA"));
  autoTotal->SetTotalVariable(total);
  autoTotal->SetTotalType(ttCount);
  auto* fixedTotal = AddLabel<TJexTotalvarLabel>(detail, QStringLiteral("TF"));
  fixedTotal->SetAutoLevel(false);
  fixedTotal->SetLevel(Page->Foot()->Updatelevel());
  auto* unsetTotal = AddLabel<TJexTotalvarLabel>(detail, QStringLiteral("TU"));
  unsetTotal->SetAutoLevel(false);

  // Both lists are joined and ended with carriage returns, one row per line. The two lines of
  // "Lines" put "a" and "b" beside "Lines" and a blank property, so the property list reads
  // "Caption\rLines\r\rVariable\r".
  const QString cr = QString(QChar(13));
  const QString footLevel = Page->Foot()->Updatelevel()->Name();
  // Format is the format column's text. It is empty for labels without a data format, the display
  // format when one is set, and "ffNumber 15 2" for total labels. An unset total variable reads
  // "Undefined", an unset level "Not assigned", and a total label with AutoLevel left on shows
  // "AutoLevel".
  const struct {
    TJexLabel* Label;
    QStringList Properties, Values;
    QString Format;
  } cases[] = {
      {var, {"Caption", "Lines", "", "Variable"}, {"Total", "a", "b", "X"}, "ffGeneral 15 0"},
      {formatted, {"DisplayFormat"}, {"#,##0.00"}, "#,##0.00"},
      {text, {"Caption"}, {"Title"}, ""},
      {shape, {"ShapeType"}, {"sstEllipse"}, ""},
      {line, {"LineType"}, {"ltVertical"}, ""},
      {bar, {"BarCodeType", "Variable"}, {"bct2of5", "Not assigned"}, ""},
      {image, {"Variable"}, {"X"}, ""},
      {check, {"CheckStyle", "Variable"}, {"csCheck", "Not assigned"}, ""},
      {autoTotal,
       {"Level", "Total Variable", "TotalType"},
       {"AutoLevel", "SumX", "ttCount"},
       "ffNumber 15 2"},
      {fixedTotal,
       {"Level", "Total Variable", "TotalType"},
       {footLevel, "Undefined", "ttSum"},
       "ffNumber 15 2"},
      {unsetTotal,
       {"Level", "Total Variable", "TotalType"},
       {"Not assigned", "Undefined", "ttSum"},
       "ffNumber 15 2"},
  };
  for (const auto& c : cases) {
    QString properties, values;
    TRyxOverview::LabelProperties(c.Label, properties, values);
    EXPECT_EQ(properties, c.Properties.join(cr) + cr) << c.Label->Name().toStdString();
    EXPECT_EQ(values, c.Values.join(cr) + cr) << c.Label->Name().toStdString();
    EXPECT_EQ(TRyxOverview::LabelFormatText(c.Label), c.Format) << c.Label->Name().toStdString();
  }
}

// ---------------------------------------------------------------------------------------------
// Example forms, PDF and picture

QString Program(const char* Name) {
  // Turns a plain ASCII program name into the QString RunProgram takes.
  return QString::fromLatin1(Name);
}

TEST_F(OverviewTest, ExampleFormsShowEveryBandAndGroup) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The script writes the example forms into the temporary directory, with 40 rows.
  const auto made = process_test::RunProgram(
      Program("python3"), {QStringLiteral(RYX_EXAMPLES_SCRIPT), dir.path(), "--rows", "40"});
  ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  const QString previous = QDir::currentPath();
  for (const char* name : {"grouped-list.form", "master-detail.form"}) {
    SCOPED_TRACE(name);
    // Only Open runs with the temporary directory as the current one. The previous directory is
    // restored before the ASSERT below, so a failed check cannot return with it still changed.
    QDir::setCurrent(dir.path());
    platform::TFormDesigner* module = Session->Open(dir.filePath(QString::fromLatin1(name)));
    QDir::setCurrent(previous);
    TJexReport* report = nullptr;
    // The first TJexReport the form's root owns is used.
    for (int i = 0; i < module->GetRoot()->ComponentCount() && !report; ++i)
      report = dynamic_cast<TJexReport*>(module->GetRoot()->Components(i));
    ASSERT_NE(report, nullptr);
    // The fixture's Report and Page are replaced, so Run documents this form's page.
    Report = report;
    Page = report->Page();
    ASSERT_NE(Page, nullptr);
    const QStringList all = AllTexts(Run());
    QStringList tree{QStringLiteral("Band Tree")}, blocks;
    int groupLines = 0;
    for (TJexBand* b : Page->Bands()) {
      tree << b->BandName();
      // Only a band that is its group's header has a group line above its block, so footers add
      // none.
      if (TJexGroup* g = TRyxOverview::TreeGroup(Page, b); g && g->Header() == b) {
        blocks << QStringLiteral("Group Name") << g->Name();
        ++groupLines;
      }
      blocks << QStringLiteral("Band Name") << b->Name();
    }
    EXPECT_TRUE(InOrder(all, tree + blocks)) << all.join('|').toStdString();
    EXPECT_EQ(all.count(QStringLiteral("Group Name")), groupLines);
    EXPECT_TRUE(InOrder(all, {"Band Count", QString::number(Page->Bands().size())}));
    EXPECT_TRUE(InOrder(all, {"DataSource", Page->DataSource()->Name()}));
  }
}

TEST_F(OverviewTest, PdfFromThePageFileReadsBack) {
  BuildGroupedPage();
  auto* label = AddLabel<TJexvarlabel>(Page->Detail(), QStringLiteral("NameLabel"));
  label->SetCaption(QStringLiteral("Total"));
  label->SetVariable(AddVar(QStringLiteral("vName")));
  Run();
  ASSERT_NE(File, nullptr);
  QTemporaryDir dir;
  const QString ryx = dir.filePath(QStringLiteral("overview.ryx"));
  const QString pdf = dir.filePath(QStringLiteral("overview.pdf"));
  // The page file is saved as a file on disk for the command-line converter.
  File->SaveToFile(ryx);
  const auto converted =
      process_test::RunProgram(QStringLiteral(RYX_CLI_PATH), {QStringLiteral("convert"), ryx, pdf});
  ASSERT_EQ(converted.ExitCode, 0) << converted.Err.toStdString();
  // With "-" as its output, pdftotext writes the text to standard output.
  const auto text = process_test::RunProgram(Program("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_EQ(text.ExitCode, 0) << text.Err.toStdString();
  // Whitespace is collapsed to single spaces, so a caption and its value, such as "Group Name
  // ByCity", match as one phrase.
  const QString joined = text.Out.simplified();
  for (const char* wanted :
       {"Report Overview Documentation", "Page Setup Information", "Band Tree", "ByCityHeader",
        "Group Name ByCity", "Grouped On vCity", "Band Name DetailBand", "DataSouce Empty",
        "NameLabel", "TJexvarlabel", "Caption", "Total", "vName", "Label Count", "Band Count"})
    EXPECT_TRUE(joined.contains(QString::fromLatin1(wanted))) << wanted;

  // The first page as a picture for a person to look at.
  const QString png = QStringLiteral(RYX_TEST_OUTPUT_DIR "/RyxOView-overview.png");
  // For a PNG target the converter writes one file per page with a page suffix; only page 1 is
  // checked.
  const auto picture =
      process_test::RunProgram(QStringLiteral(RYX_CLI_PATH), {QStringLiteral("convert"), ryx, png});
  // EXPECT is used so that the file check below still runs when the exit code is wrong.
  EXPECT_EQ(picture.ExitCode, 0) << picture.Err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral(RYX_TEST_OUTPUT_DIR "/RyxOView-overview-1.png")));
}

TEST(OverviewColorText, NamesConstantsAndWritesOtherColoursInHex) {
  // Colours with a named constant print the name. Other colours print "$" and eight hex digits, so
  // 0x123456 reads "$00123456".
  EXPECT_EQ(TRyxOverview::ColorText(platform::clWhite), QStringLiteral("clWhite"));
  EXPECT_EQ(TRyxOverview::ColorText(platform::clBtnFace), QStringLiteral("clBtnFace"));
  EXPECT_EQ(TRyxOverview::ColorText(0x123456), QStringLiteral("$00123456"));
}

} // namespace
