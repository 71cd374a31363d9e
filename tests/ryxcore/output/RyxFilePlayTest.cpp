// Playing pages: every drawing operation recorded, saved, loaded and played onto a recording
// device context at several scales and resolutions; the per-page state, colours and scaling
// rules; export filters; registered record types; damaged record streams.
#include "ryxcore/output/RyxFile.h"

#include "ryxcore/output/RyxXport.h"
#include "tests/ryxcore/output/PageFileSupport.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace pagefile_test;
using platform::TRecordingDC;
using ryx::TRyxRyxFile;

// "Op(args) "text"" for each drawing call.
QStringList Draws(const TRecordingDC& Dc) {
  // Each record becomes one line, for example LineTo(900, 600), with the text in quotes after it
  // only when the record carries text.
  QStringList out;
  for (const auto& r : Dc.DrawRecords()) {
    QStringList args;
    for (const auto a : r.Args)
      args << QString::number(a);
    QString line = r.Op + QLatin1Char('(') + args.join(QLatin1String(", ")) + QLatin1Char(')');
    if (!r.Text.isEmpty()) line += QStringLiteral(" \"%1\"").arg(r.Text);
    out << line;
  }
  return out;
}

// Name labels the scoped trace; DevicePpi is the device's resolution on both axes; Scale is the
// percentage set on both axes.
struct TPlayback {
  const char* Name;
  int DevicePpi;
  int Scale;
};
// A file recorded at 300 pixels per inch, played as it is, at 200 %, and on a 96 dpi device.
constexpr TPlayback Playbacks[] = {
    {"300 dpi at 100 %", 300, 100}, {"300 dpi at 200 %", 300, 200}, {"96 dpi at 100 %", 96, 100}};

// Records one page at 300 dpi (with a solid brush, a pen of width 3 and a 12-point font
// selected first), saves, loads and plays it under each playback.
std::vector<TRecordingDC*> PlayRoundTrip(const std::function<void(TRyxRyxFile&)>& Record,
                                         std::vector<std::unique_ptr<TRecordingDC>>& Dcs) {
  // The recording resolution is 300 ppi on both axes, so a device at 300 ppi and 100 % plays every
  // coordinate unchanged.
  TRyxRyxFile recorder;
  recorder.SetPixelsPerInchX(300);
  recorder.SetPixelsPerInchY(300);
  recorder.BeginDoc();
  platform::TBrush brush;
  platform::TPen pen;
  pen.SetWidth(3);
  platform::TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetSize(12);
  // The brush, pen and font are selected before the caller's records, so those records are played
  // with them in effect.
  recorder.SetBrush(&brush);
  recorder.SetPen(&pen);
  recorder.SetFont(&font);
  Record(recorder);
  recorder.EndDoc();
  TRyxRyxFile player;
  // Saving and loading the bytes checks the stored form, not the recorder's live stream.
  LoadBytes(player, SaveBytes(recorder));
  std::vector<TRecordingDC*> out;
  for (const TPlayback& p : Playbacks) {
    // Each playback gets its own 3000 x 4000 raster printer context, kept in Dcs so the returned
    // pointers stay valid after the function returns.
    Dcs.push_back(std::make_unique<TRecordingDC>(platform::TDeviceCaps::Raster(
        3000, 4000, p.DevicePpi, p.DevicePpi, platform::DT_RASPRINTER)));
    // Scales are set before each PlayPage on the same player, so each playback uses only its own
    // scale.
    player.SetHorzScale(p.Scale);
    player.SetVertScale(p.Scale);
    player.PlayPage(Dcs.back().get(), 1);
    out.push_back(Dcs.back().get());
  }
  return out;
}

TEST(RyxFilePlayTest, EveryDrawingOperationRoundTrips) {
  const QByteArray bmp = TinyBmp();
  struct Case {
    const char* Name;
    std::function<void(TRyxRyxFile&)> Record;
    QStringList Expected[3]; // per playback
  };
  const Case cases[] = {
      {"text",
       [](TRyxRyxFile& f) { f.Textout(300, 600, QStringLiteral("Hello")); },
       {{"TextOutW(300, 600) \"Hello\""},
        {"TextOutW(600, 1200) \"Hello\""},
        {"TextOutW(96, 192) \"Hello\""}}},
      {"line",
       [](TRyxRyxFile& f) {
         f.MoveTo(150, 300);
         f.LineTo(900, 600);
       },
       {{"LineTo(900, 600)"}, {"LineTo(1800, 1200)"}, {"LineTo(288, 192)"}}},
      {"counted text",
       [](TRyxRyxFile& f) { f.PTextout(300, 300, u"Counted"); },
       {{"TextOutW(300, 300) \"Counted\""},
        {"TextOutW(600, 600) \"Counted\""},
        {"TextOutW(96, 96) \"Counted\""}}},
      {"extended text",
       [](TRyxRyxFile& f) {
         // ETO_CLIPPED is stored as option 4, and the clipping rectangle is scaled like the
         // coordinates.
         f.ExtTextout(300, 600, platform::ETO_CLIPPED, platform::Rect(300, 600, 900, 660), u"Ext");
       },
       {{"ExtTextOutW(300, 600, 4, 300, 600, 900, 660) \"Ext\""},
        {"ExtTextOutW(600, 1200, 4, 600, 1200, 1800, 1320) \"Ext\""},
        {"ExtTextOutW(96, 192, 4, 96, 192, 288, 211) \"Ext\""}}},
      {"clipped text, filled with the solid brush",
       [](TRyxRyxFile& f) {
         // TextRect plays as ExtTextOutW with option 6, which is clipping (4) plus an opaque fill
         // (2) because a solid brush is selected.
         f.TextRect(platform::Rect(300, 600, 900, 660), 330, 600, QStringLiteral("Clip"));
       },
       {{"ExtTextOutW(330, 600, 6, 300, 600, 900, 660) \"Clip\""},
        {"ExtTextOutW(660, 1200, 6, 600, 1200, 1800, 1320) \"Clip\""},
        {"ExtTextOutW(106, 192, 6, 96, 192, 288, 211) \"Clip\""}}},
      {"fill",
       [](TRyxRyxFile& f) { f.FillRect(platform::Rect(300, 300, 600, 450)); },
       {{"FillRect(300, 300, 600, 450)"},
        {"FillRect(600, 600, 1200, 900)"},
        {"FillRect(96, 96, 192, 144)"}}},
      {"rectangle",
       [](TRyxRyxFile& f) { f.Rectangle(300, 300, 900, 600); },
       {{"Rectangle(300, 300, 900, 600)"},
        {"Rectangle(600, 600, 1800, 1200)"},
        {"Rectangle(96, 96, 288, 192)"}}},
      {"rounded rectangle",
       [](TRyxRyxFile& f) { f.RoundRect(300, 300, 900, 600, 60, 90); },
       {{"RoundRect(300, 300, 900, 600, 60, 90)"},
        {"RoundRect(600, 600, 1800, 1200, 120, 180)"},
        {"RoundRect(96, 96, 288, 192, 19, 29)"}}},
      {"ellipse",
       [](TRyxRyxFile& f) { f.Ellipse(300, 300, 900, 600); },
       {{"Ellipse(300, 300, 900, 600)"},
        {"Ellipse(600, 600, 1800, 1200)"},
        {"Ellipse(96, 96, 288, 192)"}}},
      {"shade",
       [](TRyxRyxFile& f) { f.ShadeRect(platform::Rect(300, 300, 600, 450), ryx::spDark); },
       {{"FillRect(300, 300, 600, 450)"},
        {"FillRect(600, 600, 1200, 900)"},
        {"FillRect(96, 96, 192, 144)"}}},
      {"check box",
       [](TRyxRyxFile& f) {
         f.DrawCheckBox(platform::Rect(300, 300, 359, 359), ryx::rcsCross, platform::clRed, 3);
       },
       {{"LineTo(354, 354)", "LineTo(306, 354)"},
        {"LineTo(708, 708)", "LineTo(611, 708)"},
        {"LineTo(114, 114)", "LineTo(98, 114)"}}},
      {"arc",
       [](TRyxRyxFile& f) { f.DrawShapeType(ryx::dtArc, 300, 300, 900, 900, 900, 600, 600, 300); },
       {{"Arc(300, 300, 900, 900, 900, 600, 600, 300)"},
        {"Arc(600, 600, 1800, 1800, 1800, 1200, 1200, 600)"},
        {"Arc(96, 96, 288, 288, 288, 192, 192, 96)"}}},
      {"polyline",
       [](TRyxRyxFile& f) {
         // The x of 40000 is above the 16-bit signed range, and it still plays unchanged, as 80000
         // at 200 % and as 12800 at 96 dpi.
         const platform::TPoint points[] = {{300, 300}, {600, 900}, {40000, 300}};
         f.PolyDrawType(ryx::ptPolyLine, points, 3);
       },
       {{"Polyline(3, 300, 300, 600, 900, 40000, 300)"},
        {"Polyline(3, 600, 600, 1200, 1800, 80000, 600)"},
        {"Polyline(3, 96, 96, 192, 288, 12800, 96)"}}},
      {"stretched bitmap",
       [&](TRyxRyxFile& f) {
         platform::TMemoryStream s;
         s.WriteBuffer(bmp.constData(), bmp.size());
         // The stretched bitmap's destination extent is the scaled rectangle's size plus one: 300
         // pixels wide gives 301, and 96 gives 97.
         f.StretchDrawBitmap(platform::Rect(300, 300, 600, 600), s);
       },
       {{"StretchDIBits(300, 300, 301, 301, 0, 0, 2, 2, 13369376)"},
        {"StretchDIBits(600, 600, 601, 601, 0, 0, 2, 2, 13369376)"},
        {"StretchDIBits(96, 96, 97, 97, 0, 0, 2, 2, 13369376)"}}},
      {"bitmap at a point",
       [&](TRyxRyxFile& f) {
         platform::TMemoryStream s;
         s.WriteBuffer(bmp.constData(), bmp.size());
         // At a point, the 2 x 2 bitmap's size is scaled and then widened by one pixel: 2 + 1 = 3
         // at 300 dpi, 4 + 1 = 5 at 200 %, and 0.64 rounded to 1, plus 1, gives 2 at 96 dpi.
         f.DrawBitmap(300, 300, s);
       },
       {{"StretchDIBits(300, 300, 3, 3, 0, 0, 2, 2, 13369376)"},
        {"StretchDIBits(600, 600, 5, 5, 0, 0, 2, 2, 13369376)"},
        {"StretchDIBits(96, 96, 2, 2, 0, 0, 2, 2, 13369376)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::unique_ptr<TRecordingDC>> dcs;
    // dcs keeps the contexts alive while the returned pointers are read.
    const auto played = PlayRoundTrip(c.Record, dcs);
    for (size_t i = 0; i < played.size(); ++i) {
      SCOPED_TRACE(Playbacks[i].Name);
      EXPECT_EQ(Draws(*played[i]), c.Expected[i]);
    }
  }
}

TEST(RyxFilePlayTest, PenWidthsAndFontHeightsFollowTheDevice) {
  std::vector<std::unique_ptr<TRecordingDC>> dcs;
  const auto played = PlayRoundTrip(
      [](TRyxRyxFile& f) {
        f.Rectangle(0, 0, 300, 300);
        f.Textout(0, 0, QStringLiteral("t"));
      },
      dcs);
  // A pen width of 3 becomes 3, 6 and 0.96 rounded to 1. The 12-point font is 12 x 300 / 72 = 50
  // pixels high, stored negative, so it becomes 100 at 200 % and 12 x 96 / 72 = 16 on the 96 dpi
  // device.
  constexpr int penWidths[] = {3, 6, 1};
  constexpr int fontHeights[] = {-50, -100, -16};
  for (size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE(Playbacks[i].Name);
    const auto draws = played[i]->DrawRecords();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].State.LogPen.lopnWidth.X, penWidths[i]);
    EXPECT_EQ(draws[1].State.LogFont.lfHeight, fontHeights[i]);
    EXPECT_EQ(draws[1].State.LogFont.FaceName(), QLatin1String("Arial"));
  }
}

// At 96 ppi played on a 600 ppi device the factor is 6.25, so 30000 and 32000 become 187500 and
// 200000, which only fit in 32 bits.
TEST(RyxFilePlayTest, ScaledCoordinatesKeep32Bits) {
  TRyxRyxFile file;
  file.SetPixelsPerInchX(96);
  file.SetPixelsPerInchY(96);
  file.BeginDoc();
  file.Rectangle(0, 0, 30000, 32000);
  file.FillRect(platform::Rect(0, 30000, 32000, 32767));
  file.EndDoc();
  TRecordingDC dc(platform::TDeviceCaps::Raster(100, 100, 600, 600, platform::DT_RASPRINTER));
  file.PlayPage(&dc, 1);
  EXPECT_EQ(Draws(dc), (QStringList{"Rectangle(0, 0, 187500, 200000)"}))
      << "no brush selected: the fill is not drawn";
}

// Page 1 must play the same after page 2 has selected a red brush and a width-5 pen as it does on
// a fresh context, so the pen and brush picked on one page do not carry over to another.
TEST(RyxFilePlayTest, EachPageStartsWithNothingSelected) {
  TRyxRyxFile file;
  file.BeginDoc();
  file.FillRect(platform::Rect(0, 0, 10, 10)); // no brush yet: not drawn
  file.Rectangle(0, 0, 10, 10);                // no pen yet: the device context's pen
  platform::TBrush brush;
  brush.SetColor(platform::clRed);
  platform::TPen pen;
  pen.SetWidth(5);
  file.NewPage();
  file.SetBrush(&brush);
  file.SetPen(&pen);
  file.EndDoc();
  TRecordingDC fresh;
  file.PlayPage(&fresh, 1);
  TRecordingDC after;
  file.PlayPage(&after, 2);
  after.Clear();
  file.PlayPage(&after, 1);
  // Draws and Lines compare the two contexts' draw records and recorded lines.
  EXPECT_EQ(Draws(after), Draws(fresh));
  EXPECT_EQ(after.Lines(), fresh.Lines());
  ASSERT_EQ(after.DrawRecords().size(), 1u);
  EXPECT_EQ(after.DrawRecords()[0].State.LogPen.lopnWidth.X, 0) << "the stock black pen";
  EXPECT_EQ(file.LastBrush(), -1);
}

// The system colour clBtnFace is converted with ColorToRGB to its RGB value when played, and clRed
// plays as 0000FF.
TEST(RyxFilePlayTest, BackgroundColourIsConvertedWhenPlayed) {
  TRyxRyxFile file;
  file.BeginDoc();
  file.SetBkColor(platform::clBtnFace);
  file.SetBkColor(platform::clRed);
  file.EndDoc();
  TRecordingDC dc;
  file.PlayPage(&dc, 1);
  QStringList colours;
  for (const auto& r : dc.Records())
    if (r.Op == QLatin1String("SetBkColor")) colours << r.ToString();
  // The expected text is built by formatting the low 24 bits as six hex digits and upper-casing
  // them; the operation name, also upper-cased by toUpper, is put back.
  const QString btnFace =
      QStringLiteral("SetBkColor(%1)")
          .arg(platform::ColorToRGB(platform::clBtnFace) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
          .toUpper()
          .replace(QLatin1String("SETBKCOLOR"), QLatin1String("SetBkColor"));
  EXPECT_EQ(colours, (QStringList{btnFace, "SetBkColor(0000FF)"}));
}

// With 300 x 150 ppi recorded, a 300 ppi device and a vertical scale of 200 %, x keeps factor 1
// and y gets 300 / 150 x 2 = 4, so the point (300, 150) plays at (300, 600).
TEST(RyxFilePlayTest, BitmapAtAPointScalesEachAxisByItsOwnResolution) {
  TRyxRyxFile file;
  file.SetPixelsPerInchX(300);
  file.SetPixelsPerInchY(150);
  file.BeginDoc();
  const QByteArray bmp = TinyBmp();
  platform::TMemoryStream s;
  s.WriteBuffer(bmp.constData(), bmp.size());
  file.DrawBitmap(300, 150, s);
  file.EndDoc();
  TRecordingDC dc(platform::TDeviceCaps::Raster(1000, 1000, 300, 300));
  file.SetVertScale(200);
  file.PlayPage(&dc, 1);
  // Drawn into an inclusive rectangle one pixel larger than its size: 2 x 8 device pixels.
  EXPECT_EQ(Draws(dc), (QStringList{"StretchDIBits(300, 600, 3, 9, 0, 0, 2, 2, 13369376)"}));
}

TEST(RyxFilePlayTest, FillRectOfZeroWidthIsWidenedOnDisplaysOnly) {
  TRyxRyxFile file;
  file.SetPixelsPerInchX(300);
  file.SetPixelsPerInchY(300);
  file.BeginDoc();
  platform::TBrush brush;
  file.SetBrush(&brush);
  // At 96 dpi, a rectangle 1 pixel wide at 300 dpi scales to 96..96.32, which rounds to zero
  // width.
  file.FillRect(platform::Rect(300, 300, 301, 600));
  file.EndDoc();
  struct Case {
    const char* Name;
    int Technology;
    const char* Expected;
  };
  // Only a display widens the zero-width rectangle to 1 pixel; a printer gets it with zero width.
  constexpr Case cases[] = {{"display", platform::DT_RASDISPLAY, "FillRect(96, 96, 97, 192)"},
                            {"printer", platform::DT_RASPRINTER, "FillRect(96, 96, 96, 192)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingDC dc(platform::TDeviceCaps::Raster(1000, 1000, 96, 96, c.Technology));
    file.PlayPage(&dc, 1);
    EXPECT_EQ(Draws(dc), QStringList{QLatin1String(c.Expected)});
  }
}

// TextRect fills its rectangle only with a brush that is not clear: with no brush or a clear brush
// it plays with option 4 alone, and with the solid brush with 6.
TEST(RyxFilePlayTest, TextRectFillsOnlyWithABrush) {
  TRyxRyxFile file;
  file.BeginDoc();
  file.TextRect(platform::Rect(0, 0, 50, 20), 0, 0, QStringLiteral("a"));
  platform::TBrush clear;
  clear.SetStyle(platform::bsClear);
  file.SetBrush(&clear);
  file.TextRect(platform::Rect(0, 0, 50, 20), 0, 0, QStringLiteral("b"));
  platform::TBrush solid;
  file.SetBrush(&solid);
  file.TextRect(platform::Rect(0, 0, 50, 20), 0, 0, QStringLiteral("c"));
  file.TextJustify(platform::Rect(0, 0, 50, 20), 0, 0, QStringLiteral("no font"), true,
                   platform::Rect(0, 0, 50, 20));
  file.EndDoc();
  TRecordingDC dc;
  file.PlayPage(&dc, 1);
  EXPECT_EQ(Draws(dc), (QStringList{"ExtTextOutW(0, 0, 4, 0, 0, 50, 20) \"a\"",
                                    "ExtTextOutW(0, 0, 4, 0, 0, 50, 20) \"b\"",
                                    "ExtTextOutW(0, 0, 6, 0, 0, 50, 20) \"c\""}))
      << "justified text before any font draws nothing";
}

// While the document is still being recorded, its last page is open: playing page 3 draws nothing,
// but finished page 2 plays.
TEST(RyxFilePlayTest, RunningFileHidesItsOpenPage) {
  TRyxRyxFile file;
  file.BeginDoc();
  file.Textout(0, 0, QStringLiteral("1"));
  file.NewPage();
  file.Textout(0, 0, QStringLiteral("2"));
  file.NewPage();
  file.Textout(0, 0, QStringLiteral("3"));
  const std::int64_t end = file.Stream()->Position();
  TRecordingDC dc;
  file.PlayPage(&dc, 3);
  EXPECT_TRUE(dc.DrawRecords().empty());
  file.PlayPage(&dc, 2);
  EXPECT_EQ(Draws(dc), QStringList{"TextOutW(0, 0) \"2\""});
  // Playing reads the same stream that is being recorded, so its position must be put back for
  // later records to append at the end.
  EXPECT_EQ(file.Stream()->Position(), end) << "recording goes on where it was";
  file.Textout(0, 0, QStringLiteral("3b"));
  file.EndDoc();
  dc.Clear();
  file.PlayPage(&dc, 3);
  EXPECT_EQ(Draws(dc), (QStringList{"TextOutW(0, 0) \"3\"", "TextOutW(0, 0) \"3b\""}));
}

// ---------------------------------------------------------------------------------------------
// Export filters

class TCallLog : public ryx::TRyxExportFilter {
  // TCallLog records each export-filter call as one line holding only the arguments the test
  // compares.
  RYX_CLASS(TCallLog, ryx::TRyxExportFilter)
public:
  QStringList Calls;
  void SetLogFont(platform::TFont* Font, const ryx::TRyxLogFont& LogFont) override {
    Calls << QStringLiteral("SetLogFont(%1, %2pt, h=%3)")
                 .arg(Font->Name())
                 .arg(LogFont.Size)
                 .arg(Font->Height());
  }
  void SetPen(platform::TPen* Pen) override {
    Calls << QStringLiteral("SetPen(%1)").arg(Pen->Width());
  }
  void SetBrush(platform::TBrush* Brush) override {
    Calls << QStringLiteral("SetBrush(%1)").arg(Brush->Color(), 0, 16);
  }
  void SetTextAlign(std::uint16_t Flags) override {
    Calls << QStringLiteral("SetTextAlign(%1)").arg(Flags);
  }
  void Textout(int X, int Y, const QString& Text) override {
    Calls << QStringLiteral("Textout(%1, %2, %3)").arg(X).arg(Y).arg(Text);
  }
  void MoveTo(int X, int Y) override { Calls << QStringLiteral("MoveTo(%1, %2)").arg(X).arg(Y); }
  void LineTo(int X, int Y) override { Calls << QStringLiteral("LineTo(%1, %2)").arg(X).arg(Y); }
  void PTextout(int X, int Y, const char16_t* Text, int Count) override {
    Calls << QStringLiteral("PTextout(%1, %2, %3)")
                 .arg(X)
                 .arg(Y)
                 .arg(QString(reinterpret_cast<const QChar*>(Text), Count));
  }
  void ExtTextout(int X, int Y, std::uint16_t Options, const platform::TRect& R,
                  const char16_t* Text, int Count) override {
    Calls << QStringLiteral("ExtTextout(%1, %2, %3, %4..%5, %6)")
                 .arg(X)
                 .arg(Y)
                 .arg(Options)
                 .arg(R.Left)
                 .arg(R.Right)
                 .arg(QString(reinterpret_cast<const QChar*>(Text), Count));
  }
  void TextRect(const platform::TRect& R, int X, int Y, const QString& Text) override {
    Calls << QStringLiteral("TextRect(%1, %2, %3, %4)").arg(R.Left).arg(X).arg(Y).arg(Text);
  }
  void FillRect(const platform::TRect& R) override {
    Calls << QStringLiteral("FillRect(%1, %2, %3, %4)")
                 .arg(R.Left)
                 .arg(R.Top)
                 .arg(R.Right)
                 .arg(R.Bottom);
  }
  void Rectangle(int X1, int Y1, int X2, int Y2) override {
    Calls << QStringLiteral("Rectangle(%1, %2, %3, %4)").arg(X1).arg(Y1).arg(X2).arg(Y2);
  }
  void RoundRect(int X1, int, int, int, int X3, int) override {
    Calls << QStringLiteral("RoundRect(%1.., %2..)").arg(X1).arg(X3);
  }
  void Ellipse(int X1, int Y1, int X2, int Y2) override {
    Calls << QStringLiteral("Ellipse(%1, %2, %3, %4)").arg(X1).arg(Y1).arg(X2).arg(Y2);
  }
  void StretchDraw(const platform::TRect& R, platform::TGraphic*) override {
    Calls << QStringLiteral("StretchDraw(%1..)").arg(R.Left);
  }
  void DrawBitmap(int X, int Y, platform::TStream& S) override {
    Calls << QStringLiteral("DrawBitmap(%1, %2, %3 bytes)").arg(X).arg(Y).arg(S.Size());
  }
  void StretchDrawBitmap(const platform::TRect& R, platform::TStream& S) override {
    Calls << QStringLiteral("StretchDrawBitmap(%1.., %2 bytes)").arg(R.Left).arg(S.Size());
  }
  void ShadeRect(const platform::TRect& R, ryx::TRyxShadePercent Shade) override {
    Calls << QStringLiteral("ShadeRect(%1.., %2)").arg(R.Left).arg(int(Shade));
  }
  void SetBkColor(int Color) override { Calls << QStringLiteral("SetBkColor(%1)").arg(Color); }
  void TextJustify(const platform::TRect& R, int X, int, const QString& Text, bool End,
                   const platform::TRect&) override {
    Calls << QStringLiteral("TextJustify(%1.., %2, %3, %4)").arg(R.Left).arg(X).arg(Text).arg(End);
  }
  void RtfDraw(const platform::TRect& R, platform::TStream& S, int Start, int End,
               bool SetDefFont) override {
    Calls << QStringLiteral("RtfDraw(%1.., %2 bytes, %3, %4, %5)")
                 .arg(R.Left)
                 .arg(S.Size())
                 .arg(Start)
                 .arg(End)
                 .arg(SetDefFont);
  }
  void DrawCheckBox(const platform::TRect& R, ryx::TRyxCheckStyle Style, platform::TColor,
                    int Thickness) override {
    Calls
        << QStringLiteral("DrawCheckBox(%1.., %2, %3)").arg(R.Left).arg(int(Style)).arg(Thickness);
  }
  void DrawShapeType(ryx::TRyxDrawType dt, int X1, int Y1, int, int, int, int, int, int) override {
    Calls << QStringLiteral("DrawShapeType(%1, %2, %3..)").arg(int(dt)).arg(X1).arg(Y1);
  }
  void PolyDrawType(ryx::TRyxPolyType pt, const platform::TPoint* Points, int Count) override {
    Calls << QStringLiteral("PolyDrawType(%1, %2 points, %3..)")
                 .arg(int(pt))
                 .arg(Count)
                 .arg(Points[0].X);
  }
  void Print3of9Barcode(int Left, int, int Width, int, int Narrow, int Wide, bool Inches, bool,
                        const QString& Data) override {
    Calls << QStringLiteral("Print3of9Barcode(%1, w=%2, %3/%4, %5, %6)")
                 .arg(Left)
                 .arg(Width)
                 .arg(Narrow)
                 .arg(Wide)
                 .arg(Inches)
                 .arg(Data);
  }
  void Print2of5Barcode(int Left, int, int Width, int, int Narrow, int Wide, bool Inches, bool,
                        const QString& Data) override {
    Calls << QStringLiteral("Print2of5Barcode(%1, w=%2, %3/%4, %5, %6)")
                 .arg(Left)
                 .arg(Width)
                 .arg(Narrow)
                 .arg(Wide)
                 .arg(Inches)
                 .arg(Data);
  }
};

// With exporting on, every record goes to the filter and nothing is drawn on the context. The
// 12-point font becomes h=-25 on the 150 dpi device, because 12 x 150 / 72 = 25.
TEST(RyxFilePlayTest, ExportFilterReceivesEveryRecordScaledToTheDevice) {
  TRyxRyxFile file;
  RecordSampleDocument(file);
  auto* filter = platform::TComponent::Create<TCallLog>(nullptr);
  file.SetExporting(true);
  file.SetExportFilter(filter);
  TRecordingDC dc(platform::TDeviceCaps::Raster(1000, 1000, 150, 150, platform::DT_RASPRINTER));
  for (int page = 1; page <= file.PageCount(); ++page)
    file.PlayPage(&dc, page);
  EXPECT_TRUE(dc.DrawRecords().empty());
  const QStringList expected = {
      "SetLogFont(Arial, 12pt, h=-25)",
      "SetPen(3)",
      "SetBrush(ffff)",
      "SetTextAlign(0)",
      "Textout(150, 150, Hello)",
      "MoveTo(150, 300)",
      "LineTo(450, 300)",
      "PTextout(150, 450, Counted)",
      "ExtTextout(150, 600, 4, 150..450, Extended)",
      "TextRect(150, 150, 750, Clipped)",
      "FillRect(150, 900, 300, 950)",
      "Rectangle(150, 1050, 450, 1200)",
      "RoundRect(150.., 30..)",
      // page 2 re-selects its objects
      "SetLogFont(Arial, 12pt, h=-25)",
      "SetPen(3)",
      "SetBrush(ffff)",
      "Ellipse(150, 150, 450, 300)",
      "ShadeRect(150.., 4)",
      QStringLiteral("SetBkColor(%1)").arg(platform::clBtnFace),
      "TextJustify(150.., 150, a b c, 0)",
      "DrawBitmap(150, 900, 70 bytes)",
      "StretchDrawBitmap(300.., 70 bytes)",
      "DrawCheckBox(150.., 1, 2)",
      "SetLogFont(Arial, 12pt, h=-25)",
      "SetPen(3)",
      "SetBrush(ffff)",
      "DrawShapeType(2, 150, 150..)",
      "PolyDrawType(0, 3 points, 150..)",
      "Print3of9Barcode(150, w=450, 10/25, 1, RYX123)",
      "Print2of5Barcode(150, w=450, 2/4, 0, 123456)",
      "RtfDraw(150.., 13 bytes, 0, -1, 1)",
  };
  EXPECT_EQ(filter->Calls, expected);

  // A graphic export keeps drawing on the device context.
  filter->Calls.clear();
  // A graphic export receives no calls, and the page is drawn on the context as usual.
  filter->SetIsGraphicExport(true);
  file.PlayPage(&dc, 1);
  EXPECT_TRUE(filter->Calls.isEmpty());
  EXPECT_FALSE(dc.DrawRecords().empty());
  // The filter was created with no owner, so it is freed here.
  filter->Free();
}

// ---------------------------------------------------------------------------------------------
// Registered record types and damaged record streams

int HandledValues = 0;
// The handler is registered as a plain function pointer, so it can only report through these
// globals; they are reset before the page is played.
int HandledCalls = 0;

// The handler must read its own payload, one small int, so the next record starts at the right
// place in the stream.
void ReadOwnRecord(platform::HDC, TRyxRyxFile* File) {
  ++HandledCalls;
  HandledValues += File->ReadSmallInt("own value");
}

TEST(RyxFilePlayTest, RegisteredRecordTypesReadTheirOwnPayload) {
  // Registrations are cleared before and after the test so that type 60 does not stay registered
  // for other tests.
  ryx::RyxClearRecordTypes();
  ryx::RyxAddRecordType(60, &ReadOwnRecord);
  TRyxRyxFile file;
  file.BeginDoc();
  file.WriteType(60);
  file.WriteSmallInt(7);
  file.Textout(1, 2, QStringLiteral("after"));
  file.WriteType(60);
  file.WriteSmallInt(8);
  file.WriteType(61); // unknown and unregistered: skipped without a payload
  file.LineTo(3, 4);
  file.EndDoc();
  HandledValues = HandledCalls = 0;
  TRecordingDC dc;
  file.PlayPage(&dc, 1);
  ryx::RyxClearRecordTypes();
  EXPECT_EQ(HandledCalls, 2);
  // The two payloads 7 and 8 give 15, and the records around them still play in order.
  EXPECT_EQ(HandledValues, 15);
  EXPECT_EQ(Draws(dc), (QStringList{"TextOutW(1, 2) \"after\"", "LineTo(3, 4)"}));
}

// Each damaged stream must raise its exact message while playing, and the stream position must be
// restored to 0 afterwards.
TEST(RyxFilePlayTest, DamagedRecordsRaiseClearErrors) {
  struct Case {
    const char* Name;
    std::function<void(TRyxRyxFile&)> Write;
    const char* Message;
  };
  const Case cases[] = {
      {"pool index outside the pool",
       [](TRyxRyxFile& f) {
         f.WriteType(ryx::RyxRecSelectObject);
         f.WriteSmallInt(7);
       },
       "List index out of bounds (7)"},
      {"string longer than the stream",
       [](TRyxRyxFile& f) {
         f.WriteType(ryx::RyxRecTextOut);
         f.WriteSmallInt(1);
         f.WriteSmallInt(2);
         f.WriteLongInt(1000);
       },
       "Page file: at offset 34: text of 1000 bytes does not fit into the 2 bytes left"},
      {"more points than bytes",
       [](TRyxRyxFile& f) {
         f.WriteType(ryx::RyxRecPolyDrawType);
         f.WriteSmallInt(0);
         // The count of 30000 points needs more bytes than the stream has left, so the count is
         // refused before any point is read.
         f.WriteSmallInt(30000);
       },
       "Page file: at offset 28: 30000 points do not fit into the 2 bytes left"},
      {"negative text count",
       [](TRyxRyxFile& f) {
         f.WriteType(ryx::RyxRecPTextOut);
         f.WriteSmallInt(1);
         f.WriteSmallInt(2);
         f.WriteLongInt(-4);
       },
       "Page file: at offset 30: counted text has a negative length (-4)"},
      {"record cut short",
       [](TRyxRyxFile& f) {
         f.WriteType(ryx::RyxRecRectangle);
         f.WriteSmallInt(1);
       },
       "Page file: at offset 30: the record stream ends inside rectangle (2 bytes needed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRyxRyxFile file;
    file.BeginDoc();
    c.Write(file);
    file.EndDoc();
    TRyxRyxFile loaded;
    LoadBytes(loaded, SaveBytes(file));
    TRecordingDC dc;
    try {
      loaded.PlayPage(&dc, 1);
      ADD_FAILURE() << "no error";
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.Message(), QLatin1String(c.Message));
    }
    // The position is checked after the exception, so it must be restored even when playing fails.
    EXPECT_EQ(loaded.Stream()->Position(), 0) << "the position is restored";
  }
}

} // namespace
