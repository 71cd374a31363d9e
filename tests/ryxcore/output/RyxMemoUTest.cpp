// Memo layout: wrapping, suppression, paragraph ends, tab parts, line printing (through a
// recording canvas and through a device context with the justified-text helper) and the
// independence of the breaks from the resolution.
#include "ryxcore/output/RyxMemoU.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxUtil.h"

#include "platform/forms/Edits.h"
#include "platform/forms/Forms.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FixedFontService.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <ostream>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& S, std::ostream* Os) {
  *Os << '"' << S.toStdString() << '"';
}

namespace ryx {
namespace {

using platform::TRect;

// With the fixed font service at 50 %, a 9-point font is 12 pixels high at 96 pixels per inch
// and every character 6 pixels wide: 16 characters fill one inch, at every resolution.
constexpr int FontPoints = 9;
constexpr int CharsPerInch = 16;
constexpr int Dpi = 96;
constexpr int CharWidth = Dpi / CharsPerInch;

// The text as ANSI bytes without a mark, as a string list saves it.
void SetText(TRyxMemo& Memo, const QString& Text) {
  platform::TMemoryStream stream;
  const QByteArray bytes = platform::UnicodeToAnsi(Text);
  stream.WriteBuffer(bytes.constData(), bytes.size());
  Memo.SetMemoStream(&stream);
}

// The text as UTF-16 little-endian with its byte-order mark, as labels write it.
void SetUtf16Text(TRyxMemo& Memo, const QString& Text) {
  platform::TMemoryStream stream;
  const char mark[] = {'\xFF', '\xFE'};
  stream.WriteBuffer(mark, sizeof mark);
  stream.WriteBuffer(Text.utf16(), Text.size() * 2);
  Memo.SetMemoStream(&stream);
}

QStringList Lines(const TRyxMemo& Memo) {
  return Memo.MemoStrings()->ToStringList();
}

// Every call a memo makes on its canvas.
struct TCanvasCall {
  QString Op;
  int X = 0;
  int Y = 0;
  QString Text;
  TRect Rect;
  bool EndParagraph = false;
  TRect FullRect;
  int Align = 0;
};

class TRecordingMemoCanvas : public TRyxMemoCanvas {
public:
  void SetFont(platform::TFont*) override { Add(QStringLiteral("SetFont")); }
  void SetTextAlign(std::uint16_t Flags) override {
    Add(QStringLiteral("SetTextAlign")).Align = Flags;
  }
  void Textout(int X, int Y, const QString& Text) override {
    TCanvasCall& call = Add(QStringLiteral("Textout"));
    call.X = X;
    call.Y = Y;
    call.Text = Text;
  }
  void TextJustify(const TRect& Rect, int X, int Y, const QString& Text, bool EndParagraph,
                   const TRect& FullRect) override {
    TCanvasCall& call = Add(QStringLiteral("TextJustify"));
    call.X = X;
    call.Y = Y;
    call.Text = Text;
    call.Rect = Rect;
    call.EndParagraph = EndParagraph;
    call.FullRect = FullRect;
  }
  // The text calls only.
  std::vector<TCanvasCall> Texts() const {
    std::vector<TCanvasCall> out;
    for (const TCanvasCall& c : Calls)
      if (c.Op == QLatin1String("Textout") || c.Op == QLatin1String("TextJustify"))
        out.push_back(c);
    return out;
  }
  std::vector<TCanvasCall> Calls;

private:
  TCanvasCall& Add(const QString& Op) {
    Calls.emplace_back();
    Calls.back().Op = Op;
    return Calls.back();
  }
};

// Draws on a device context as the output canvas does on a printer.
class TDeviceMemoCanvas : public TRyxMemoCanvas {
public:
  explicit TDeviceMemoCanvas(platform::HDC Dc) : FDc(Dc) {}
  void SetFont(platform::TFont* Value) override {
    FFont.Assign(Value);
    FFont.SetPixelsPerInch(FDc->GetDeviceCaps(platform::LOGPIXELSY));
    FFont.SetSize(Value->Size());
    FDc->SelectObject(FFont.Handle());
  }
  void SetTextAlign(std::uint16_t Flags) override { FDc->SetTextAlign(Flags); }
  void Textout(int X, int Y, const QString& Text) override { FDc->TextOutW(X, Y, Text); }
  void TextJustify(const TRect& Rect, int X, int Y, const QString& Text, bool EndParagraph,
                   const TRect& FullRect) override {
    RyxTextJustify(FDc, Rect, X, Y, Text, EndParagraph, FullRect);
  }

private:
  platform::HDC FDc;
  platform::TFont FFont;
};

// The x of each character drawn (text calls with the current position).
std::vector<std::pair<QString, int>> DrawnChars(const platform::TRecordingDC& Dc) {
  std::vector<std::pair<QString, int>> out;
  for (const platform::TDcRecord& r : Dc.DrawRecords())
    if (r.Op == QLatin1String("TextOutW")) out.emplace_back(r.Text, r.State.CurrentPosition.X);
  return out;
}

class RyxMemoTest : public ::testing::Test {
protected:
  void SetUp() override {
    FPrevious = platform::SetFontService(platform::CreateFixedFontService(50));
    Memo.SetPixelsPerInch(Dpi);
    Memo.Font()->SetPixelsPerInch(Dpi);
    Memo.Font()->SetSize(FontPoints);
    Memo.SetWidth(Dpi);
  }
  void TearDown() override { platform::SetFontService(std::move(FPrevious)); }

  TRyxMemo Memo;

private:
  std::unique_ptr<platform::TFontService> FPrevious;
};

struct TWrapCase {
  const char* Name;
  const char* Text;
  std::vector<const char*> Lines;
};

TEST_F(RyxMemoTest, WrapsLikeAnEditControl) {
  const TWrapCase cases[] = {
      {"empty text", "", {}},
      {"final line break adds no line", "abc\n", {"abc"}},
      {"CR LF and lone CR end paragraphs", "a\r\nb\rc", {"a", "b", "c"}},
      {"empty paragraphs stay", "a\n\nb", {"a", "", "b"}},
      {"exact fit", "abcdefghijklmnop", {"abcdefghijklmnop"}},
      {"break after the blank, blank stays", "aaaa bbbb cccc dddd", {"aaaa bbbb cccc ", "dddd"}},
      {"long word broken inside", "abcdefghijklmnopqrstuvwxyz", {"abcdefghijklmnop", "qrstuvwxyz"}},
      {"blanks hang past the edge", "abcdefghijklmnop    x", {"abcdefghijklmnop    ", "x"}},
      {"word after a long word", "abcdefghijklmnopqr st", {"abcdefghijklmnop", "qr st"}},
      // The tab moves to 8 characters (half an inch); 8 more fill the line, a ninth does not.
      {"tab to the half-inch stop", "ab\tcdefghij", {"ab\tcdefghij"}},
      {"break after a tab", "ab\tcdefghijk", {"ab\t", "cdefghijk"}},
      {"break at a tab", "abcdefghijklmn\txyz", {"abcdefghijklmn\t", "xyz"}},
  };
  for (const TWrapCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetText(Memo, QString::fromUtf8(c.Text));
    Memo.UpdateMemo();
    QStringList expected;
    for (const char* line : c.Lines)
      expected << QString::fromUtf8(line);
    EXPECT_EQ(Lines(Memo), expected);
    EXPECT_EQ(Memo.MemoLines(), expected.size());
  }
}

TEST_F(RyxMemoTest, ReadsTheWholeStreamWithItsByteOrderMark) {
  platform::TMemoryStream source;
  const QByteArray bom("\xFF\xFE", 2);
  const QString text = QStringLiteral("\u00E9t\u00E9\nx");
  source.WriteBuffer(bom.constData(), bom.size());
  source.WriteBuffer(text.utf16(), text.size() * 2);
  // The memo copies from the start whatever the source's position, and keeps that position.
  source.SetPosition(3);
  Memo.SetMemoStream(&source);
  EXPECT_EQ(source.Position(), 3);
  Memo.SetMemoStream(Memo.MemoStream()); // its own stream: nothing changes
  Memo.UpdateMemo();
  EXPECT_EQ(Lines(Memo), (QStringList{QStringLiteral("\u00E9t\u00E9"), QStringLiteral("x")}));
}

TEST_F(RyxMemoTest, BytesWithoutAMarkAreAnsi) {
  struct TCase {
    const char* Name;
    const char* Hex;
    QStringList Lines;
  };
  const TCase cases[] = {
      {"ANSI accent", "43E90A78", {QStringLiteral("C\u00e9"), QStringLiteral("x")}},
      {"ANSI that looks like UTF-8", "C3A9", {QStringLiteral("\u00c3\u00a9")}},
      {"ANSI euro sign", "80", {QStringLiteral("\u20ac")}},
      {"UTF-8 with its mark", "EFBBBFC3A90D0A78", {QStringLiteral("\u00e9"), QStringLiteral("x")}},
      {"UTF-16BE with its mark", "FEFF03A9", {QStringLiteral("\u03a9")}},
      {"UTF-16LE, odd byte dropped", "FFFEA90341", {QStringLiteral("\u03a9")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray bytes = QByteArray::fromHex(c.Hex);
    platform::TMemoryStream source;
    source.WriteBuffer(bytes.constData(), bytes.size());
    Memo.SetMemoStream(&source);
    Memo.UpdateMemo();
    EXPECT_EQ(Lines(Memo), c.Lines);
    EXPECT_EQ(RyxMemoText(bytes), c.Lines.join(bytes.contains('\r') ? "\r\n" : "\n"));
  }
}

TEST_F(RyxMemoTest, SuppressesBlankLinesAndWhiteSpace) {
  const char* text = "\n\na\n\n \n\nb\n\n";
  struct TCase {
    const char* Name;
    bool Blank;
    bool White;
    QStringList Lines;
  };
  const TCase cases[] = {
      {"neither", false, false, {"", "", "a", "", " ", "", "b", ""}},
      {"blank lines", true, false, {"a", " ", "b"}},
      {"white space", false, true, {"a", "", " ", "", "b"}},
      {"both", true, true, {"a", " ", "b"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Memo.SetSuppressBlankLines(c.Blank);
    Memo.SetSuppressWhiteSpace(c.White);
    SetText(Memo, QString::fromUtf8(text));
    Memo.UpdateMemo();
    EXPECT_EQ(Lines(Memo), c.Lines);
  }
}

TEST_F(RyxMemoTest, ParagraphEndsFollowDeletedLines) {
  Memo.SetMemoAlignment(maJustify);
  SetText(Memo, QStringLiteral("aaaa bbbb cccc dddd\nxx\n\nyy"));
  Memo.UpdateMemo();
  ASSERT_EQ(Memo.MemoLines(), 5);
  EXPECT_EQ(Memo.CarriageReturns(), (std::vector<int>{1, 2, 3, 4}));

  Memo.SetSuppressBlankLines(true);
  Memo.UpdateMemo();
  ASSERT_EQ(Lines(Memo), (QStringList{"aaaa bbbb cccc ", "dddd", "xx", "yy"}));
  EXPECT_EQ(Memo.CarriageReturns(), (std::vector<int>{1, 2, 3}));

  // Only justified memos track paragraph ends.
  Memo.SetMemoAlignment(maLeft);
  Memo.UpdateMemo();
  EXPECT_TRUE(Memo.CarriageReturns().empty());
}

TEST_F(RyxMemoTest, ALayoutIsKeptOnlyUntilTheTextOrASettingChanges) {
  SetText(Memo, QStringLiteral("aaaa bbbb"));
  Memo.UpdateMemo();
  EXPECT_EQ(Lines(Memo), QStringList{"aaaa bbbb"});
  // Each step changes one thing the layout depends on; the next layout follows it.
  const struct {
    const char* Name;
    std::function<void(TRyxMemo&)> Change;
    QStringList Lines;
  } steps[] = {
      {"width", [](TRyxMemo& M) { M.SetWidth(5 * CharWidth); }, {"aaaa ", "bbbb"}},
      {"font size (12-pixel characters)",
       [](TRyxMemo& M) { M.Font()->SetSize(2 * FontPoints); },
       {"aa", "aa ", "bb", "bb"}},
      {"resolution (24-pixel characters in 30 pixels of 192)",
       [](TRyxMemo& M) { M.SetPixelsPerInch(2 * Dpi); },
       {"a", "a", "a", "a ", "b", "b", "b", "b"}},
      {"the stream written through its pointer",
       [](TRyxMemo& M) { M.MemoStream()->SetSize(4); },
       {"a", "a", "a", "a"}},
      {"a new text", [](TRyxMemo& M) { SetText(M, QStringLiteral("\nc\n")); }, {"", "c"}},
      {"blank lines", [](TRyxMemo& M) { M.SetSuppressBlankLines(true); }, {"c"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change(Memo);
    Memo.UpdateMemo();
    EXPECT_EQ(Lines(Memo), step.Lines);
    EXPECT_EQ(Memo.MemoLines(), step.Lines.size());
  }
}

TEST_F(RyxMemoTest, WrapTextOffKeepsOnlyTheFirstLine) {
  Memo.SetWrapText(false);
  SetText(Memo, QString(40, QLatin1Char('x')));
  TRecordingMemoCanvas canvas;
  Memo.Print(canvas, 0, 0);
  EXPECT_EQ(Memo.MemoLines(), 1);
  EXPECT_EQ(Memo.MemoStrings()->Count(), 3);
  ASSERT_EQ(canvas.Texts().size(), 1u);
  EXPECT_EQ(canvas.Texts()[0].Text, QString(CharsPerInch, QLatin1Char('x')));
}

TEST_F(RyxMemoTest, LineHeightFollowsSpacingAndNeverReachesZero) {
  // A 15-point font has a 20-pixel cell at 96 pixels per inch.
  Memo.Font()->SetSize(15);
  const struct {
    int Percent;
    int LineHeight;
  } cases[] = {{100, 20}, {150, 30}, {0, 1}, {-50, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Percent);
    Memo.SetWrapHeightPercent(c.Percent);
    Memo.UpdateMemo();
    EXPECT_EQ(Memo.LineHeight(), c.LineHeight);
  }
}

TEST_F(RyxMemoTest, TinyResolutionsStillHaveTabStopsAndLines) {
  for (int dpi : {0, 1}) {
    SCOPED_TRACE(dpi);
    Memo.SetPixelsPerInch(dpi);
    SetText(Memo, QStringLiteral("a\tb"));
    Memo.UpdateMemo();
    EXPECT_GE(Memo.LineHeight(), 1);
    Memo.ParseString(QStringLiteral("a\tb"));
    ASSERT_EQ(Memo.Parts().size(), 2u);
    EXPECT_GT(Memo.Parts()[1]->Pos, Memo.Parts()[0]->Pos);
  }
}

TEST_F(RyxMemoTest, PrintsTheRangeLineByLine) {
  SetText(Memo, QStringLiteral("l0\nl1\nl2\nl3\nl4"));
  Memo.SetRangeBegin(2);
  TRecordingMemoCanvas canvas;
  Memo.Print(canvas, 10, 100);
  const int lh = Memo.LineHeight();
  ASSERT_EQ(lh, 12);
  EXPECT_EQ(Memo.PrintHeight(), 3 * lh);
  const auto texts = canvas.Texts();
  ASSERT_EQ(texts.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(texts[i].Text, QStringLiteral("l%1").arg(i + 2));
    EXPECT_EQ(texts[i].Y, 100 + i * lh);
    EXPECT_EQ(texts[i].FullRect, platform::Rect(10, 100 + i * lh, 10 + Dpi, 100 + (i + 1) * lh));
  }

  Memo.SetRangeBegin(7);
  EXPECT_EQ(Memo.PrintHeight(), -2 * lh);
  canvas.Calls.clear();
  Memo.Print(canvas, 0, 0);
  EXPECT_TRUE(canvas.Texts().empty());

  SetText(Memo, QString());
  canvas.Calls.clear();
  Memo.Print(canvas, 0, 0);
  EXPECT_EQ(Memo.MemoLines(), 0);
  EXPECT_TRUE(canvas.Texts().empty());
}

TEST_F(RyxMemoTest, ParseStringPlacesPartsOnHalfInchStops) {
  struct TPart {
    const char* Text;
    int Pos;
  };
  struct TCase {
    const char* Name;
    const char* Line;
    std::vector<TPart> Parts;
    int TextLen;
  };
  const TCase cases[] = {
      {"empty line", "", {}, 0},
      {"a tab b", "a\tb", {{"a", 0}, {"b", 48}}, 54},
      {"part ending on a stop", "abcdefgh\tx", {{"abcdefgh", 0}, {"x", 96}}, 102},
      {"leading tab", "\tb", {{"", 0}, {"b", 48}}, 54},
      {"trailing tab", "ab\t", {{"ab", 0}}, 12},
      {"two tabs", "a\t\tb", {{"a", 0}, {"", 48}, {"b", 96}}, 102},
  };
  TRecordingMemoCanvas canvas;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Memo.ParseString(QString::fromUtf8(c.Line));
    ASSERT_EQ(Memo.Parts().size(), c.Parts.size());
    for (std::size_t i = 0; i < c.Parts.size(); ++i) {
      EXPECT_EQ(Memo.Parts()[i]->Text, QString::fromUtf8(c.Parts[i].Text));
      EXPECT_EQ(Memo.Parts()[i]->Pos, c.Parts[i].Pos);
      EXPECT_EQ(Memo.Parts()[i]->Width, int(qstrlen(c.Parts[i].Text)) * CharWidth);
    }
    // Right alignment shows the line's length: the last part ends at the right edge.
    Memo.SetMemoAlignment(maRight);
    canvas.Calls.clear();
    Memo.PrintLine(canvas, QString::fromUtf8(c.Line), platform::Rect(0, 0, Dpi, 12), 0);
    const auto texts = canvas.Texts();
    ASSERT_EQ(texts.size(), c.Parts.size());
    if (!texts.empty()) {
      EXPECT_EQ(texts.back().X, Dpi);
      const int firstWidth = CharWidth * int(qstrlen(c.Parts[0].Text));
      EXPECT_EQ(texts.front().X, c.Parts[0].Pos + firstWidth + Dpi - c.TextLen);
    }
  }
}

TEST_F(RyxMemoTest, PrintLinePlacesPartsByAlignment) {
  const TRect rect = platform::Rect(20, 5, 20 + Dpi, 17);
  struct TCase {
    TRyxMemoAlignment Align;
    int Flags;
    int X;     // drawing point of "ab"
    int Right; // right edge of its part rectangle
  };
  // "ab" is 12 pixels wide on a 96-pixel line.
  const TCase cases[] = {
      {maLeft, platform::TA_LEFT, 20, 32},
      {maCenter, platform::TA_CENTER, 20 + 6 + 42, 20 + 6 + 42 + 6},
      {maRight, platform::TA_RIGHT, 20 + 96, 20 + 96},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Align));
    Memo.SetMemoAlignment(c.Align);
    TRecordingMemoCanvas canvas;
    Memo.PrintLine(canvas, QStringLiteral("ab"), rect, 0);
    ASSERT_EQ(canvas.Calls.size(), 3u);
    EXPECT_EQ(canvas.Calls[0].Op, QStringLiteral("SetFont"));
    EXPECT_EQ(canvas.Calls[1].Align, c.Flags);
    const TCanvasCall& text = canvas.Calls[2];
    EXPECT_EQ(text.Op, QStringLiteral("TextJustify"));
    EXPECT_EQ(text.X, c.X);
    EXPECT_EQ(text.Y, 5);
    EXPECT_TRUE(text.EndParagraph);
    EXPECT_EQ(text.Rect, platform::Rect(20, 5, c.Right, 17));
    EXPECT_EQ(text.FullRect, rect);
  }

  Memo.SetMemoAlignment(maLeft);
  Memo.SetTextDriverCompatibility(true);
  TRecordingMemoCanvas canvas;
  Memo.PrintLine(canvas, QStringLiteral("ab\tc"), rect, 0);
  const auto texts = canvas.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Op, QStringLiteral("Textout"));
  EXPECT_EQ(texts[1].Op, QStringLiteral("Textout"));
  EXPECT_EQ(texts[1].X, 20 + 48);
}

TEST_F(RyxMemoTest, JustifyStretchesAllButParagraphEnds) {
  Memo.SetMemoAlignment(maJustify);
  // Lines: 0 "aaaa bbbb cccc " (stretched), 1 "dddd" (paragraph end), 2 "x\ty z" (memo's last).
  SetText(Memo, QStringLiteral("aaaa bbbb cccc dddd\nx\ty z"));
  for (bool justifyLast : {false, true}) {
    SCOPED_TRACE(justifyLast);
    Memo.SetJustifyLastLine(justifyLast);
    TRecordingMemoCanvas canvas;
    Memo.Print(canvas, 0, 0);
    const auto texts = canvas.Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_FALSE(texts[0].EndParagraph);
    EXPECT_EQ(texts[0].Rect, texts[0].FullRect);
    EXPECT_TRUE(texts[1].EndParagraph);
    // A line with tabs stretches only its last part.
    EXPECT_EQ(texts[2].Text, QStringLiteral("x"));
    EXPECT_TRUE(texts[2].EndParagraph);
    EXPECT_EQ(texts[3].Text, QStringLiteral("y z"));
    EXPECT_EQ(texts[3].X, 48);
    EXPECT_EQ(texts[3].EndParagraph, !justifyLast);
  }
}

TEST_F(RyxMemoTest, JustifiedLineSpreadsTheSpareWidthOverItsBlanks) {
  platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, Dpi, Dpi));
  TDeviceMemoCanvas canvas(&dc);
  Memo.SetMemoAlignment(maJustify);
  SetText(Memo, QStringLiteral("aaaa bbbb cccc dddd"));
  Memo.Print(canvas, 0, 0);

  // "aaaa bbbb cccc" is 84 pixels; the 12 spare pixels up to the right edge go 6 and 6 to the
  // two blanks, so the last character ends at the edge. The second line ends the paragraph.
  const auto chars = DrawnChars(dc);
  ASSERT_EQ(chars.size(), 14u + 4u);
  const int expected[] = {0, 6, 12, 18, 24, 36, 42, 48, 54, 60, 72, 78, 84, 90};
  for (int i = 0; i < 14; ++i)
    EXPECT_EQ(chars[i].second, expected[i]) << i;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(chars[14 + i].second, i * CharWidth);
  // Every character was drawn at the current position, and the alignment was restored.
  for (const platform::TDcRecord& r : dc.DrawRecords())
    EXPECT_TRUE(r.State.TextAlign & platform::TA_UPDATECP);
  EXPECT_FALSE(dc.GetTextAlign() & platform::TA_UPDATECP);
}

// Printed on the output canvas into a page file, the justified memo plays back character by
// character at the same places as when drawn directly, each line at its own top.
TEST_F(RyxMemoTest, PrintsOnTheOutputCanvasIntoAPageFile) {
  constexpr int Left = 10;
  constexpr int Top = 20;
  TRyxOutput output;
  output.SetDestination(rdRyxFile);
  output.SetPixelsPerInchX(Dpi);
  output.SetPixelsPerInchY(Dpi);
  output.BeginDoc();
  Memo.SetMemoAlignment(maJustify);
  SetText(Memo, QStringLiteral("aaaa bbbb cccc dddd"));
  Memo.Print(output.RyxCanvas(), Left, Top);
  output.EndDoc();
  const std::unique_ptr<TRyxRyxFile> file = output.ReleaseRyxFile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->PageCount(), 1);

  platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, Dpi, Dpi));
  file->PlayPage(&dc, 1);
  QString text;
  std::vector<int> xs;
  std::vector<int> ys;
  for (const platform::TDcRecord& r : dc.DrawRecords()) {
    if (r.Op != QLatin1String("TextOutW")) continue;
    text += r.Text;
    xs.push_back(r.State.CurrentPosition.X);
    ys.push_back(r.State.CurrentPosition.Y);
  }
  EXPECT_EQ(text, QStringLiteral("aaaa bbbb ccccdddd"));
  ASSERT_EQ(xs.size(), 14u + 4u);
  const int stretched[] = {0, 6, 12, 18, 24, 36, 42, 48, 54, 60, 72, 78, 84, 90};
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(xs[i], Left + stretched[i]) << i;
    EXPECT_EQ(ys[i], Top) << i;
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(xs[14 + i], Left + i * CharWidth) << i;
    EXPECT_EQ(ys[14 + i], Top + Memo.LineHeight()) << i;
  }
}

TEST_F(RyxMemoTest, ALineOfManyTabsPrintsIntoAPageFile) {
  // 800 tabs after a word end its line 400 inches along, beyond what a page file's coordinates
  // hold: the memo prints in every alignment, with the parts whose drawing point the page holds
  // (right-aligned, the word starts 400 inches left of the memo and is left out).
  struct TCase {
    TRyxMemoAlignment Align;
    const char16_t* Drawn; // the characters drawn, in any order
  };
  constexpr TCase Cases[] = {
      {maLeft, u"first"
               u"far"
               u"next line"},
      {maCenter, u"first"
                 u"far"
                 u"next line"},
      {maRight, u"far"
                u"next line"},
      {maJustify, u"first"
                  u"far"
                  u"next line"},
  };
  const auto sorted = [](QString S) {
    std::sort(S.begin(), S.end());
    return S;
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(int(c.Align));
    TRyxOutput output;
    output.SetDestination(rdRyxFile);
    output.SetPixelsPerInchX(Dpi);
    output.SetPixelsPerInchY(Dpi);
    output.BeginDoc();
    Memo.SetMemoAlignment(c.Align);
    SetText(Memo, QStringLiteral("first") + QString(800, QLatin1Char('\t')) +
                      QStringLiteral("far\r\nnext line"));
    ASSERT_NO_THROW(Memo.Print(output.RyxCanvas(), 10, 20));
    output.EndDoc();
    const std::unique_ptr<TRyxRyxFile> file = output.ReleaseRyxFile();
    ASSERT_NE(file, nullptr);
    platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, Dpi, Dpi));
    file->PlayPage(&dc, 1);
    QString text;
    for (const platform::TDcRecord& r : dc.DrawRecords())
      if (r.Op == QLatin1String("TextOutW")) text += r.Text;
    EXPECT_EQ(sorted(text), sorted(QString::fromUtf16(c.Drawn)));
  }
}

TEST_F(RyxMemoTest, JustifyHelperGivesTheRemainderToTheLastBlank) {
  platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, Dpi, Dpi));
  TDeviceMemoCanvas canvas(&dc);
  canvas.SetFont(Memo.Font());
  // "a b c" is 30 pixels; the room from X to the right edge exceeds it by 10, then by 11.
  const struct {
    int Extra;
    int B;
    int C;
  } cases[] = {{10, 12 + 5, 24 + 10}, {11, 12 + 5, 24 + 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Extra);
    dc.Clear();
    const TRect rect = platform::Rect(0, 0, 30 + c.Extra, 12);
    RyxTextJustify(&dc, rect, 0, 0, QStringLiteral("a b c"), false, rect);
    const auto chars = DrawnChars(dc);
    ASSERT_EQ(chars.size(), 5u);
    EXPECT_EQ(chars[2].second, c.B);
    EXPECT_EQ(chars[4].second, c.C);
  }

  // A centred text wider than its room is cut to it on both sides and ends left-aligned.
  dc.Clear();
  dc.SetTextAlign(platform::TA_CENTER);
  const TRect full = platform::Rect(0, 0, 24, 12);
  RyxTextJustify(&dc, full, 12, 0, QStringLiteral("a b c d e"), true, full);
  const auto chars = DrawnChars(dc);
  ASSERT_EQ(chars.size(), 9u);
  EXPECT_EQ(chars.front().second, 0);
  EXPECT_LE(chars.back().second + CharWidth, 25);
  EXPECT_EQ(dc.GetTextAlign() & platform::TA_CENTER, 0u);
}

TEST(RyxMemoSharedControls, AHiddenFormWithABorderlessMemoForEveryone) {
  platform::TForm* form = GForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(GForm(), form);
  EXPECT_EQ(form->ClassName(), QStringLiteral("TForm"));
  EXPECT_EQ(form->Name(), QStringLiteral("RYX_Invisible_Form"));
  EXPECT_EQ(form->Owner(), nullptr);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(form->Width(), 1000);
  EXPECT_EQ(form->Height(), 1000);
  // A form like any other: the screen knows it, so an application finds it by its name.
  bool listed = false;
  for (int i = 0; i < platform::Screen()->FormCount(); ++i)
    listed |= platform::Screen()->Forms(i) == form;
  EXPECT_TRUE(listed);

  platform::TMemo* memo = GMemo();
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(GMemo(), memo);
  EXPECT_EQ(memo->Owner(), form);
  EXPECT_EQ(memo->Parent(), form);
  EXPECT_EQ(memo->BorderStyle(), platform::bsNone);
  EXPECT_FALSE(memo->Visible());
  ASSERT_EQ(form->ComponentCount(), 1);
  ASSERT_EQ(form->ControlCount(), 1);
  EXPECT_EQ(form->Controls(0), memo);

  // The parent window of a hidden control made elsewhere (a memo field being read): it holds
  // text while placed there, the form stays hidden, and it goes when freed.
  auto* field = platform::TComponent::Create<platform::TMemo>(nullptr);
  field->SetVisible(false);
  field->SetParent(form);
  field->Lines()->SetText(QStringLiteral("first\nsecond"));
  EXPECT_EQ(field->Lines()->Count(), 2);
  EXPECT_EQ(form->ControlCount(), 2);
  EXPECT_FALSE(form->Visible());
  field->Free();
  EXPECT_EQ(form->ControlCount(), 1);
}

TEST(RyxMemoResolutionTest, BreaksHardlyDependOnTheResolutionAndLinesFitWhereDrawn) {
  // The installed outline fonts: widths round differently at every resolution. At 72 pixels per
  // inch whole pixels round so much wider that some breaks come a word earlier: every line fits
  // the memo where it is drawn, so no blank is narrowed to squeeze it in.
  const QString text = QStringLiteral(
      "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs! "
      "Sphinx of black quartz, judge my vow; how vexingly quick daft zebras jump.\n"
      "Waltz, bad nymph, for quick jigs vex.\tGlib jocks quiz nymph to vex dwarf. "
      "Jackdaws love my big sphinx of quartz and illustrate mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm "
      "wide words: WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW.");
  QStringList reference;
  for (int dpi : {96, 600, 300, 72}) {
    SCOPED_TRACE(dpi);
    TRyxMemo memo;
    memo.SetPixelsPerInch(dpi);
    memo.Font()->SetName(QStringLiteral("Arial"));
    memo.Font()->SetSize(10);
    memo.SetWidth(dpi * 2); // two inches
    SetText(memo, text);
    memo.UpdateMemo();
    if (reference.isEmpty()) {
      reference = Lines(memo);
      EXPECT_GT(reference.size(), 6);
    } else if (dpi != 72) {
      EXPECT_EQ(Lines(memo), reference);
    }
    platform::LOGFONTW font = memo.Font()->LogFont();
    font.lfHeight = -platform::MulDiv(10, dpi, 72);
    const auto realised = platform::FontService().Realize(font, dpi);
    for (const QString& line : Lines(memo)) {
      if (line.contains(QLatin1Char('\t'))) continue;
      EXPECT_LE(realised->TextWidth(RyxRightTrim(line)), memo.Width()) << line.toStdString();
    }
  }
}

TEST(RyxMemoResolutionTest, DejaVuWordSpacesKeepTheirWidthAt96Dpi) {
  // DejaVu Sans 8 pt at 96 pixels per inch rounds its letters wider than at the layout
  // resolution: lines broken there alone came out too wide here and were squeezed into the memo
  // by narrowing their blanks, so that words ran together on screen and in PNG pages.
  const QString text = QStringLiteral(
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt "
      "ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation "
      "ullamco laboris nisi ut aliquip ex ea commodo consequat. Duis aute irure dolor in "
      "reprehenderit in voluptate velit esse cillum dolore eu fugiat nulla pariatur.");
  for (int width = 150; width <= 400; width += 10) {
    TRyxMemo memo;
    memo.SetPixelsPerInch(96);
    memo.Font()->SetName(QStringLiteral("DejaVu Sans"));
    memo.Font()->SetSize(8);
    memo.SetWidth(width);
    SetText(memo, text);
    platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, 96, 96));
    TDeviceMemoCanvas canvas(&dc);
    memo.Print(canvas, 0, 0);
    platform::TSize blank;
    dc.GetTextExtentPoint32W(u" ", &blank);
    ASSERT_GT(blank.cx, 0);
    const auto chars = DrawnChars(dc);
    for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
      if (chars[i].first != QLatin1String(" ") || chars[i + 1].second <= chars[i].second)
        continue; // not a blank inside a line
      EXPECT_GE(chars[i + 1].second - chars[i].second, blank.cx) << "memo width " << width;
    }
  }
}

TEST(RyxMemoResolutionTest, ShapedTextIsStretchedWholeToTheRightEdge) {
  // A justified Arabic line: drawn in one call, so that its letters stay joined and in their
  // order, its blanks widened so that it ends at the rectangle's right edge.
  platform::TRecordingDC dc(platform::TDeviceCaps::Raster(816, 1056, 96, 96));
  TDeviceMemoCanvas canvas(&dc);
  platform::TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetSize(12);
  canvas.SetFont(&font);
  const QString text = QString::fromUtf16(u"مرحبا بالعالم يا صديقي");
  platform::TSize natural;
  dc.GetTextExtentPoint32W(text, &natural);
  for (int extra : {0, 7, 37}) {
    SCOPED_TRACE(extra);
    dc.Clear();
    const TRect rect = platform::Rect(10, 0, 10 + natural.cx + extra, 20);
    RyxTextJustify(&dc, rect, 10, 0, text, false, rect);
    std::vector<platform::TDcRecord> texts;
    for (const platform::TDcRecord& r : dc.DrawRecords())
      if (r.Op.contains(QLatin1String("TextOut"))) texts.push_back(r);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, text);
    ASSERT_EQ(texts[0].Dx.size(), std::size_t(text.size()));
    EXPECT_EQ(std::accumulate(texts[0].Dx.begin(), texts[0].Dx.end(), 0), natural.cx + extra);
    // The room went to the three blanks, in shares that differ by at most a pixel.
    std::vector<int> advances(std::size_t(text.size()));
    dc.GetTextExtentExPointW(text, 0, nullptr, advances.data(), nullptr);
    std::vector<int> shares;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const int own = advances[std::size_t(i)] - (i ? advances[std::size_t(i) - 1] : 0);
      const int share = texts[0].Dx[std::size_t(i)] - own;
      if (text[i] == QLatin1Char(' '))
        shares.push_back(share);
      else
        EXPECT_EQ(share, 0) << i;
    }
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_LE(*std::max_element(shares.begin(), shares.end()) -
                  *std::min_element(shares.begin(), shares.end()),
              1);
  }
}

TEST(RyxMemoResolutionTest, LinesInOtherScriptsAreMeasuredAsDrawn) {
  // Arabic, Hebrew and Chinese paragraphs wrap by the widths of their shaped lines.
  const QString texts[] = {
      QString::fromUtf16(u"مرحبا بالعالم هذا نص طويل بما يكفي ليلتف على عدة أسطر في المذكرة"),
      QString::fromUtf16(u"שלום עולם זהו טקסט ארוך מספיק כדי להתגלגל על פני כמה שורות"),
      QString::fromUtf16(u"中文文本测试这是一个足够长的段落它应该在备忘录中换行成好几行文字")};
  for (const QString& text : texts) {
    TRyxMemo memo;
    memo.SetPixelsPerInch(96);
    memo.Font()->SetName(QStringLiteral("Arial"));
    memo.Font()->SetSize(10);
    memo.SetWidth(150);
    SetUtf16Text(memo, text);
    memo.UpdateMemo();
    EXPECT_GT(memo.MemoLines(), 1) << text.toStdString();
    EXPECT_EQ(Lines(memo).join(QString()), text);
    platform::LOGFONTW font = memo.Font()->LogFont();
    font.lfHeight = -platform::MulDiv(10, 96, 72);
    const auto realised = platform::FontService().Realize(font, 96);
    for (const QString& line : Lines(memo))
      EXPECT_LE(realised->TextWidth(RyxRightTrim(line)), memo.Width()) << line.toStdString();
  }
}

} // namespace
} // namespace ryx
