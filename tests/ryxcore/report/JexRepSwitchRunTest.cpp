// Whole reports run headless, one row per band or page switch: overlays with and without margins
// and their order, the page border, the page-break events, sub band and sub-data band order,
// keeping a stretching band together, a single-record page, a page filter, print-when, reserved
// space, a band's colour fill, group page breaks, the group break event and a group's value
// test, closing the data the report opened, and the report header's page. Each row builds a small
// report, runs it and holds the decoded page file (texts with their positions, filled rectangles,
// page settings) against what the switch makes the pages show. Positions are pixels at 96 ppi on a
// Letter page with half-inch margins.
#include "ReportFixture.h"

#include "ryxcore/output/RyxSetup.h"

#include "platform/printers/DeviceMode.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}

namespace {

using namespace report_test;
using namespace ryx;

constexpr int Margin = TReportFixture::Ppi / 2;   // the top and left margins
constexpr int BandHeight = 20;                    // every band the fixture makes
constexpr int FirstBandTop = Margin + BandHeight; // below the page header
// A text label draws its text at the label's bottom less its border margin, and its left plus
// the border margin; the fixture's labels are 17 px high and start 10 px into their band.
constexpr int LabelBase = 17 - 2;
constexpr int LabelLeft = 10 + 2;
constexpr int PageWidth = 15 * TReportFixture::Ppi / 2; // 7.5 in printable
constexpr int PageBottom = Margin + TReportFixture::PrintHeight;
// Rows of 20 px between a 20 px page header and a 20 px page footer: a band that would end on
// the footer's top moves on, so 45 fit on a page.
constexpr int RowsPerPage = 45;

// One filled rectangle of a page (device px) with the brush's colour.
struct TFill {
  int Left, Top, Right, Bottom;
  platform::COLORREF Color;
  bool operator==(const TFill&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TFill& f) {
  return os << "(" << f.Left << "," << f.Top << ")-(" << f.Right << "," << f.Bottom << ") #"
            << std::hex << f.Color << std::dec;
}

// A report with its switches set, run once; handlers note what they saw in Seen.
struct TSwitchCase {
  TReportFixture F;
  std::vector<TPageTexts> Pages;
  std::vector<int> Seen;

  // Every row prints portrait: a page setup that leaves the orientation to the printer would
  // take whatever an earlier run left there.
  TSwitchCase() { F.Page->PageSetup()->SetOrientation(poPortrait); }

  int Id() const { return F.Data->FieldByName(QStringLiteral("Id"))->AsInteger(); }

  void NamesInDetail() {
    F.VarLabel(F.Detail, F.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  }

  std::vector<TFill> Fills(int Page) const {
    platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, 96, 96));
    F.File->PlayPage(&dc, Page);
    std::vector<TFill> out;
    for (const auto& r : dc.DrawRecords())
      if (r.Op == QLatin1String("FillRect") && r.Args.size() == 4)
        out.push_back({static_cast<int>(r.Args[0]), static_cast<int>(r.Args[1]),
                       static_cast<int>(r.Args[2]), static_cast<int>(r.Args[3]),
                       r.State.LogBrush.lbColor});
    return out;
  }

  // The Detail texts ("NameN") of each page, in order.
  std::vector<QStringList> NamesPerPage() const {
    std::vector<QStringList> out;
    for (const auto& page : Pages)
      out.push_back(Texts(page).filter(QRegularExpression(QStringLiteral("^Name\\d+$"))));
    return out;
  }

  // Where Text is drawn on a page (0-based); -1 when it is not there.
  int YOf(int Page, const QString& Text) const {
    for (const auto& t : Pages[static_cast<size_t>(Page)])
      if (t.Text == Text) return t.Y;
    return -1;
  }
};

// The lines of a page: texts drawn in pieces on one baseline (a memo's) joined.
QStringList Lines(const TPageTexts& Page) {
  QStringList out;
  int lastY = -1;
  for (const auto& t : Page) {
    if (t.Y == lastY && !out.isEmpty())
      out.last() += t.Text;
    else
      out << t.Text;
    lastY = t.Y;
  }
  return out;
}

QStringList NameRange(int From, int To) {
  QStringList out;
  for (int i = From; i <= To; ++i)
    out << QStringLiteral("Name%1").arg(i);
  return out;
}

// The y at which the text of the n-th band (0-based) below the page header is drawn.
constexpr int RowTextY(int n) {
  return FirstBandTop + n * BandHeight + LabelBase;
}

TJexOverlayBand* AddOverlay(TSwitchCase& c, bool First, bool UseMargins, int Left, int Top) {
  auto* overlay = c.F.AddBandOf<TJexOverlayBand>(QStringLiteral("Overlay"), 20, true);
  overlay->SetFirst(First);
  overlay->SetUseMargins(UseMargins);
  overlay->SetLeftOffset(Left);
  overlay->SetTopOffset(Top);
  c.F.TextLabel(overlay, QStringLiteral("OV"));
  return overlay;
}

// A stretching detail band with a memo: 40 one-line records ("R1" ...) and then one of 12 lines
// ("K1" ...), which no longer fits in what is left of the first page but fits on an empty one.
void FortyLinesThenALongMemo(TSwitchCase& c) {
  c.F.Data->FieldDefs()->Add(QStringLiteral("Notes"), platform::ftMemo);
  c.F.Data->CreateDataSet();
  for (int i = 1; i <= 40; ++i)
    c.F.Data->AppendRecord({QStringLiteral("R%1").arg(i)});
  QStringList lines;
  for (int i = 1; i <= 12; ++i)
    lines << QStringLiteral("K%1").arg(i);
  c.F.Data->AppendRecord({lines.join(QLatin1Char('\n'))});
  c.F.Data->First();
  c.F.Detail->SetStretch(true);
  auto* memo =
      c.F.VarLabel(c.F.Detail, c.F.DBVar(QStringLiteral("vNotes"), QStringLiteral("Notes")));
  memo->SetWrapText(true);
  memo->SetStretch(true);
}

// Two groups over 8 records: the outer one on the city (changing every 4 records), the inner one
// on pairs of records; the inner header asks for a new page, or (OnSubBand) a sub band below it
// does ("IS").
void NestedGroupsWithAPageBreakingInnerHeader(TSwitchCase& c, bool OnSubBand = false) {
  c.F.FillRows(8, 4);
  auto* outer = c.F.AddGroup(QStringLiteral("Outer"),
                             c.F.DBVar(QStringLiteral("vCity"), QStringLiteral("City")));
  auto* pair = c.F.ExprVar(QStringLiteral("vPair"), c.F.Detail,
                           [&c](TJexVar* v) { v->SetAsString(QString::number((c.Id() + 1) / 2)); });
  auto* inner = c.F.AddGroup(QStringLiteral("Inner"), pair);
  c.F.TextLabel(outer->Header(), QStringLiteral("OH"));
  c.F.TextLabel(inner->Header(), QStringLiteral("IH"));
  if (OnSubBand) {
    auto* sub = c.F.AddBandOf<TJexSubBand>(QStringLiteral("InnerSub"), BandHeight, false);
    sub->SetBand(inner->Header());
    c.F.TextLabel(sub, QStringLiteral("IS"));
    sub->SetNewPage(true);
  } else {
    inner->Header()->SetNewPage(true);
  }
  c.NamesInDetail();
}

// A band of kind B attached to To, showing Text.
template <class B> B* Attached(TSwitchCase& c, const char* Name, TJexBand* To) {
  auto* band = c.F.AddBandOf<B>(QLatin1String(Name), BandHeight, false);
  band->SetBand(To);
  c.F.TextLabel(band, QLatin1String(Name));
  return band;
}

// A group over four records whose header and footer show "GH" and "GF".
TJexGroup* GroupOverFourRecords(TSwitchCase& c, TJexVar* Variable) {
  c.F.FillRows(4);
  auto* group = c.F.AddGroup(QStringLiteral("G"), Variable);
  c.F.TextLabel(group->Header(), QStringLiteral("GH"));
  c.F.TextLabel(group->Footer(), QStringLiteral("GF"));
  c.NamesInDetail();
  return group;
}

// 100 records; each detail band keeps room for two report footers of FootHeight px and 5 px.
void ReserveTwoFootersAndFivePixels(TSwitchCase& c, int FootHeight) {
  c.F.FillRows(100);
  c.NamesInDetail();
  c.F.Foot->SetHeight(FootHeight);
  TJexReserveSpace* reserve = c.F.Detail->ReserveSpace();
  reserve->SetBand(c.F.Foot);
  reserve->SetBandCount(2);
  reserve->SetSpace(5);
}

void FortyTwoRowsAPage(const TSwitchCase& c) {
  ASSERT_EQ(c.Pages.size(), 3u);
  EXPECT_EQ(c.NamesPerPage()[0], NameRange(1, 42));
  EXPECT_EQ(c.NamesPerPage()[1], NameRange(43, 84));
}

// The texts of four records broken into two groups after the second.
const QStringList TwoGroupsOfTwo = {"GH", "Name1", "Name2", "GF", "GH", "Name3", "Name4", "GF"};

struct TSwitchRow {
  const char* Name;
  void (*Setup)(TSwitchCase&);
  void (*Check)(const TSwitchCase&);
};

const TSwitchRow Rows[] = {
    {"OverlayWithMarginsOpensEveryPage",
     [](TSwitchCase& c) {
       c.F.FillRows(100);
       c.F.TextLabel(c.F.PageHead, QStringLiteral("Title"));
       c.NamesInDetail();
       AddOverlay(c, true, true, 30, 40);
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 3u);
       for (const auto& page : c.Pages) {
         // Printed before the page header, its offsets counted from the printable area.
         ASSERT_EQ(Texts(page).mid(0, 2), (QStringList{"OV", "Title"}));
         EXPECT_EQ(page[0].X, Margin + 30 + LabelLeft);
         EXPECT_EQ(page[0].Y, Margin + 40 + LabelBase);
       }
     }},
    {"OverlayOnPaperClosesEveryPage",
     [](TSwitchCase& c) {
       c.F.FillRows(100);
       c.NamesInDetail();
       c.F.TextLabel(c.F.PageFoot, QStringLiteral("PF"));
       AddOverlay(c, false, false, 0, 0);
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 3u);
       for (const auto& page : c.Pages) {
         // After the page footer, at the paper's top left corner.
         ASSERT_EQ(Texts(page).mid(page.size() - 2), (QStringList{"PF", "OV"}));
         EXPECT_EQ(page.back().X, LabelLeft);
         EXPECT_EQ(page.back().Y, LabelBase);
       }
     }},
    {"SingleBorderAroundThePrintableAreaOfEveryPage",
     [](TSwitchCase& c) {
       c.F.FillRows(100);
       c.NamesInDetail();
       c.F.Page->SetBorderType(btSingle);
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 3u);
       // Four one-pixel edges of a rectangle 719 px wide and 960 px high at the margins.
       const int right = Margin + PageWidth - 1;
       const std::vector<TFill> border = {{Margin, Margin, right + 1, Margin + 1, 0},
                                          {right, Margin, right + 1, PageBottom, 0},
                                          {Margin, Margin, Margin + 1, PageBottom, 0},
                                          {Margin, PageBottom, right + 1, PageBottom + 1, 0}};
       for (int p = 1; p <= 3; ++p) {
         const std::vector<TFill> fills = c.Fills(p);
         for (const TFill& edge : border)
           EXPECT_EQ(std::count(fills.begin(), fills.end(), edge), 1) << "page " << p << edge;
       }
     }},
    {"BeforeNewPageRefusingAfterMakingRoomKeepsTheBandOnThePage",
     [](TSwitchCase& c) {
       c.F.FillRows(50);
       c.NamesInDetail();
       c.F.Page->OnBeforeNewPage = [&c](TJexPage* page, bool& doNewPage) {
         c.Seen.push_back(page->YPos());
         if (c.Seen.size() > 1) return;
         doNewPage = false;
         page->SetYPos(page->YPos() - BandHeight);
       };
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 2u);
       EXPECT_EQ(c.NamesPerPage()[0], NameRange(1, RowsPerPage + 1));
       // The band that did not fit prints over the last one, in the room the handler made.
       EXPECT_EQ(c.YOf(0, QStringLiteral("Name46")), RowTextY(RowsPerPage - 1));
       EXPECT_EQ(c.NamesPerPage()[1], NameRange(RowsPerPage + 2, 50));
       EXPECT_EQ(c.Seen, (std::vector<int>{FirstBandTop + RowsPerPage * BandHeight,
                                           FirstBandTop + RowsPerPage * BandHeight}));
     }},
    {"BeforeNewPageRefusingWithoutRoomBreaksAnyway",
     [](TSwitchCase& c) {
       c.F.FillRows(50);
       c.NamesInDetail();
       c.F.Page->OnBeforeNewPage = [&c](TJexPage* page, bool& doNewPage) {
         c.Seen.push_back(page->YPos());
         doNewPage = false;
       };
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 2u);
       EXPECT_EQ(c.NamesPerPage()[0], NameRange(1, RowsPerPage));
       EXPECT_EQ(c.NamesPerPage()[1], NameRange(RowsPerPage + 1, 50));
       EXPECT_EQ(c.YOf(1, QStringLiteral("Name46")), RowTextY(0));
       EXPECT_EQ(c.Seen, std::vector<int>{FirstBandTop + RowsPerPage * BandHeight});
     }},
    {"NewPageHandlerSettingsGoWithTheNewPage",
     [](TSwitchCase& c) {
       c.F.FillRows(100);
       c.NamesInDetail();
       c.F.Page->OnNewPage = [&c](TJexGrouppage* page, platform::TObject* output, int number) {
         EXPECT_NE(output, nullptr);
         c.Seen.push_back(number);
         if (number == 2) page->PageSetup()->SetOrientation(poLandscape);
       };
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 3u);
       EXPECT_EQ(c.Seen, (std::vector<int>{2, 3}));
       // The page file records each page's orientation with the page.
       std::vector<int> orientations;
       for (int p = 1; p <= 3; ++p) {
         TRyxPrinterSetup setup;
         ASSERT_TRUE(c.F.File->GetPagePrinterInfo(setup, p)) << "page " << p;
         orientations.push_back(setup.Orientation());
       }
       EXPECT_EQ(orientations,
                 (std::vector<int>{platform::DMORIENT_PORTRAIT, platform::DMORIENT_LANDSCAPE,
                                   platform::DMORIENT_LANDSCAPE}));
     }},
    {"SubBandsPrintAboveAndBelowTheirBandLaterRegisteredFirstOnEqualOrders",
     [](TSwitchCase& c) {
       c.F.FillRows(2);
       c.NamesInDetail();
       // Registered in this order; A1 and A2 share an order, as do B2 and B3 below; B1 comes
       // after both by order.
       const struct {
         const char* Name;
         bool Above;
         int Order;
       } subs[] = {
           {"A1", true, 0}, {"B1", false, 1}, {"A2", true, 0}, {"B2", false, 0}, {"B3", false, 0}};
       for (const auto& s : subs) {
         auto* sub = c.F.AddBandOf<TJexSubBand>(QLatin1String(s.Name), BandHeight, false);
         sub->SetBand(c.F.Detail);
         sub->SetAbove(s.Above);
         sub->SetOrder(s.Order);
         c.F.TextLabel(sub, QLatin1String(s.Name));
       }
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 1u);
       const QStringList order = {"A2", "A1", "Name1", "B3", "B2", "B1",
                                  "A2", "A1", "Name2", "B3", "B2", "B1"};
       ASSERT_EQ(Texts(c.Pages[0]), order);
       for (int i = 0; i < order.size(); ++i)
         EXPECT_EQ(c.Pages[0][static_cast<size_t>(i)].Y, RowTextY(i)) << i;
     }},
    {"KeepTogetherMovesAStretchingBandWholeToTheNextPage",
     [](TSwitchCase& c) {
       FortyLinesThenALongMemo(c);
       c.F.Detail->SetKeepTogether(true);
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 2u);
       EXPECT_EQ(Lines(c.Pages[0]).back(), QStringLiteral("R40"));
       const QStringList second = Lines(c.Pages[1]);
       EXPECT_EQ(second.front(), QStringLiteral("K1"));
       EXPECT_EQ(second.back(), QStringLiteral("K12"));
       EXPECT_EQ(second.size(), 12);
       // It starts where the first band of a page starts.
       EXPECT_EQ(c.Pages[1].front().Y, c.Pages[0].front().Y);
     }},
    {"WithoutKeepTogetherAStretchingBandStartsOnThePageAndContinues",
     [](TSwitchCase& c) { FortyLinesThenALongMemo(c); },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 2u);
       const QStringList first = Lines(c.Pages[0]);
       ASSERT_TRUE(InOrder(first, {"R40", "K1"})) << first.join(QLatin1Char(',')).toStdString();
       EXPECT_FALSE(first.contains(QStringLiteral("K12")));
       const QStringList second = Lines(c.Pages[1]);
       EXPECT_NE(second.front(), QStringLiteral("K1"));
       EXPECT_EQ(second.back(), QStringLiteral("K12"));
       EXPECT_EQ(first.size() + second.size(), 40 + 12);
     }},
    {"SingleRecordPagePrintsOnlyTheCurrentRecord",
     [](TSwitchCase& c) {
       c.F.FillRows(5);
       c.NamesInDetail();
       c.F.Page->SetDataRange(drSingleRecord);
       c.F.Data->First();
       c.F.Data->Next();
       c.F.Data->Next();
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 1u);
       EXPECT_EQ(Texts(c.Pages[0]), QStringList{"Name3"});
       EXPECT_EQ(c.F.Data->RecNo(), 3);
     }},
    {"PageFilterRejectingTheFirstRecordStartsAtTheFirstAccepted",
     [](TSwitchCase& c) {
       c.F.FillRows(6);
       c.NamesInDetail();
       c.F.Page->OnDataFilter = [&c](platform::TObject*, bool& accept) {
         if (c.Id() % 2 == 0) accept = true;
       };
       c.F.Page->OnAfterDataSkip = [&c](TJexGrouppage*) { c.Seen.push_back(c.Id()); };
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 1u);
       EXPECT_EQ(Texts(c.Pages[0]), (QStringList{"Name2", "Name4", "Name6"}));
       EXPECT_EQ(c.Pages[0][0].Y, RowTextY(0));
       EXPECT_EQ(c.Seen, (std::vector<int>{2, 4, 6}));
     }},
    {"PrintWhenStartsFalseAndAnExceptionCountsFalse",
     [](TSwitchCase& c) {
       c.F.FillRows(6);
       c.NamesInDetail();
       c.F.Detail->OnPrintWhen = [&c](TJexBand*, bool& print) {
         if (c.Id() == 3) throw platform::Exception(QStringLiteral("no record 3"));
         if (c.Id() % 2 == 1) print = true;
       };
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 1u);
       // A band that does not print takes no room.
       EXPECT_EQ(Texts(c.Pages[0]), (QStringList{"Name1", "Name5"}));
       EXPECT_EQ(c.Pages[0][1].Y, RowTextY(1));
     }},
    // 65 px stay free below each detail band: the 43rd would leave only 60.
    {"ReserveSpaceKeepsBandHeightTimesCountPlusSpaceFree",
     [](TSwitchCase& c) { ReserveTwoFootersAndFivePixels(c, 30); }, FortyTwoRowsAPage},
    {"BandColourFillsFromOnePixelBelowItsTopToTheRightEdge",
     [](TSwitchCase& c) {
       c.F.FillRows(2);
       c.NamesInDetail();
       c.F.Detail->SetColor(platform::clYellow);
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 1u);
       const platform::COLORREF yellow = platform::ColorToRGB(platform::clYellow);
       const int right = Margin + PageWidth - 1;
       // Only the detail band is filled; the white page header and footer are not.
       EXPECT_EQ(c.Fills(1), (std::vector<TFill>{
                                 {Margin, FirstBandTop + 1, right, FirstBandTop + 21, yellow},
                                 {Margin, FirstBandTop + 21, right, FirstBandTop + 41, yellow}}));
     }},
    {"WithoutGroupPageBreaksOnlyTheOutermostBrokenHeaderBreaksThePage",
     [](TSwitchCase& c) { NestedGroupsWithAPageBreakingInnerHeader(c); },
     [](const TSwitchCase& c) {
       EXPECT_EQ(c.NamesPerPage(),
                 (std::vector<QStringList>{NameRange(1, 2), NameRange(3, 6), NameRange(7, 8)}));
       ASSERT_EQ(c.Pages.size(), 3u);
       EXPECT_TRUE(InOrder(Texts(c.Pages[1]), {"Name4", "OH", "IH", "Name5"}));
     }},
    {"GroupPageBreaksLetInnerHeadersBreakThePageToo",
     [](TSwitchCase& c) {
       NestedGroupsWithAPageBreakingInnerHeader(c);
       c.F.Page->SetGroupPageBreaks(true);
     },
     [](const TSwitchCase& c) {
       // Every inner header opens a page, the first one too; an outer header that breaks with
       // it stays at the end of the page before.
       EXPECT_EQ(c.NamesPerPage(),
                 (std::vector<QStringList>{
                     {}, NameRange(1, 2), NameRange(3, 4), NameRange(5, 6), NameRange(7, 8)}));
       ASSERT_EQ(c.Pages.size(), 5u);
       EXPECT_EQ(Texts(c.Pages[0]), QStringList{"OH"});
       EXPECT_EQ(Texts(c.Pages[2]).back(), QStringLiteral("OH"));
       for (size_t p = 1; p < c.Pages.size(); ++p)
         EXPECT_EQ(Texts(c.Pages[p]).front(), QStringLiteral("IH")) << p;
     }},
    {"CheckBrokenForcesAndSuppressesGroupBreaks",
     [](TSwitchCase& c) {
       c.F.FillRows(6, 2);
       auto* group = c.F.AddGroup(QStringLiteral("G"),
                                  c.F.DBVar(QStringLiteral("vCity"), QStringLiteral("City")));
       c.F.TextLabel(group->Header(), QStringLiteral("GH"));
       c.F.TextLabel(group->Footer(), QStringLiteral("GF"));
       c.NamesInDetail();
       group->OnCheckBroken = [&c, group](platform::TObject*) {
         if (c.Id() == 2) group->SetBroken(true);  // same city
         if (c.Id() == 3) group->SetBroken(false); // a new city
       };
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 1u);
       EXPECT_EQ(Texts(c.Pages[0]), (QStringList{"GH", "Name1", "GF", "GH", "Name2", "Name3",
                                                 "Name4", "GF", "GH", "Name5", "Name6", "GF"}));
     }},
    {"OverlaysOfEqualOrderLaterRegisteredFirst",
     [](TSwitchCase& c) {
       c.F.FillRows(1);
       c.NamesInDetail();
       // Registered in this order, all of one order: opening O1, O2, closing C1, C2.
       const struct {
         const char* Name;
         bool First;
       } overlays[] = {{"O1", true}, {"C1", false}, {"O2", true}, {"C2", false}};
       for (const auto& o : overlays) {
         auto* overlay = c.F.AddBandOf<TJexOverlayBand>(QLatin1String(o.Name), BandHeight, true);
         overlay->SetFirst(o.First);
         overlay->SetOrder(0);
         c.F.TextLabel(overlay, QLatin1String(o.Name));
       }
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 1u);
       EXPECT_EQ(Texts(c.Pages[0]), (QStringList{"O2", "O1", "Name1", "C2", "C1"}));
     }},
    {"SubDataBandsOfEqualOrderEarlierRegisteredFirst",
     [](TSwitchCase& c) {
       c.F.FillRows(2);
       c.NamesInDetail();
       // One record of its own for each, so that each prints once a detail record.
       auto* items = platform::TComponent::Create<platform::TMemDataSet>(c.F.Form);
       items->FieldDefs()->Add(QStringLiteral("Item"), platform::ftString, 10);
       items->CreateDataSet();
       items->AppendRecord({QStringLiteral("i1")});
       auto* source = platform::TComponent::Create<platform::TDataSource>(c.F.Form);
       source->SetDataSet(items);
       for (const char* name : {"S1", "S2"}) {
         auto* sub = Attached<TJexSubDataBand>(c, name, c.F.Detail);
         sub->SetDataSource(source);
         sub->SetOrder(0);
       }
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 1u);
       EXPECT_EQ(Texts(c.Pages[0]), (QStringList{"Name1", "S1", "S2", "Name2", "S1", "S2"}));
     }},
    {"WithoutGroupPageBreaksBandsBelowAnInnerHeaderFollowIt",
     [](TSwitchCase& c) { NestedGroupsWithAPageBreakingInnerHeader(c, true); },
     [](const TSwitchCase& c) {
       // The sub band breaks the page where the inner header alone broke; with an outer break
       // in the same record it keeps its place.
       EXPECT_EQ(c.NamesPerPage(),
                 (std::vector<QStringList>{NameRange(1, 2), NameRange(3, 6), NameRange(7, 8)}));
       ASSERT_EQ(c.Pages.size(), 3u);
       EXPECT_TRUE(InOrder(Texts(c.Pages[0]), {"OH", "IH", "IS", "Name1"}));
       EXPECT_TRUE(InOrder(Texts(c.Pages[1]), {"IS", "Name3", "Name4", "OH", "IH", "IS", "Name5"}));
       EXPECT_EQ(Texts(c.Pages[2]).front(), QStringLiteral("IS"));
     }},
    {"GroupWithoutVariableBreaksWhereCheckBrokenSays",
     [](TSwitchCase& c) {
       TJexGroup* group = GroupOverFourRecords(c, nullptr);
       group->OnCheckBroken = [&c, group](platform::TObject*) {
         if (c.Id() == 3) group->SetBroken(true);
       };
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 1u);
       EXPECT_EQ(Texts(c.Pages[0]), TwoGroupsOfTwo);
     }},
    {"GroupValuesDifferingOnlyInCaseBreak",
     [](TSwitchCase& c) {
       GroupOverFourRecords(c, c.F.ExprVar(QStringLiteral("vKey"), c.F.Detail, [&c](TJexVar* v) {
         v->SetAsString(c.Id() <= 2 ? QStringLiteral("north") : QStringLiteral("North"));
       }));
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 1u);
       EXPECT_EQ(Texts(c.Pages[0]), TwoGroupsOfTwo);
     }},
    // 61 px stay free below each detail band: the 43rd would leave 60; without the Space term
    // 56 would be kept and it would fit.
    {"ReserveSpaceCountsItsSpaceTerm",
     [](TSwitchCase& c) { ReserveTwoFootersAndFivePixels(c, 28); }, FortyTwoRowsAPage},
    {"DataTheReportOpenedIsClosedAfterTheRun",
     [](TSwitchCase& c) {
       c.F.FillRows(3);
       c.NamesInDetail();
       c.F.Data->Close();
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 1u);
       EXPECT_EQ(c.NamesPerPage()[0], NameRange(1, 3));
       EXPECT_FALSE(c.F.Data->Active());
     }},
    {"ReportHeaderPageHasNoPageFooterAndNoClosingOverlays",
     [](TSwitchCase& c) {
       c.F.FillRows(2);
       c.NamesInDetail();
       c.F.Head->SetVisible(true);
       c.F.TextLabel(c.F.Head, QStringLiteral("RH"));
       c.F.TextLabel(c.F.PageFoot, QStringLiteral("PF"));
       AddOverlay(c, false, true, 0, 0);
     },
     [](const TSwitchCase& c) {
       ASSERT_EQ(c.Pages.size(), 2u);
       EXPECT_EQ(Texts(c.Pages[0]), QStringList{"RH"});
       EXPECT_EQ(Texts(c.Pages[1]), (QStringList{"Name1", "Name2", "PF", "OV"}));
     }},
};

void PrintTo(const TSwitchRow& Row, std::ostream* Out) {
  *Out << Row.Name;
}

class JexRepSwitchRun : public ::testing::TestWithParam<TSwitchRow> {};

TEST_P(JexRepSwitchRun, PagesShowTheSwitch) {
  TSwitchCase c;
  GetParam().Setup(c);
  c.Pages = c.F.Run();
  ASSERT_TRUE(c.F.File);
  GetParam().Check(c);
}

INSTANTIATE_TEST_SUITE_P(Rows, JexRepSwitchRun, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<TSwitchRow>& info) {
                           return std::string(info.param.Name);
                         });

} // namespace
