// Bar codes: the element patterns of every Code 39 character and every Interleaved 2 of 5 digit
// pair against the standard tables, the rectangles filled for codes at screen and printer
// resolutions in both directions (and one code painted on pixels), and code lengths.
#include "ryxcore/output/RyxCtrl.h"

#include "platform/gdi/PainterDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Exceptions.h"
#include "ryxcore/output/RyxOut.h"

#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <memory>
#include <ostream>
#include <vector>

using namespace platform;
using namespace ryx;

namespace platform {
inline void PrintTo(const TRect& R, std::ostream* Out) {
  *Out << '(' << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ')';
}
} // namespace platform

namespace {

// The standard Code 39 patterns, nine elements (bar, space, ..., bar), "1" wide.
struct TCode39Row {
  char Char;
  const char* Elements;
};
constexpr TCode39Row Code39Standard[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"},
    {'4', "000110001"}, {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"},
    {'8', "100100100"}, {'9', "001100100"}, {'A', "100001001"}, {'B', "001001001"},
    {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"}, {'F', "001011000"},
    {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"},
    {'O', "100010010"}, {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"},
    {'S', "001000110"}, {'T', "000010110"}, {'U', "110000001"}, {'V', "011000001"},
    {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"}, {'Z', "011010000"},
    {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
    {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
};

// The standard Interleaved 2 of 5 digit patterns, five elements, "1" wide.
constexpr const char* I25Standard[] = {"00110", "10001", "01001", "11000", "00101",
                                       "10100", "01100", "00011", "10010", "01010"};

constexpr COLORREF BarColor = RGB(10, 20, 30);

struct TBar {
  TRect Rect;
  COLORREF Color;
};

// The rectangles a code filled, with the brush colour of each.
std::vector<TBar> Bars(const TRecordingDC& Dc) {
  std::vector<TBar> bars;
  for (const TDcRecord& r : Dc.DrawRecords()) {
    EXPECT_EQ(r.Op, QStringLiteral("FillRect"));
    bars.push_back({TRect{int(r.Args[0]), int(r.Args[1]), int(r.Args[2]), int(r.Args[3])},
                    r.State.LogBrush.lbColor});
  }
  return bars;
}

// The bars of an element string ("1"/"3" wide, even positions or "0"/"2" bars) laid out from
// (X, Y): the expected drawing.
std::vector<TRect> ExpectedBars(const QString& Elements, bool Interleaved, int X, int Y, int Narrow,
                                int Wide, bool Vertical, int BarLength) {
  std::vector<TRect> bars;
  int pos = Vertical ? Y : X;
  for (qsizetype k = 0; k < Elements.size(); ++k) {
    const char e = char(Elements[k].unicode());
    const bool wide = Interleaved ? (e == '2' || e == '3') : e == '1';
    const bool bar = Interleaved ? (e == '0' || e == '2') : k % 10 % 2 == 0;
    const int size = wide ? Wide : Narrow;
    if (bar)
      bars.push_back(Vertical ? Bounds(X, pos, BarLength, size) : Bounds(pos, Y, size, BarLength));
    pos += size;
  }
  return bars;
}

// The Code 39 element string of a text as drawn: each known character's nine elements and a
// narrow gap, between stars.
QString Code39Elements(const QString& Text) {
  QString all;
  for (const QChar c : QLatin1Char('*') + Text.toUpper() + QLatin1Char('*')) {
    const QString code = TRyx3of9BarCode::CharCode(c);
    if (!code.isEmpty()) all += code + QLatin1Char('0');
  }
  return all;
}

} // namespace

TEST(RyxBarCodeTest, Code39CharactersFollowTheStandardPatterns) {
  ASSERT_EQ(std::size(Code39Standard), std::size_t(Bar3of9Count));
  for (const TCode39Row& row : Code39Standard) {
    SCOPED_TRACE(row.Char);
    EXPECT_EQ(TRyx3of9BarCode::CharCode(QLatin1Char(row.Char)), QLatin1String(row.Elements));
  }
  // Outside the table: lower case is not upper-cased here, and the others are not symbols.
  for (const char c : {'a', '#', '_', '\0'})
    EXPECT_EQ(TRyx3of9BarCode::CharCode(QLatin1Char(c)), QString()) << int(c);
  EXPECT_EQ(TRyx3of9BarCode::CharCode(QChar(0x0141)), QString());
}

TEST(RyxBarCodeTest, InterleavedPairsPutTheFirstDigitInBarsAndTheSecondInSpaces) {
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 10; ++b) {
      SCOPED_TRACE(testing::Message() << a << b);
      const QString pair = TRyx2of5BarCode::GetBarString(QChar('0' + a), QChar('0' + b));
      ASSERT_EQ(pair.size(), 10);
      for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(pair[2 * k], QLatin1Char(I25Standard[a][k] == '1' ? '2' : '0'));
        EXPECT_EQ(pair[2 * k + 1], QLatin1Char(I25Standard[b][k] == '1' ? '3' : '1'));
      }
    }
  EXPECT_EQ(TRyx2of5BarCode::FindCode(QLatin1Char('7'), Bar2of5Char, Bar2of5Count), 7);
  EXPECT_EQ(TRyx2of5BarCode::FindCode(QLatin1Char('7'), Bar2of5Char, 7), -1);
  EXPECT_EQ(TRyx2of5BarCode::FindCode(QLatin1Char('x'), Bar2of5Char, Bar2of5Count), -1);

  struct TRow {
    const char* Text;
    const char* Elements; // empty: nothing is drawn
  };
  const TRow rows[] = {
      {"00", "0101"
             "0101232301"
             "210"},
      // An odd count gets a leading zero: 0123 as the pairs 01 and 23.
      {"123", "0101"
              "0301212103"
              "0323010121"
              "210"},
      {"", ""},
      {"12A", ""},
      {"1 2", ""},
      {"\xd9\xa1\xd9\xa2", ""}, // Arabic-Indic digits are not digits of the code
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Text);
    EXPECT_EQ(TRyx2of5BarCode::ElementString(QString::fromUtf8(row.Text)),
              QLatin1String(row.Elements));
  }
}

TEST(RyxBarCodeTest, TheBaseClassIsAbstract) {
  TRecordingDC dc;
  TRyxBarCode code;
  EXPECT_EQ(code.NarrowWidth, 1);
  EXPECT_EQ(code.WideWidth, 3);
  EXPECT_FALSE(code.Vertical);
  EXPECT_EQ(code.Height, 0);
  EXPECT_EQ(code.Width, 0);
  EXPECT_FALSE(code.WidthInInches_1000);
  try {
    code.BarCodeLength(&dc, QStringLiteral("1"));
    FAIL() << "no error";
  } catch (const EAbstractError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Abstract Error"));
  }
  EXPECT_THROW(code.PrintDC(&dc, CreateSolidBrush(0), 0, 0, QStringLiteral("1")), EAbstractError);
  EXPECT_TRUE(dc.DrawRecords().empty());
}

struct TDrawRow {
  const char* Name;
  bool Interleaved; // Interleaved 2 of 5, else Code 39
  const char* Text;
  int DpiX, DpiY;
  bool Vertical;
  bool Inches;
  int Narrow, Wide; // as set
  int NarrowPx;     // expected element widths in pixels
  int WidePx;
  int Length;         // BarCodeLength
  int BarCount;       // bars filled
  bool LengthIsDrawn; // the drawn extent equals Length (no skipped characters)
};

constexpr TDrawRow DrawRows[] = {
    {"39 lower-case a1, pixels", false, "a1", 96, 96, false, false, 1, 3, 1, 3, 64, 20, true},
    {"39 a1 vertical", false, "a1", 96, 96, true, false, 1, 3, 1, 3, 64, 20, true},
    {"39 wide pixels at 600 dpi", false, "A1", 600, 600, false, false, 2, 5, 2, 5, 4 * 29, 20,
     true},
    {"39 mils at 600 dpi", false, "A1", 600, 600, false, true, 10, 30, 6, 18, 4 * 96, 20, true},
    {"39 mils at 96 dpi, vertical", false, "A1", 96, 96, true, true, 10, 30, 1, 3, 64, 20, true},
    // A vertical code takes the vertical resolution, a horizontal one the horizontal.
    {"39 mils vertical on 600 x 300", false, "A1", 600, 300, true, true, 10, 30, 3, 9, 4 * 48, 20,
     true},
    {"39 mils horizontal on 600 x 300", false, "A1", 600, 300, false, true, 10, 30, 6, 18, 4 * 96,
     20, true},
    {"39 percent sign", false, "50%", 96, 96, false, false, 1, 3, 1, 3, 5 * 16, 25, true},
    // The number sign is skipped when drawing but counted in the length.
    {"39 unknown character", false, "A#B", 96, 96, false, false, 1, 3, 1, 3, 5 * 16, 20, false},
    {"39 empty", false, "", 96, 96, false, false, 1, 3, 1, 3, 32, 0, false},
    {"25 odd count", true, "123", 96, 96, false, false, 1, 3, 1, 3, 45, 14, true},
    {"25 vertical mils at 600 dpi", true, "1234", 600, 600, true, true, 10, 30, 6, 18,
     4 * 54 + 18 + 36, 14, true},
    {"25 mils at 96 dpi", true, "90", 96, 96, false, true, 10, 30, 1, 3, 27, 9, true},
    {"25 not all digits", true, "12A", 96, 96, false, false, 1, 3, 1, 3, 45, 0, false},
    {"25 empty", true, "", 96, 96, false, false, 1, 3, 1, 3, 9, 0, false},
};

TEST(RyxBarCodeTest, DrawsOneRectanglePerBarWithTheCallersBrush) {
  const HBRUSH brush = CreateSolidBrush(BarColor);
  for (const TDrawRow& row : DrawRows) {
    SCOPED_TRACE(row.Name);
    TRecordingDC dc(TDeviceCaps::Raster(5000, 5000, row.DpiX, row.DpiY, DT_RASPRINTER));
    std::unique_ptr<TRyxBarCode> code;
    if (row.Interleaved)
      code = std::make_unique<TRyx2of5BarCode>();
    else
      code = std::make_unique<TRyx3of9BarCode>();
    code->NarrowWidth = row.Narrow;
    code->WideWidth = row.Wide;
    code->Vertical = row.Vertical;
    code->WidthInInches_1000 = row.Inches;
    code->Height = 40; // used by horizontal codes only
    code->Width = 25;  // used by vertical codes only
    const QString text = QString::fromLatin1(row.Text);
    EXPECT_EQ(code->BarCodeLength(&dc, text), row.Length);

    code->PrintDC(&dc, brush, 100, 200, text);
    const std::vector<TBar> bars = Bars(dc);
    ASSERT_EQ(int(bars.size()), row.BarCount);
    if (bars.empty()) continue;

    const QString elements =
        row.Interleaved ? TRyx2of5BarCode::ElementString(text) : Code39Elements(text);
    const std::vector<TRect> expected =
        ExpectedBars(elements, row.Interleaved, 100, 200, row.NarrowPx, row.WidePx, row.Vertical,
                     row.Vertical ? 25 : 40);
    ASSERT_EQ(bars.size(), expected.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
      EXPECT_EQ(bars[i].Rect, expected[i]) << "bar " << i;
      EXPECT_EQ(bars[i].Color, BarColor);
    }
    // Both kinds start and end with a bar.
    const TRect& first = bars.front().Rect;
    const TRect& last = bars.back().Rect;
    EXPECT_EQ(row.Vertical ? first.Top : first.Left, row.Vertical ? 200 : 100);
    const int extent = row.Vertical ? last.Bottom - 200 : last.Right - 100;
    // Code 39 ends with a narrow gap after the stop character; the length counts it.
    const int trailing = row.Interleaved ? 0 : row.NarrowPx;
    if (row.LengthIsDrawn) {
      EXPECT_EQ(extent + trailing, row.Length);
    }
  }
  DeleteObject(brush);
}

TEST(RyxBarCodeTest, Code39DrawsThePercentSignsPattern) {
  // "%" is 0x15: narrow bar, narrow space, narrow bar, wide space, narrow bar, wide space, narrow
  // bar, wide space, narrow bar; it starts after "*", "5" and "0" (16 pixels each).
  TRecordingDC dc;
  const HBRUSH brush = CreateSolidBrush(BarColor);
  TRyx3of9BarCode code;
  code.Height = 10;
  code.PrintDC(&dc, brush, 0, 0, QStringLiteral("50%"));
  const std::vector<TBar> bars = Bars(dc);
  ASSERT_EQ(bars.size(), 25u);
  const int lefts[] = {48, 50, 54, 58, 62};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(bars[std::size_t(15 + k)].Rect, (TRect{lefts[k], 0, lefts[k] + 1, 10})) << k;
  }
  DeleteObject(brush);
}

TEST(RyxBarCodeTest, BarsCoverExactlyTheirPixels) {
  // Interleaved 2 of 5 "00" at narrow 1 and wide 3: bars at x 0, 2, 4, 6, 8-10, 14-16, 20,
  // 22-24, 26, in both directions.
  const std::vector<std::pair<int, int>> runs = {{0, 1},   {2, 3},   {4, 5},   {6, 7},  {8, 11},
                                                 {14, 17}, {20, 21}, {22, 25}, {26, 27}};
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      auto dc = TPainterDC::ForImage(&image);
      const HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
      TRyx2of5BarCode code;
      code.Vertical = vertical;
      code.Height = 5;
      code.Width = 5;
      code.PrintDC(dc.get(), brush, 0, 0, QStringLiteral("00"));
      DeleteObject(brush);
    }
    for (int along = 0; along < 32; ++along) {
      bool inBar = false;
      for (const auto& [from, to] : runs)
        inBar = inBar || (along >= from && along < to);
      for (int across : {0, 4, 5}) {
        const QRgb pixel = vertical ? image.pixel(across, along) : image.pixel(along, across);
        const bool black = qGray(pixel) < 128;
        EXPECT_EQ(black, inBar && across < 5) << "along " << along << " across " << across;
      }
    }
  }
}

TEST(RyxBarCodeTest, PrintDrawsOnTheCanvasContextWithItsBrush) {
  TRecordingDC dc;
  TRyxCanvas canvas;
  canvas.SetHandle(&dc);
  LOGBRUSH brush;
  brush.lbStyle = BS_SOLID;
  brush.lbColor = BarColor;
  canvas.SetLogBrush(brush);
  TRyx3of9BarCode code;
  code.Height = 12;
  code.Print(&canvas, 5, 6, QStringLiteral("-"));
  const std::vector<TBar> bars = Bars(dc);
  ASSERT_EQ(bars.size(), 15u); // "*", "-", "*"
  EXPECT_EQ(bars.front().Rect, (TRect{5, 6, 6, 18}));
  EXPECT_EQ(bars.front().Color, BarColor);
  canvas.SetHandle(nullptr);
}

TEST(RyxBarCodeTest, ACodeLongerThanAnyPageDrawsNothingAndItsLengthStaysAnInt) {
  // A page file from elsewhere may hold any text; a code past the limit draws nothing, one at
  // the limit draws.
  const HBRUSH brush = CreateSolidBrush(BarColor);
  for (const bool interleaved : {false, true}) {
    SCOPED_TRACE(interleaved ? "2 of 5" : "39");
    std::unique_ptr<TRyxBarCode> code;
    if (interleaved)
      code = std::make_unique<TRyx2of5BarCode>();
    else
      code = std::make_unique<TRyx3of9BarCode>();
    code->Height = 1;
    for (const int length : {RyxBarCodeMaxChars, RyxBarCodeMaxChars + 1}) {
      // Both codes start with a bar: the one pixel of the image shows whether it was drawn.
      QImage image(1, 1, QImage::Format_RGB32);
      image.fill(Qt::white);
      {
        auto dc = TPainterDC::ForImage(&image);
        code->PrintDC(dc.get(), brush, 0, 0, QString(length, QLatin1Char('1')));
      }
      EXPECT_EQ(image.pixel(0, 0) == qRgb(255, 255, 255), length > RyxBarCodeMaxChars) << length;
    }
    TRecordingDC dc;
    code->NarrowWidth = 1 << 30;
    code->WideWidth = 1 << 30;
    EXPECT_EQ(code->BarCodeLength(&dc, QStringLiteral("12")), INT_MAX);
  }
  DeleteObject(brush);
}
