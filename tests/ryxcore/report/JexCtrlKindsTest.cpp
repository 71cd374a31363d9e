// The drawing label kinds, totals and bar codes: the geometry each kind draws (lines, shapes,
// dividers, bar codes), defaults, and whole reports with totals per update level and check
// labels written into an RTF document that our reader reads back with their tab stops.
#include "ReportFixture.h"

#include "ryxcore/output/RyxCtrl.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexRtf.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Picture.h"
#include "platform/richedit/RtfReader.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using platform::TRect;
using report_test::TReportFixture;

// Creates a label of type L owned by the fixture's form and placed in the detail band at left 10,
// top 0, with the given size.
template <class L> L* Make(TReportFixture& F, int Width, int Height) {
  auto* label = platform::TComponent::Create<L>(F.Form);
  label->SetParent(F.Detail);
  label->SetBounds(10, 0, Width, Height);
  return label;
}

// The drawing calls of Label printed into Rect on a device canvas.
std::vector<platform::TDcRecord> Printed(ryx::TJexLabel& Label, const TRect& Rect, int Space = 0) {
  // Records the drawing calls instead of painting; the canvas is detached from dc before it is
  // destroyed, so it no longer refers to the recorder whose records are returned. Space is handed
  // to PrintLabel as is; the divider test uses it.
  platform::TRecordingDC dc;
  {
    ryx::TRyxCanvas canvas;
    canvas.SetHandle(&dc);
    Label.PrintLabel(canvas, Rect, Space);
    canvas.SetHandle(nullptr);
  }
  return dc.DrawRecords();
}

// The drawing calls of the report's first page, played back at 96 dpi.
std::vector<platform::TDcRecord> FirstPageDrawn(TReportFixture& F) {
  // 816 x 1056 pixels at 96 dpi is an 8.5 x 11 inch Letter page.
  platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, 96, 96));
  F.File->PlayPage(&dc, 1);
  return dc.DrawRecords();
}

// Copies the recorded arguments so they can be compared with a vector literal.
std::vector<std::int64_t> Args(const platform::TDcRecord& R) {
  return R.Args;
}

TEST(JexCtrlKinds, NewLabelsHaveTheirDefaults) {
  TReportFixture f;
  auto* check = platform::TComponent::Create<ryx::TJexCheckLabel>(f.Form);
  EXPECT_EQ(check->Width(), 12);
  EXPECT_EQ(check->Height(), 12);
  EXPECT_EQ(check->CheckStyle(), ryx::csCross);
  EXPECT_EQ(check->GetDisplayText(), QStringLiteral("Fill in variable."));
  auto* bar = platform::TComponent::Create<ryx::TJexBarCodeLabel>(f.Form);
  EXPECT_EQ(bar->Direction(), ryx::bdHorizontal);
  EXPECT_EQ(bar->BarCodeType(), ryx::bct3of9);
  EXPECT_EQ(bar->NarrowWidth(), 1);
  EXPECT_EQ(bar->WideWidth(), 3);
  EXPECT_EQ(bar->BarCodeBrush()->Color(), platform::clBlack);
  auto* total = platform::TComponent::Create<ryx::TJexTotalvarLabel>(f.Form);
  EXPECT_EQ(total->AlignHorizontal(), ryx::laRight);
  EXPECT_TRUE(total->AutoLevel());
  EXPECT_EQ(total->TotalType(), ryx::ttSum);
  // A vertical divider ignores the 50 x 50 it was given: it starts one pixel down, runs to the
  // band's bottom, and its width is the divider width plus one, as 4 becoming 5 shows.
  auto* divider = Make<ryx::TJexVerticalDivider>(f, 50, 50);
  EXPECT_EQ(divider->Top(), 1);
  EXPECT_EQ(divider->Width(), 2);
  EXPECT_EQ(divider->Height(), f.Detail->Height() - 1);
  divider->SetDividerWidth(4);
  EXPECT_EQ(divider->Width(), 5);
}

// A horizontal line of pen width 3 in (10, 20, 110, 40) is filled at the bottom: top 40 - 3 = 37,
// right 111, one pixel past the label's right edge.
TEST(JexCtrlKinds, LinesAreFilledRectanglesAPixelLongerThanTheLabel) {
  TReportFixture f;
  auto* line = Make<ryx::TJexLine>(f, 100, 20);
  line->Pen()->SetWidth(3);
  auto drawn = Printed(*line, TRect{10, 20, 110, 40});
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].Op, QStringLiteral("FillRect"));
  EXPECT_EQ(Args(drawn[0]), (std::vector<std::int64_t>{10, 37, 111, 40}));

  // Vertical and right-aligned with pen width 2: left 110 - 2 = 108, and the bottom 41 again runs
  // one pixel past the label.
  line->SetLineType(ryx::ltVertical);
  line->SetAlignHorizontal(ryx::laRight);
  line->Pen()->SetWidth(2);
  drawn = Printed(*line, TRect{10, 20, 110, 40});
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(Args(drawn[0]), (std::vector<std::int64_t>{108, 20, 110, 41}));

  // A diagonal is stroked with LineTo instead of filled.
  line->SetLineType(ryx::ltDiagonalRight);
  drawn = Printed(*line, TRect{10, 20, 110, 40});
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].Op, QStringLiteral("LineTo"));
}

TEST(JexCtrlKinds, ShapesAreSquaredAndCentredWhereTheKindAsks) {
  TReportFixture f;
  auto* shape = Make<ryx::TJexShape>(f, 100, 50);
  // A circle in a 100 x 50 rectangle is squared to 50 x 50 and centred: left 10 + (100 - 50) / 2 =
  // 35, right 85.
  shape->SetShapeType(ryx::sstCircle);
  auto drawn = Printed(*shape, TRect{10, 20, 110, 70});
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].Op, QStringLiteral("Ellipse"));
  EXPECT_EQ(Args(drawn[0]), (std::vector<std::int64_t>{35, 20, 85, 70}));
  // A rounded rectangle keeps the whole rectangle and uses corners of 12 x 12.
  shape->SetShapeType(ryx::sstRoundRect);
  drawn = Printed(*shape, TRect{10, 20, 110, 70});
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].Op, QStringLiteral("RoundRect"));
  EXPECT_EQ(Args(drawn[0]), (std::vector<std::int64_t>{10, 20, 110, 70, 12, 12}));
}

TEST(JexCtrlKinds, ADividerRunsOverTheSpaceItIsGiven) {
  TReportFixture f;
  auto* divider = Make<ryx::TJexVerticalDivider>(f, 0, 0);
  divider->SetDividerWidth(3);
  // With 40 pixels of space the divider runs from one pixel above the rectangle's top (100) down
  // 40 pixels to 140, and is 3 wide (40 to 43), whatever the rectangle's own height.
  auto drawn = Printed(*divider, TRect{40, 101, 44, 120}, 40);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(Args(drawn[0]), (std::vector<std::int64_t>{40, 100, 43, 140}));
}

TEST(JexCtrlKinds, ADividerFiresItsEventsOncePerPrint) {
  TReportFixture f;
  f.FillRows(3);
  auto* divider = Make<ryx::TJexVerticalDivider>(f, 0, 0);
  // With a stretching band and three rows, each event must count 3, one per printed row and not
  // one per stretch step.
  f.Detail->SetStretch(true);
  int before = 0, after = 0;
  divider->OnBeforePrint = [&](ryx::TJexLabel*) { ++before; };
  divider->OnAfterPrint = [&](ryx::TJexLabel*) { ++after; };
  f.Run();
  EXPECT_EQ(before, 3);
  EXPECT_EQ(after, 3);
}

TEST(JexCtrlKinds, ACustomLabelIsDrawnByItsEventInsideItsBackground) {
  TReportFixture f;
  auto* custom = Make<ryx::TJexCustomLabel>(f, 50, 20);
  // With no OnDraw handler nothing at all is recorded.
  EXPECT_TRUE(Printed(*custom, TRect{0, 0, 50, 20}).empty());
  TRect seen;
  custom->OnDraw = [&](ryx::TJexLabel*, platform::TObject* canvas, TRect r) {
    seen = r;
    static_cast<ryx::TRyxCanvas*>(canvas)->FillRect(r);
  };
  // Made opaque, the label fills its background first; the handler then receives the printed
  // rectangle unchanged.
  custom->SetTransparent(false);
  const auto drawn = Printed(*custom, TRect{5, 6, 55, 26});
  EXPECT_EQ(seen, (TRect{5, 6, 55, 26}));
  EXPECT_EQ(drawn.size(), 2u); // the background, then the event's rectangle
}

TEST(JexCtrlKinds, ImagesKeepTheirAspectCentredAndNeverDivideByZero) {
  TReportFixture f;
  auto* image = Make<ryx::TJexImageLabel>(f, 100, 100);
  // Without a picture: the border only (none here).
  EXPECT_TRUE(Printed(*image, TRect{0, 0, 100, 100}).empty());
  image->SetStretch(true);
  image->SetAspect(true);
  image->SetCenter(true);
  EXPECT_TRUE(Printed(*image, TRect{0, 0, 100, 100}).empty());

  // A 200 x 100 bitmap stretched with aspect and centre into 100 x 100 scales to 100 x 50: left
  // stays 10 and top is 20 + 25 = 45.
  platform::TBitmap bitmap;
  bitmap.SetSize(200, 100);
  platform::TPicture picture;
  picture.Assign(&bitmap);
  image->SetPicture(&picture);
  const auto drawn = Printed(*image, TRect{10, 20, 110, 120});
  ASSERT_FALSE(drawn.empty());
  const platform::TDcRecord& blit = drawn.back();
  // 200 x 100 into 100 x 100: 50 pixels of padding, half of them above (inclusive edges).
  EXPECT_EQ(Args(blit)[0], 10);
  EXPECT_EQ(Args(blit)[1], 45);
  // The label keeps the picture either as a bitmap or as raw data; either one is accepted.
  EXPECT_EQ(image->RyxBitmap() != nullptr || image->Data() != nullptr, true);
  // A box of no height keeps no aspect and draws without a fault.
  Printed(*image, TRect{10, 20, 110, 20});
}

TEST(JexCtrlKinds, PicturesFromBlobFieldsMakeTheirBandAsTallAsTheyAre) {
  TReportFixture f;
  // One graphic blob per format, each 30 pixels wide and 40, 50 and 60 pixels tall in turn.
  f.Data->FieldDefs()->Add(QStringLiteral("Id"), platform::ftInteger);
  f.Data->FieldDefs()->Add(QStringLiteral("Photo"), platform::ftGraphic);
  f.Data->CreateDataSet();
  int id = 0;
  for (const char* format : {"BMP", "PNG", "JPEG"}) {
    QImage image(30, 40 + 10 * id, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, format));
    if (id == 0) {
      // A database image header before the bitmap.
      const quint32 size = quint32(bytes.size());
      // Eight bytes put before the bitmap: 1, 0, 0, 1, then the bitmap's length in little-endian
      // byte order.
      const char header[8] = {1,
                              0,
                              0,
                              1,
                              char(size & 0xFF),
                              char((size >> 8) & 0xFF),
                              char((size >> 16) & 0xFF),
                              char(size >> 24)};
      bytes.prepend(QByteArray(header, 8));
    }
    f.Data->AppendRecord({++id, bytes});
  }
  f.Data->First();
  auto* image = Make<ryx::TJexImageLabel>(f, 100, 10);
  image->SetVariable(f.DBVar(QStringLiteral("vPhoto"), QStringLiteral("Photo")));
  f.Detail->SetStretch(true);
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 1u);
  std::vector<TRect> pictures;
  // Both stretch calls are collected, since a picture may be drawn by either; the first four
  // arguments are read as its rectangle.
  for (const platform::TDcRecord& r : FirstPageDrawn(f))
    if (r.Op == QLatin1String("StretchDIBits") || r.Op == QLatin1String("StretchBlt"))
      pictures.push_back(TRect{int(r.Args[0]), int(r.Args[1]), int(r.Args[2]), int(r.Args[3])});
  // One picture for each of the three records, so every format, the one behind the header
  // included, must decode.
  ASSERT_EQ(pictures.size(), 3u);
  // Each detail band is as tall as its picture: 40, 50 and 60 pixels.
  EXPECT_EQ(pictures[1].Top - pictures[0].Top, 40);
  EXPECT_EQ(pictures[2].Top - pictures[1].Top, 50);
}

// Bitmaps with version 4 and 5 headers (colour masks, top-down rows), as the label's own picture,
// print their pixels at the label's place.
TEST(JexCtrlKinds, BitmapsWithLaterHeadersPrint) {
  for (const char* file :
       {"v4-rgb565-bitfields.bmp", "v5-argb32-top-down.bmp", "v5-palette8-top-down.bmp"}) {
    SCOPED_TRACE(file);
    TReportFixture f;
    f.FillRows(1);
    auto* image = Make<ryx::TJexImageLabel>(f, 30, 20);
    image->SetStretch(true);
    image->Picture()->LoadFromFile(QStringLiteral(RYX_TEST_DATA_DIR "/pictures/") +
                                   QLatin1String(file));
    ASSERT_EQ(f.Run().size(), 1u);
    int drawn = 0;
    for (const platform::TDcRecord& r : FirstPageDrawn(f))
      if (r.Op == QLatin1String("StretchDIBits")) {
        ++drawn;
        EXPECT_EQ(r.Args[2], 31); // the label's width, both edges inclusive
      }
    // Exactly one picture drawn for each file, whatever its header version.
    EXPECT_EQ(drawn, 1);
  }
}

TEST(JexCtrlKinds, TotalsFollowTheLevelOfTheirBand) {
  TReportFixture f;
  f.FillRows(50, 25);
  auto* id = f.DBVar(QStringLiteral("vId"), QStringLiteral("Id"));
  auto* total = platform::TComponent::Create<ryx::TJexTotalvar>(f.Form);
  total->SetName(QStringLiteral("tId"));
  total->SetParent(f.Page);
  total->SetVariable(id);
  // The total takes one observation per detail row, the level of the detail band.
  total->SetUpdateLevel(f.Detail->Updatelevel());
  auto* group =
      f.AddGroup(QStringLiteral("G"), f.DBVar(QStringLiteral("vCity"), QStringLiteral("City")));
  // Labels of the total; with AutoLevel on they take the level of the band they sit in.
  auto label = [&](ryx::TJexBand* band) {
    auto* l = platform::TComponent::Create<ryx::TJexTotalvarLabel>(f.Form);
    l->SetParent(band);
    l->SetBounds(10, 0, 200, 17);
    l->SetTotalVariable(total);
    return l;
  };
  label(group->Footer());
  label(f.Foot);
  // Off AutoLevel with the report footer's level: the running grand total on every page.
  auto* running = label(f.PageFoot);
  running->SetAutoLevel(false);
  running->SetLevel(f.Foot->Updatelevel());
  const auto pages = f.Run();
  QStringList all;
  for (const auto& page : pages)
    all += report_test::Texts(page);
  // The two group totals add up to the grand total: 325 + 950 = 1,275.
  EXPECT_TRUE(all.contains(QStringLiteral("325.00"))) << all.join(',').toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("950.00")));
  EXPECT_GE(all.count(QStringLiteral("1,275.00")), 1);
  // A level freed from the form is let go of.
  f.Foot->Updatelevel()->Free();
  EXPECT_EQ(running->Level(), nullptr);
}

TEST(JexCtrlKinds, BarCodesAreAlignedByTheirLengthAtTheLabelsResolution) {
  TReportFixture f;
  f.FillRows(1);
  auto* bar = Make<ryx::TJexBarCodeLabel>(f, 200, 40);
  auto* name = f.ExprVar(QStringLiteral("vCode"), f.Detail,
                         [](ryx::TJexVar* v) { v->SetAsString(QStringLiteral("ab")); });
  bar->SetVariable(name);
  bar->SetAlignHorizontal(ryx::laCenter);
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 1u);
  // Played back: the first bar of the centred code starts at (200 - 64) div 2 = 68 from the
  // label's left (10) and the page's left margin (48 at 96 dpi).
  int first = -1, height = 0;
  // Only the first FillRect counts: it is the code's first bar, whose left edge is checked.
  for (const platform::TDcRecord& r : FirstPageDrawn(f))
    if (r.Op == QLatin1String("FillRect") && first < 0) {
      first = int(r.Args[0]);
      height = int(r.Args[3] - r.Args[1]);
    }
  EXPECT_EQ(first, 48 + 10 + 68);
  // The bars are 36 pixels tall: a 2-pixel border margin above and below in the 40-pixel label.
  EXPECT_EQ(height, 40 - 4);
}

TEST(JexCtrlKinds, AVerticalBarCodeEndsAMarginAboveTheLabelsBottom) {
  TReportFixture f;
  f.FillRows(1);
  auto* bar = Make<ryx::TJexBarCodeLabel>(f, 40, 100);
  f.Detail->SetHeight(100);
  bar->SetVariable(f.ExprVar(QStringLiteral("vCode"), f.Detail,
                             [](ryx::TJexVar* v) { v->SetAsString(QStringLiteral("AB")); }));
  bar->SetDirection(ryx::bdVertical);
  const auto pages = f.Run();
  ASSERT_EQ(pages.size(), 1u);
  int top = -1, bottom = -1, width = 0;
  // Tracks the first bar's top and the last bar's bottom; every bar has the same width.
  for (const platform::TDcRecord& r : FirstPageDrawn(f)) {
    if (r.Op != QLatin1String("FillRect")) continue;
    if (top < 0) top = int(r.Args[1]);
    bottom = int(r.Args[3]);
    width = int(r.Args[2] - r.Args[0]);
  }
  // (2 + 2) x (3 x 3 + 7 x 1) = 64 pixels long, the last of them the closing narrow gap.
  EXPECT_EQ(bottom - top, 63);
  // 40 - 4: a 2-pixel margin on each side of a 40-pixel label.
  EXPECT_EQ(width, 40 - 4);
  // Aligned to the bottom by default: the code, its closing gap included, ends the border
  // margin (2) above the label's bottom; the label starts at the detail band's top, below the
  // half-inch margin and the 20-pixel page header.
  const int labelTop = TReportFixture::Ppi / 2 + 20;
  // The last bar's bottom edge is the pixel of the closing gap, so the code, gap included, ends at
  // bottom + 1.
  EXPECT_EQ(bottom + 1, labelTop + 100 - 2);
  EXPECT_EQ(top, labelTop + 100 - 2 - 64);
}

TEST(JexCtrlKinds, ABarCodeValueLongerThanAnyPageEndsTheRunWithAnError) {
  struct TRow {
    ryx::TJexBarCodeType Type;
    int Length;
    const char* Error; // empty: the run prints
  };
  // A value of exactly RyxBarCodeMaxChars characters prints; one more, or a 10 MiB value of the
  // other type, must end the run with the message naming the label and both counts.
  const TRow rows[] = {
      {ryx::bct3of9, ryx::RyxBarCodeMaxChars, ""},
      {ryx::bct3of9, ryx::RyxBarCodeMaxChars + 1,
       "Bar-code label Code1: the value has 61921 characters; a bar code holds at most 61920."},
      {ryx::bct2of5, 10 * 1024 * 1024,
       "Bar-code label Code1: the value has 10485760 characters; a bar code holds at most 61920."},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Length);
    TReportFixture f;
    f.FillRows(1);
    auto* bar = Make<ryx::TJexBarCodeLabel>(f, 200, 40);
    bar->SetName(QStringLiteral("Code1"));
    bar->SetBarCodeType(row.Type);
    bar->SetVariable(f.ExprVar(QStringLiteral("vCode"), f.Detail, [&row](ryx::TJexVar* v) {
      v->SetAsString(QString(row.Length, QLatin1Char('7')));
    }));
    // An empty preview handler: the pages made by the run go nowhere, and only whether Run throws
    // is checked.
    ryx::CustomPreview = [](ryx::TJexPage*) {};
    try {
      f.Report->Run();
      // Reaching this line means the run printed, which only the row with an empty error may do.
      EXPECT_STREQ(row.Error, "");
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(row.Error));
    }
  }
}

TEST(JexCtrlKinds, CheckLabelsWriteYAndNCellsAtTabStopsReadersKeep) {
  TReportFixture f;
  f.FillRows(2);
  f.Page->SetOutputType(ryx::otRichText);
  // The process id in the file name keeps test programs running at once from sharing one RTF file.
  const QString path = QDir::temp().filePath(
      QStringLiteral("jexkinds-%1.rtf").arg(QCoreApplication::applicationPid()));
  f.Page->SetRtfFile(path);
  // True for even Ids, so the check prints Y for even rows and N for odd ones.
  auto* even = f.ExprVar(QStringLiteral("vEven"), f.Detail, [&f](ryx::TJexVar* v) {
    v->SetAsBoolean(f.Data->FieldByName(QStringLiteral("Id"))->AsInteger() % 2 == 0);
  });
  even->SetDataType(ryx::dtypeBoolean);
  auto* check = Make<ryx::TJexCheckLabel>(f, 12, 12);
  check->SetLeft(192);
  check->SetVariable(even);
  // A line in the same band; the single tab stop found in each paragraph below shows it adds none.
  Make<ryx::TJexLine>(f, 100, 2);
  f.Report->Run();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray rtf = file.readAll();
  // The file is removed as soon as it is read, before any assertion can end the test.
  file.remove();
  QTextDocument doc;
  platform::ReadRtf(rtf, doc);
  QStringList rows;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    // Paragraphs with no text carry no check cell and are skipped.
    if (b.text().trimmed().isEmpty()) continue;
    rows << b.text();
    // The cell's stop (192 pixels at 96 dpi = 2880 twips) belongs to the paragraph.
    const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 1) << rtf.toStdString();
    EXPECT_EQ(tabs[0].position, 2880);
  }
  // The first row prints N and the second Y, each cell after a tab.
  EXPECT_EQ(rows, QStringList({"\tN", "\tY"})) << rtf.toStdString();
}

} // namespace
