// Whole reports run headless: band order, group breaks, page breaks, page footers, the page
// range, two passes, no data, abort and discard, repeats and sub-data bands, checked on the
// texts of the decoded page file.
#include "ReportFixture.h"

#include "ryxcore/output/RyxStr.h"
#include "ryxcore/report/JexRep_p.h"
#include "ryxcore/report/RyxDS.h"

#include "platform/data/SqlDataSet.h"
#include "platform/forms/UiServices.h"

#include "tests/platform/forms/StdControlsSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace report_test;
using namespace ryx;

QStringList AllTexts(const std::vector<TPageTexts>& Pages) {
  QStringList out;
  for (const auto& page : Pages)
    out << Texts(page);
  return out;
}

int CountOf(const QStringList& List, const QString& Text) {
  return static_cast<int>(std::count(List.begin(), List.end(), Text));
}

// The message of the exception the report's run raises; empty when the run returns normally.
QString RunError(TReportFixture& f) {
  ryx::CustomPreview = [](TJexPage*) {};
  try {
    f.Report->Run();
  } catch (const platform::Exception& e) {
    return e.Message();
  }
  return QString();
}

// A file in the temporary folder named Stem, this process's id and Suffix.
QString TempPath(const char* Stem, const char* Suffix) {
  return QDir::temp().filePath(QStringLiteral("%1-%2%3")
                                   .arg(QLatin1String(Stem))
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QLatin1String(Suffix)));
}

// Runs the report as rich text into a temporary file named after Stem and answers the file's
// bytes (the file is removed).
QByteArray RunToRtf(TReportFixture& f, const char* Stem) {
  const QString path = TempPath(Stem, ".rtf");
  f.Page->SetOutputType(otRichText);
  f.Page->SetRtfFile(path);
  f.Report->Run();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no rich-text file written: " << path.toStdString();
    return {};
  }
  const QByteArray rtf = file.readAll();
  file.remove();
  return rtf;
}

// A sub-data band on the detail band over its own data set of Count items ("i1", "i2", ...),
// printing each item through a database variable of its level.
TJexSubDataBand* AddItemsBand(TReportFixture& f, int Count) {
  auto* items = platform::TComponent::Create<platform::TMemDataSet>(f.Form);
  items->FieldDefs()->Add(QStringLiteral("Item"), platform::ftString, 10);
  items->CreateDataSet();
  for (int i = 1; i <= Count; ++i)
    items->AppendRecord({QStringLiteral("i%1").arg(i)});
  auto* itemSource = platform::TComponent::Create<platform::TDataSource>(f.Form);
  itemSource->SetDataSet(items);
  auto* sub = f.AddBandOf<TJexSubDataBand>(QStringLiteral("Items"), 20, false);
  sub->SetBand(f.Detail);
  sub->SetDataSource(itemSource);
  auto* item = platform::TComponent::Create<TJexDBVar>(f.Form);
  item->SetName(QStringLiteral("vItem"));
  item->SetParent(f.Page);
  item->SetDataSource(itemSource);
  item->SetDataField(QStringLiteral("Item"));
  item->SetUpdateLevel(sub->Updatelevel());
  f.VarLabel(sub, item);
  return sub;
}

TEST(JexRepRun, PrintsHeadersDetailsAndFootersInBandOrder) {
  TReportFixture f;
  f.FillRows(3);
  f.TextLabel(f.PageHead, QStringLiteral("Title"));
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  f.TextLabel(f.PageFoot, QStringLiteral("Footer"));
  f.TextLabel(f.Foot, QStringLiteral("The end"));
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Texts(pages[0]),
            (QStringList{"Title", "Name1", "Name2", "Name3", "The end", "Footer"}));
  // Bands follow each other from the top margin (half an inch) down; the page footer sits at the
  // bottom of the printable area. Labels draw at their bottom edge less the border margin.
  const int labelBase = 17 - 2;
  EXPECT_EQ(pages[0][0].Y, TReportFixture::Ppi / 2 + labelBase);
  EXPECT_EQ(pages[0][1].Y, TReportFixture::Ppi / 2 + 20 + labelBase);
  EXPECT_EQ(pages[0][2].Y, TReportFixture::Ppi / 2 + 40 + labelBase);
  EXPECT_EQ(pages[0][5].Y, TReportFixture::Ppi / 2 + TReportFixture::PrintHeight - 20 + labelBase);
  EXPECT_FALSE(f.Report->Printing());
}

TEST(JexRepRun, BreaksPagesWhenTheNextBandWouldReachThePageFooter) {
  TReportFixture f;
  f.FillRows(100);
  f.TextLabel(f.PageHead, QStringLiteral("Title"));
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  f.PageNumberInFooter(false);
  const auto pages = f.Run();
  // 960 px printable, 20 px page header, 20 px page footer: a detail band that would end
  // exactly on the footer moves on, so 45 rows fit on a page.
  ASSERT_EQ(pages.size(), 3u);
  const QStringList first = Texts(pages[0]);
  EXPECT_EQ(first.front(), QStringLiteral("Title"));
  EXPECT_EQ(first[1], QStringLiteral("Name1"));
  EXPECT_EQ(first[45], QStringLiteral("Name45"));
  EXPECT_EQ(first.back(), QStringLiteral("Page 1"));
  EXPECT_EQ(Texts(pages[1])[1], QStringLiteral("Name46"));
  EXPECT_EQ(Texts(pages[1]).back(), QStringLiteral("Page 2"));
  EXPECT_EQ(Texts(pages[2]).back(), QStringLiteral("Page 3"));
  EXPECT_EQ(CountOf(AllTexts(pages), QStringLiteral("Title")), 3);
}

TEST(JexRepRun, GroupBreaksPrintFootersInnermostFirstThenHeaders) {
  TReportFixture f;
  f.FillRows(6, 2); // City1 x2, City2 x2, City3 x2
  auto* city = f.DBVar(QStringLiteral("vCity"), QStringLiteral("City"));
  auto* group = f.AddGroup(QStringLiteral("GroupCity"), city);
  f.VarLabel(group->Header(), city);
  f.VarLabel(group->Footer(), city);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 1u);
  // Headers see the new record, footers still the previous one.
  EXPECT_EQ(Texts(pages[0]), (QStringList{"City1", "Name1", "Name2", "City1", "City2", "Name3",
                                          "Name4", "City2", "City3", "Name5", "Name6", "City3"}));
}

TEST(JexRepRun, OuterGroupBreakBreaksInnerGroupsToo) {
  TReportFixture f;
  f.Data->FieldDefs()->Add(QStringLiteral("A"), platform::ftString, 5);
  f.Data->FieldDefs()->Add(QStringLiteral("B"), platform::ftString, 5);
  f.Data->CreateDataSet();
  for (const auto& row : {std::pair{"a1", "b1"}, {"a1", "b2"}, {"a2", "b2"}})
    f.Data->AppendRecord({QString::fromLatin1(row.first), QString::fromLatin1(row.second)});
  auto* outer =
      f.AddGroup(QStringLiteral("Outer"), f.DBVar(QStringLiteral("vA"), QStringLiteral("A")));
  auto* inner =
      f.AddGroup(QStringLiteral("Inner"), f.DBVar(QStringLiteral("vB"), QStringLiteral("B")));
  f.TextLabel(outer->Header(), QStringLiteral("OH"));
  f.TextLabel(outer->Footer(), QStringLiteral("OF"));
  f.TextLabel(inner->Header(), QStringLiteral("IH"));
  f.TextLabel(inner->Footer(), QStringLiteral("IF"));
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vB2"), QStringLiteral("B")));
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Texts(pages[0]), (QStringList{"OH", "IH", "b1", "IF", "IH", "b2", "IF", "OF", "OH",
                                          "IH", "b2", "IF", "OF"}));
}

TEST(JexRepRun, PageRangePrintsOnlyItsPagesWithTheirNumbers) {
  TReportFixture f;
  f.FillRows(270); // six pages of 45 rows
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  f.PageNumberInFooter(false);
  f.TextLabel(f.Foot, QStringLiteral("The end"));
  f.Page->PageSetup()->SetRangeStart(3);
  f.Page->PageSetup()->SetRangeEnd(4);
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Texts(pages[0]).back(), QStringLiteral("Page 3"));
  EXPECT_EQ(Texts(pages[1]).back(), QStringLiteral("Page 4"));
  EXPECT_EQ(CountOf(AllTexts(pages), QStringLiteral("The end")), 0);
}

TEST(JexRepRun, TwoPassesKnowThePageCountInTheSecond) {
  TReportFixture f;
  f.FillRows(100);
  f.Page->SetTwoPass(true);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  f.PageNumberInFooter(true);
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Texts(pages[0]).back(), QStringLiteral("Page 1 of 3"));
  EXPECT_EQ(Texts(pages[2]).back(), QStringLiteral("Page 3 of 3"));
}

TEST(JexRepRun, WithoutDataEveryBandButTheDetailPrintsOnce) {
  TReportFixture f;
  f.FillRows(0);
  f.Head->SetVisible(true);
  f.TextLabel(f.Head, QStringLiteral("RH"));
  f.TextLabel(f.PageHead, QStringLiteral("PH"));
  f.TextLabel(f.Detail, QStringLiteral("D"));
  f.TextLabel(f.PageFoot, QStringLiteral("PF"));
  f.TextLabel(f.Foot, QStringLiteral("RF"));
  const auto pages = f.Run();
  const QStringList all = AllTexts(pages);
  EXPECT_EQ(CountOf(all, QStringLiteral("RH")), 1);
  EXPECT_EQ(CountOf(all, QStringLiteral("PH")), 1);
  EXPECT_EQ(CountOf(all, QStringLiteral("RF")), 1);
  EXPECT_EQ(CountOf(all, QStringLiteral("PF")), 1);
  EXPECT_EQ(CountOf(all, QStringLiteral("D")), 0);
}

TEST(JexRepRun, NoDataQuitPrintsNothing) {
  TReportFixture f;
  f.FillRows(0);
  f.Page->SetNoDataQuit(true);
  f.TextLabel(f.PageHead, QStringLiteral("PH"));
  bool called = false;
  f.Page->OnNoData = [&called](platform::TObject*) { called = true; };
  const auto pages = f.Run();
  EXPECT_TRUE(pages.empty());
  EXPECT_TRUE(called);
  EXPECT_FALSE(f.Report->Printing());
}

TEST(JexRepRun, ReportHeaderTakesAPageOfItsOwn) {
  TReportFixture f;
  f.FillRows(2);
  f.Head->SetVisible(true);
  f.TextLabel(f.Head, QStringLiteral("RH"));
  f.TextLabel(f.PageHead, QStringLiteral("PH"));
  f.TextLabel(f.PageFoot, QStringLiteral("PF"));
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Texts(pages[0]), QStringList{"RH"});
  EXPECT_EQ(Texts(pages[1]).front(), QStringLiteral("PH"));
}

TEST(JexRepRun, OmitLastPageFooterLeavesTheLastFooterOut) {
  TReportFixture f;
  f.FillRows(50);
  f.Page->SetOmitLastPgFt(true);
  f.TextLabel(f.PageFoot, QStringLiteral("PF"));
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(CountOf(Texts(pages[0]), QStringLiteral("PF")), 1);
  EXPECT_EQ(CountOf(Texts(pages[1]), QStringLiteral("PF")), 0);
}

TEST(JexRepRun, OneTotalReadInGroupFooterPageFooterAndReportFooter) {
  TReportFixture f;
  f.FillRows(50, 25);
  auto* id = f.DBVar(QStringLiteral("vId"), QStringLiteral("Id"));
  auto* total = platform::TComponent::Create<TJexTotalvar>(f.Form);
  total->SetName(QStringLiteral("tId"));
  total->SetParent(f.Page);
  total->SetVariable(id);
  total->SetUpdateLevel(f.Detail->Updatelevel());
  auto* group =
      f.AddGroup(QStringLiteral("G"), f.DBVar(QStringLiteral("vCity"), QStringLiteral("City")));
  auto sumAt = [&f, total](TJexBand* band) {
    return f.ExprVar(QStringLiteral("sum") + band->Name(), band, [total, band](TJexVar* v) {
      v->SetAsString(QStringLiteral("%1=%2")
                         .arg(band->Name())
                         .arg(total->GetLevelNow(band->Updatelevel(), ttSum)->AsString()));
    });
  };
  f.VarLabel(group->Footer(), sumAt(group->Footer()));
  f.VarLabel(f.PageFoot, sumAt(f.PageFoot));
  f.VarLabel(f.Foot, sumAt(f.Foot));
  const auto pages = f.Run();
  const QStringList all = AllTexts(pages);
  // Group footers: 1+..+25 and 26+..+50; the report footer: 1+..+50.
  EXPECT_TRUE(all.contains(QStringLiteral("GFooter=325"))) << all.join(',').toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("GFooter=950")));
  EXPECT_TRUE(all.contains(QStringLiteral("Foot=1275")));
  // The page footers add up to the whole.
  int pageSum = 0;
  for (const QString& t : all)
    if (t.startsWith(QLatin1String("PageFoot="))) pageSum += t.mid(9).toInt();
  EXPECT_EQ(pageSum, 1275);
}

TEST(JexRepRun, AbortKeepsWhatWasPrinted) {
  TReportFixture f;
  f.FillRows(100);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  f.TextLabel(f.Foot, QStringLiteral("The end"));
  int records = 0;
  f.Page->OnAfterDataSkip = [&](TJexGrouppage*) {
    if (++records == 10) f.Report->AbortReport();
  };
  const auto pages = f.Run();
  const QStringList all = AllTexts(pages);
  // The abort comes while record 10 is reached: records 1 to 9 printed.
  EXPECT_TRUE(all.contains(QStringLiteral("Name9")));
  EXPECT_FALSE(all.contains(QStringLiteral("Name10")));
  EXPECT_FALSE(all.contains(QStringLiteral("The end")));
}

TEST(JexRepRun, DiscardingAFileRunKeepsTheOldFile) {
  TReportFixture f;
  f.FillRows(20);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  const QString path = TempPath("jexrep-discard", ".ryx");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  f.Page->PageSetup()->SetDestination(destFile);
  f.Page->SetRyxFileName(path);
  f.Page->OnAfterDataSkip = [&](TJexGrouppage*) { f.Report->SetCancelPrintJob(true); };
  f.Report->Run();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old"));
  file.remove();
}

TEST(JexRepRun, FileDestinationWritesThePageFile) {
  TReportFixture f;
  f.FillRows(3);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  const QString path = TempPath("jexrep-file", ".ryx");
  f.Page->PageSetup()->SetDestination(destFile);
  f.Page->SetRyxFileName(path);
  f.Report->Run();
  TRyxRyxFile file;
  file.LoadFromFile(path);
  const auto pages = DecodePages(file);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Texts(pages[0]), (QStringList{"Name1", "Name2", "Name3"}));
  QFile::remove(path);
}

TEST(JexRepRun, AFailingRecordEndsTheRunAndRunRaisesIt) {
  TReportFixture f;
  f.FillRows(10);
  auto* boom = f.ExprVar(QStringLiteral("vBoom"), f.Detail, [&f](TJexVar* v) {
    if (f.Data->RecNo() == 3) throw platform::Exception(QStringLiteral("bad record"));
    v->SetAsString(QStringLiteral("ok"));
  });
  f.VarLabel(f.Detail, boom);
  EXPECT_EQ(RunError(f), QStringLiteral("bad record"));
  EXPECT_FALSE(f.Report->Printing());
  EXPECT_TRUE(f.Page->PrintList().empty());
  EXPECT_TRUE(f.Page->UpdateBandLevelList().empty());
}

TEST(JexRepRun, AMissingMainBandIsRefusedWithAMessage) {
  TReportFixture f;
  f.FillRows(3);
  f.Detail->Free();
  EXPECT_EQ(RunError(f), QStringLiteral("The report page Page1 lacks one of its five main bands "
                                        "(report header, page header, detail, page footer, "
                                        "report footer): it has no detail (SetDetail). A band "
                                        "that should not print is hidden (SetVisible(false))."));
  EXPECT_FALSE(f.Report->Printing());
}

TEST(JexRepRun, SecondRunWhileRunningDoesNothing) {
  TReportFixture f;
  f.FillRows(3);
  int nested = 0;
  f.Page->OnAfterDataSkip = [&](TJexGrouppage*) {
    f.Report->Run();
    ++nested;
  };
  const auto pages = f.Run();
  EXPECT_EQ(pages.size(), 1u);
  EXPECT_GT(nested, 0);
}

TEST(JexRepRun, SubDataBandPrintsItsOwnRecordsWithDataHeaderAndFooter) {
  TReportFixture f;
  f.FillRows(2);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  TJexSubDataBand* sub = AddItemsBand(f, 2);
  auto* dataHead = f.AddBandOf<TJexDataHeadBand>(QStringLiteral("ItemsHead"), 20, true);
  dataHead->SetBand(sub);
  auto* dataFoot = f.AddBandOf<TJexDataFootBand>(QStringLiteral("ItemsFoot"), 20, false);
  dataFoot->SetBand(sub);
  f.TextLabel(dataHead, QStringLiteral("DH"));
  f.TextLabel(dataFoot, QStringLiteral("DF"));
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Texts(pages[0]),
            (QStringList{"Name1", "DH", "i1", "i2", "DF", "Name2", "DH", "i1", "i2", "DF"}));
}

TEST(JexRepRun, RepeatedGroupHeaderPrintsAgainOnANewPage) {
  TReportFixture f;
  f.FillRows(60);
  auto* group =
      f.AddGroup(QStringLiteral("G"), f.DBVar(QStringLiteral("vCity"), QStringLiteral("City")));
  group->Header()->SetNewPageRepeat(true);
  f.TextLabel(group->Header(), QStringLiteral("GH"));
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Texts(pages[0]).front(), QStringLiteral("GH"));
  EXPECT_EQ(Texts(pages[1]).front(), QStringLiteral("GH"));
  EXPECT_EQ(CountOf(AllTexts(pages), QStringLiteral("GH")), 2);
}

TEST(JexRepRun, StretchingMemoBandSplitsAcrossPages) {
  TReportFixture f;
  f.Data->FieldDefs()->Add(QStringLiteral("Notes"), platform::ftMemo);
  f.Data->CreateDataSet();
  QStringList lines;
  for (int i = 1; i <= 80; ++i)
    lines << QStringLiteral("Line %1").arg(i);
  f.Data->AppendRecord({lines.join(QLatin1Char('\n'))});
  f.Detail->SetStretch(true);
  auto* memo = f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vNotes"), QStringLiteral("Notes")));
  memo->SetWrapText(true);
  memo->SetStretch(true);
  f.TextLabel(f.PageFoot, QStringLiteral("PF"));
  const auto pages = f.Run();
  ASSERT_GE(pages.size(), 2u);
  const QStringList all = AllTexts(pages);
  // Every line printed once, in order, across the pages (a memo line may be drawn in pieces on
  // one baseline); each page ends with its footer.
  QStringList printed;
  for (const auto& page : pages) {
    int lastY = -1;
    for (const auto& t : page) {
      if (t.Text == QLatin1String("PF")) continue;
      if (t.Y == lastY && !printed.isEmpty())
        printed.last() += t.Text;
      else
        printed << t.Text;
      lastY = t.Y;
    }
  }
  EXPECT_EQ(printed.join(QLatin1Char(',')).toStdString(),
            lines.join(QLatin1Char(',')).toStdString());
  for (const auto& page : pages)
    EXPECT_EQ(Texts(page).back(), QStringLiteral("PF"));
}

TEST(JexRepRun, RichTextOutputWritesOneParagraphPerBand) {
  TReportFixture f;
  f.FillRows(2);
  f.Page->SetTwoPass(true);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  const QByteArray rtf = RunToRtf(f, "jexrep");
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi {\\fonttbl"));
  EXPECT_TRUE(rtf.endsWith("}"));
  EXPECT_EQ(rtf.count("{"), rtf.count("}"));
  EXPECT_TRUE(rtf.contains("Name1"));
  EXPECT_TRUE(rtf.contains("Name2"));
  // A rich-text run has one pass only, even with TwoPass set.
  EXPECT_EQ(rtf.count("Name1"), 1);
}

// The output bound counts the whole RTF document, font table and page settings included: a
// document of exactly the bound is written whole (its body, past what the writer keeps in
// memory, read back from its temporary file); a bound one byte smaller ends the run with the
// bound's message, and the file stays empty.
TEST(JexRepRun, AnRtfDocumentHoldsAtMostTheOutputBound) {
  constexpr int Rows = 20000;
  TReportFixture f;
  f.FillRows(Rows);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  const QByteArray whole = RunToRtf(f, "jexrep-bound");
  ASSERT_GT(whole.size(), ryx::RyxMaximumMemoryUsage);
  EXPECT_TRUE(whole.contains("Name1\\par "));
  EXPECT_TRUE(whole.contains(QStringLiteral("Name%1\\par ").arg(Rows).toLatin1()));
  EXPECT_EQ(whole.count("{"), whole.count("}"));

  const std::int64_t previous = ryx::RyxMaximumStreamSize;
  const QString message = QStringLiteral("The RTF document of the run passed its bound");
  ryx::RyxRtfSizeMessage = message;
  ryx::RyxMaximumStreamSize = whole.size();
  EXPECT_EQ(RunToRtf(f, "jexrep-bound"), whole);
  ryx::RyxMaximumStreamSize = whole.size() - 1;
  const QString path = TempPath("jexrep-bound", ".rtf");
  f.Page->SetRtfFile(path);
  EXPECT_EQ(RunError(f), message);
  ryx::RyxMaximumStreamSize = previous;
  ryx::RyxRtfSizeMessage.clear();
  EXPECT_EQ(QFileInfo(path).size(), 0);
  QFile::remove(path);
}

TEST(JexRepRun, LabelFontsKeepTheirPixelHeightAtTheReportsResolution) {
  TReportFixture f;
  f.FillRows(1);
  auto* label = f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  label->SetParentFont(false);
  label->Font()->SetPixelsPerInch(120);
  label->Font()->SetHeight(-20);
  f.Report->SetPixelsPerInchR(300);
  label->Loaded();
  EXPECT_EQ(label->Font()->PixelsPerInch(), 300);
  EXPECT_EQ(label->Font()->Height(), -20);
}

// A skip that raises (the data set's Next, the skip or filter handler of the page or of a
// sub-data band) leaves records out: the run fails with the error instead of delivering a report
// that looks whole. Nothing is shown through the application's handler (the scripted user
// interface fails on any message), nothing is delivered, no footer prints.
struct TSkipFailure {
  const char* Name;
  void (*Break)(TReportFixture& f, TJexSubDataBand* Sub);
};

void ThrowCannotMove() {
  throw platform::Exception(QStringLiteral("cannot move"));
}

constexpr TSkipFailure SkipFailures[] = {
    {"data set's Next",
     [](TReportFixture& f, TJexSubDataBand*) {
       f.Data->BeforeScroll = [&f](platform::TDataSet*) {
         if (f.Data->RecNo() == 2) ThrowCannotMove();
       };
     }},
    {"page's OnDataSkip",
     [](TReportFixture& f, TJexSubDataBand*) {
       f.Page->OnDataSkip = [](platform::TObject*) { ThrowCannotMove(); };
     }},
    {"page's OnDataFilter",
     [](TReportFixture& f, TJexSubDataBand*) {
       f.Page->OnDataFilter = [&f](platform::TObject*, bool& Result) {
         if (f.Data->RecNo() == 3) ThrowCannotMove();
         Result = true;
       };
     }},
    {"sub-data band's OnDataSkip",
     [](TReportFixture&, TJexSubDataBand* Sub) {
       Sub->OnDataSkip = [](platform::TObject*) { ThrowCannotMove(); };
     }},
    {"sub-data band's OnDataFilter",
     [](TReportFixture&, TJexSubDataBand* Sub) {
       Sub->OnDataFilter = [Sub](platform::TObject*, bool& Result) {
         if (Sub->DataSet()->RecNo() == 2) ThrowCannotMove();
         Result = true;
       };
     }},
};

TEST(JexRepRun, AFailingSkipFailsTheRunWithItsMessage) {
  for (const TSkipFailure& c : SkipFailures) {
    SCOPED_TRACE(c.Name);
    platform::TScriptedUi ui;
    {
      TReportFixture f;
      f.FillRows(5);
      f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
      f.TextLabel(f.Foot, QStringLiteral("The end"));
      TJexSubDataBand* sub = AddItemsBand(f, 3);
      c.Break(f, sub);
      EXPECT_EQ(RunError(f), QStringLiteral("cannot move"));
      EXPECT_FALSE(f.Report->Printing());
      EXPECT_FALSE(f.Page->TakeRyxFile());
    }
    EXPECT_TRUE(ui.Ui->Failures().isEmpty()) << ui.Ui->Failures().join('\n').toStdString();
  }
}

// A file destination keeps its old file when a skip fails.
TEST(JexRepRun, AFailingSkipWritesNoFile) {
  TReportFixture f;
  f.FillRows(5);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  const QString path = TempPath("jexrep-skip", ".ryx");
  QFile::remove(path);
  f.Page->PageSetup()->SetDestination(destFile);
  f.Page->SetRyxFileName(path);
  f.Page->OnDataSkip = [](platform::TObject*) { ThrowCannotMove(); };
  EXPECT_EQ(RunError(f), QStringLiteral("cannot move"));
  EXPECT_FALSE(QFile::exists(path));
}

// A repeating sub-data band repeats on the page that its data footer starts: its records are
// printed again above the footer.
TEST(JexRepRun, RepeatingSubDataBandRepeatsAboveItsDataFooterOnANewPage) {
  TReportFixture f;
  f.FillRows(1);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  // 920 px lie between the page header and the page footer. The detail band (20 px), 40 items
  // (800 px) and the data footer (110 px) do not fit on the first page; the repeated items and
  // the footer fit on the second.
  constexpr int ItemCount = 40;
  TJexSubDataBand* sub = AddItemsBand(f, ItemCount);
  sub->SetNewPageRepeat(true);
  auto* dataFoot = f.AddBandOf<TJexDataFootBand>(QStringLiteral("ItemsFoot"), 110, false);
  dataFoot->SetBand(sub);
  f.TextLabel(dataFoot, QStringLiteral("DF"));
  f.Foot->SetVisible(false);
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 2u);
  const QStringList first = Texts(pages[0]);
  EXPECT_EQ(first.size(), ItemCount + 1);
  EXPECT_EQ(first.back(), QStringLiteral("i40"));
  const QStringList second = Texts(pages[1]);
  ASSERT_EQ(second.size(), ItemCount + 1) << second.join(',').toStdString();
  EXPECT_EQ(second.front(), QStringLiteral("i1"));
  EXPECT_EQ(second[ItemCount - 1], QStringLiteral("i40"));
  EXPECT_EQ(second.back(), QStringLiteral("DF"));
}

TEST(JexRepRun, ARangePastTheLastPageSendsNothingToThePrinter) {
  TReportFixture f;
  f.FillRows(3);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  f.Page->PageSetup()->SetRangeStart(5);
  f.Page->PageSetup()->SetDestination(destPrinter);
  f.Report->Run();
  EXPECT_EQ(f.Report->ExceptionText(), QString());
  EXPECT_FALSE(f.Report->Printing());
}

TEST(JexRepRun, TwoPassesCountEveryPageWhenOnlyARangeIsPrinted) {
  TReportFixture f;
  f.FillRows(100);
  f.Page->SetTwoPass(true);
  f.Page->PageSetup()->SetRangeStart(1);
  f.Page->PageSetup()->SetRangeEnd(1);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  f.PageNumberInFooter(true);
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Texts(pages[0]).back(), QStringLiteral("Page 1 of 3"));
}

// A small report written as RTF, byte for byte: the font table, paper and margins of the page
// setup, one paragraph per band row with the label's tab stop and text.
TEST(JexRepRun, RichTextOutputGoldenBytes) {
  TReportFixture f;
  f.FillRows(2);
  f.TextLabel(f.PageHead, QStringLiteral("Names {all}"));
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  const QByteArray rtf = RunToRtf(f, "jexrep-golden");
  const QByteArray expected =
      "{\\rtf1\\ansi {\\fonttbl{\\f1\\fnil\\fcharset0\\fprq0 Tahoma;}}"
      "\\paperh15840\\paperw12240\\psz1\\margl720\\margr720\\margt720\\margb720 "
      "\\pard\\plain \\f1\\fs16 "
      "\\pard\\plain \\f1\\fs16 \\tx150 \\tab Names \\{all\\}\\par "
      "\\pard\\plain \\f1\\fs16 \\tx150 \\tab Name1\\par "
      "\\pard\\plain \\f1\\fs16 \\tx150 \\tab Name2\\par "
      "\\pard\\plain \\f1\\fs16 \\par \\pard\\plain \\f1\\fs16 \\par }";
  EXPECT_EQ(rtf.toStdString(), expected.toStdString());
}

// Readers take a bare margin word as their default margin and never reach a tab stop at the
// paragraph's start: zero margins carry their number, a cell at the left edge its stop at 1 twip.
TEST(JexRepRun, RichTextZeroMarginsAndALeftEdgeCellAreWrittenSoReadersKeepThem) {
  TReportFixture f;
  f.FillRows(1);
  ryx::TJexPageSetup* setup = f.Page->PageSetup();
  setup->SetLeftMargin(0);
  setup->SetRightMargin(0);
  setup->SetTopMargin(0);
  setup->SetBottomMargin(0);
  f.TextLabel(f.Detail, QStringLiteral("Edge"), 0);
  const QByteArray rtf = RunToRtf(f, "jexrep-edges");
  EXPECT_TRUE(rtf.contains("\\margl0\\margr0\\margt0\\margb0 ")) << rtf.toStdString();
  EXPECT_TRUE(rtf.contains("\\tx1 \\tab Edge\\par ")) << rtf.toStdString();
}

TEST(JexRepRun, RichTextNewPageBandBreaksOnceAndANegativeRowCannotHang) {
  TReportFixture f;
  f.FillRows(2);
  f.Detail->SetNewPage(true);
  f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
  auto* second = f.TextLabel(f.Detail, QStringLiteral("row two"), 300);
  second->SetRow(1);
  auto* nowhere = f.TextLabel(f.Detail, QStringLiteral("never"), 500);
  nowhere->SetRow(-1);
  const QByteArray rtf = RunToRtf(f, "jexrep-rows");
  // The first record's band follows the page header on the first page; the second starts a page,
  // once, although the band has two rows.
  EXPECT_EQ(rtf.count("\\page"), 1);
  EXPECT_EQ(rtf.count("row two"), 2);
  EXPECT_EQ(rtf.count("never"), 0);
}

// ---------------------------------------------------------------------------------------------
// Data sets that cannot be opened, and questions nobody can answer

// A SQLite data set over the database file Database running Sql, on a data source of the form.
platform::TDataSource* SqlSource(TReportFixture& f, const QString& Name, const QString& Database,
                                 const QString& Sql) {
  auto* data = platform::TComponent::Create<platform::TSqlDataSet>(f.Form);
  data->SetName(Name);
  data->SetDatabaseName(Database);
  data->SQL()->SetText(Sql);
  auto* source = platform::TComponent::Create<platform::TDataSource>(f.Form);
  source->SetDataSet(data);
  return source;
}

// The message the data set raises when it is opened by hand.
QString OpenError(platform::TDataSource* Source) {
  try {
    Source->DataSet()->Open();
  } catch (const platform::Exception& e) {
    return e.Message();
  }
  Source->DataSet()->Close();
  return QString();
}

// The page's data from an SQLite data set.
platform::TDataSource* PageSql(TReportFixture& f, const QString& Database, const char* Sql) {
  auto* source = SqlSource(f, QStringLiteral("Orders"), Database, QString::fromLatin1(Sql));
  f.Page->SetDataSource(source);
  return source;
}

struct TOpenFailure {
  const char* Name;
  const char* Cause; // part of the data set's own message
  // Puts the broken data source where the case wants it; answers it.
  platform::TDataSource* (*Place)(TReportFixture& f, const QString& Database);
};

constexpr TOpenFailure OpenFailures[] = {
    {"the page's data set over a missing database", "does not exist",
     [](TReportFixture& f, const QString&) {
       return PageSql(f, QDir::temp().filePath("no-such.db"), "select 1 as Id");
     }},
    {"the page's data set with a statement the database refuses", "no such table",
     [](TReportFixture& f, const QString& Database) {
       return PageSql(f, Database, "select Id from Missing");
     }},
    {"a variable's own data set", "no such table",
     [](TReportFixture& f, const QString& Database) {
       auto* source = SqlSource(f, QStringLiteral("Rates"), Database,
                                QStringLiteral("select Rate from Missing"));
       auto* rate = platform::TComponent::Create<TJexDBVar>(f.Form);
       rate->SetParent(f.Page);
       rate->SetDataSource(source);
       rate->SetDataField(QStringLiteral("Rate"));
       rate->SetUpdateLevel(f.Detail->Updatelevel());
       f.VarLabel(f.Detail, rate, 300);
       return source;
     }},
    {"a sub-data band's data set", "does not exist",
     [](TReportFixture& f, const QString&) {
       auto* source = SqlSource(f, QStringLiteral("ItemData"), QDir::temp().filePath("no-such.db"),
                                QStringLiteral("select 1 as Item"));
       auto* sub = f.AddBandOf<TJexSubDataBand>(QStringLiteral("Items"), 20, false);
       sub->SetBand(f.Detail);
       sub->SetDataSource(source);
       return source;
     }},
};

// A data set that cannot be opened fails the run with its own message: no box is shown, no
// file is written (not even the empty report with zero totals), and ExceptionText says the same.
TEST(JexRepRun, ADataSetThatCannotBeOpenedFailsTheRunWithItsOwnMessage) {
  const QString database = TempPath("jexrep-open", ".db");
  QFile::remove(database);
  {
    // An empty SQLite database: every table is missing.
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  for (const TOpenFailure& c : OpenFailures) {
    SCOPED_TRACE(c.Name);
    platform::TScriptedUi ui;
    {
      TReportFixture f;
      f.FillRows(3);
      f.VarLabel(f.Detail, f.DBVar(QStringLiteral("vName"), QStringLiteral("Name")));
      f.TextLabel(f.Foot, QStringLiteral("Total 0.00"));
      platform::TDataSource* broken = c.Place(f, database);
      const QString expected = OpenError(broken);
      EXPECT_TRUE(expected.contains(QLatin1String(c.Cause))) << expected.toStdString();
      const QString path = TempPath("jexrep-open", ".ryx");
      QFile::remove(path);
      f.Page->PageSetup()->SetDestination(destFile);
      f.Page->SetRyxFileName(path);
      EXPECT_EQ(RunError(f), expected);
      EXPECT_EQ(f.Report->ExceptionText(), expected);
      EXPECT_FALSE(f.Report->Printing());
      EXPECT_FALSE(QFile::exists(path));
      EXPECT_FALSE(broken->DataSet()->Active());
    }
    EXPECT_TRUE(ui.Ui->Failures().isEmpty()) << ui.Ui->Failures().join('\n').toStdString();
  }
  QFile::remove(database);
}

// A report left with its default prompt, or with a modal preview, in a program without a display
// (the offscreen platform, the Qt dialogs installed): the run fails at once with the reason
// instead of waiting for an answer nobody can give, and writes nothing.
TEST(JexRepRun, WithoutADisplayAQuestionFailsTheRunInsteadOfWaiting) {
  ASSERT_EQ(qEnvironmentVariable("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  std::unique_ptr<platform::IUiServices> previous =
      platform::SetUiServices(std::make_unique<platform::TQtUiServices>());
  ASSERT_FALSE(platform::UiServices().CanAsk());
  {
    TReportFixture f;
    f.FillRows(3);
    f.Report->SetPrompt(true);
    const QString path = TempPath("jexrep-prompt", ".ryx");
    QFile::remove(path);
    f.Page->PageSetup()->SetDestination(destFile);
    f.Page->SetRyxFileName(path);
    EXPECT_EQ(RunError(f), QLatin1String(SJexCannotAskDestination));
    EXPECT_EQ(f.Report->ExceptionText(), QLatin1String(SJexCannotAskDestination));
    EXPECT_FALSE(QFile::exists(path));

    // A handler that answers keeps the run going: the question is the application's.
    f.Report->OnPromptPrint = [](TJexPage*, bool& Result) { Result = true; };
    EXPECT_EQ(RunError(f), QString());
    EXPECT_EQ(f.Report->ExceptionText(), QString());
    EXPECT_TRUE(QFile::exists(path));
    QFile::remove(path);
  }
  {
    TReportFixture f;
    f.FillRows(3);
    f.Page->PageSetup()->PreviewSettings()->SetModalPreview(mpModal);
    ryx::CustomPreview = nullptr;
    try {
      f.Report->Run();
      ADD_FAILURE() << "the modal preview run did not fail";
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.Message(), QLatin1String(SJexCannotShowModalPreview));
    }
    EXPECT_FALSE(f.Report->Printing());
  }
  platform::SetUiServices(std::move(previous));
}

} // namespace
