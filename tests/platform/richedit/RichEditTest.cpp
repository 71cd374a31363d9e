// The rich-edit control: text length and ranges, measuring ranges into rectangles (whole lines,
// page breaks, the first line on request), and drawing runs with the layout's advances on a
// recording context.
#include "platform/richedit/RichEdit.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/GraphicsObjects.h"

#include <gtest/gtest.h>
#include <map>
#include <numeric>

namespace {

using platform::TFormatRange;
using platform::TRichEdit;

constexpr int Inch = 1440; // twips

// A recording context whose logical units are twips.
platform::TDeviceCaps TwipsDevice() {
  return platform::TDeviceCaps::Raster(8 * Inch, 11 * Inch, Inch, Inch, platform::DT_RASPRINTER);
}

class RichEdit : public ::testing::Test {
protected:
  void TearDown() override { Edit.reset(); }

  TRichEdit& Load(QByteArrayView Rtf) {
    Edit->LoadFromBytes(Rtf);
    return *Edit;
  }
  // Measures from First in a rectangle Width x Height twips; answers the next position.
  int Measure(int First, int Width, int Height, int* Bottom = nullptr,
              bool AtLeastOneLine = false) {
    TFormatRange range;
    range.rc = range.rcPage = platform::TRect{0, 0, Width, Height};
    range.chrg.cpMin = First;
    range.AtLeastOneLine = AtLeastOneLine;
    const int next = Edit->FormatRange(&range, false);
    if (Bottom) *Bottom = range.rc.Bottom;
    return next;
  }
  std::vector<platform::TDcRecord> Draw(const platform::TRect& Rc) {
    Dc.Clear();
    TFormatRange range;
    range.hdc = range.hdcTarget = &Dc;
    range.rc = range.rcPage = Rc;
    Edit->FormatRange(&range, true);
    return Dc.DrawRecords();
  }

  platform::TComponentPtr<TRichEdit> Edit{platform::TComponent::Create<TRichEdit>(nullptr)};
  platform::TRecordingDC Dc{TwipsDevice()};
};

const QByteArray LongText =
    "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
    "The first paragraph is long enough to wrap over several lines of a narrow column.\\par "
    "Second paragraph\\line with a line break and a tab\\tab here.\\par"
    "\\sb240\\sa120 Third paragraph with space before and after, and again enough words to wrap "
    "a few times in two inches.\\par}";

TEST_F(RichEdit, TextLengthLeavesOutTheLastParagraphMark) {
  EXPECT_EQ(Load("{\\rtf1 abc}").GetTextLength(), 3);
  EXPECT_EQ(Load("{\\rtf1 abc\\par}").GetTextLength(), 4);
  EXPECT_EQ(Load("{\\rtf1 a\\par b}").GetTextRange(0, -1), QStringLiteral("a\rb"));
  EXPECT_EQ(Load("{\\rtf1 a\\line b}").GetTextRange(1, 3), QStringLiteral("\vb"));
  Edit->Clear();
  EXPECT_EQ(Edit->GetTextLength(), 0);
}

TEST_F(RichEdit, PiecesThatFitPartitionTheText) {
  Load(LongText);
  const int length = Edit->GetTextLength();
  QString joined;
  int pieces = 0;
  for (int pos = 0; pos < length; ++pieces) {
    int bottom = 0;
    const int next = Measure(pos, 2 * Inch, Inch, &bottom);
    ASSERT_GT(next, pos);
    EXPECT_LE(bottom, Inch);
    joined += Edit->GetTextRange(pos, next);
    pos = next;
  }
  EXPECT_GE(pieces, 3);
  EXPECT_EQ(joined, Edit->GetTextRange(0, -1));
  // The whole text in one tall rectangle.
  EXPECT_EQ(Measure(0, 2 * Inch, 100 * Inch), length);
}

TEST_F(RichEdit, ARangeEndAndAPageBreakEndTheLayout) {
  Load("{\\rtf1 one\\page two\\par three}");
  EXPECT_EQ(Measure(0, 4 * Inch, 10 * Inch), 4);
  EXPECT_EQ(Measure(4, 4 * Inch, 10 * Inch), 13);
  TFormatRange range;
  range.rc = platform::TRect{0, 0, 4 * Inch, 10 * Inch};
  range.chrg = {4, 6};
  EXPECT_EQ(Edit->FormatRange(&range, false), 6);
}

TEST_F(RichEdit, ALineTallerThanTheRectangleIsTakenOnlyWhenAskedFor) {
  Load("{\\rtf1\\fs48 big words that wrap\\par}");
  int bottom = 0;
  EXPECT_EQ(Measure(0, 4 * Inch, 100, &bottom), 0);
  EXPECT_EQ(bottom, -1);
  const int first = Measure(0, Inch, 100, &bottom, true);
  EXPECT_GT(first, 0);
  EXPECT_LT(first, Edit->GetTextLength());
  EXPECT_GT(bottom, 100);
}

TEST_F(RichEdit, DrawsEachRunWithTheLayoutsAdvances) {
  Load("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255"
       "\\blue0;}\\f0\\fs24 ab{\\b cd}{\\cf1 ef}{\\highlight2 gh}{\\super 2}}");
  const std::vector<platform::TDcRecord> records =
      Draw(platform::TRect{720, 1440, 6 * Inch, 10 * Inch});
  QStringList texts;
  int x = 720;
  int baseline = 0;
  for (const platform::TDcRecord& r : records) {
    if (r.Op == QLatin1String("FillRect")) {
      EXPECT_EQ(r.State.LogBrush.lbColor, platform::RGB(255, 255, 0));
      continue;
    }
    ASSERT_EQ(r.Op, QStringLiteral("ExtTextOutW"));
    texts << r.Text;
    EXPECT_EQ(r.Args[0], x) << qPrintable(r.Text);
    x += std::accumulate(r.Dx.begin(), r.Dx.end(), 0);
    if (baseline == 0) baseline = int(r.Args[1]);
    EXPECT_EQ(r.State.TextAlign, platform::TA_LEFT | platform::TA_BASELINE);
    const platform::LOGFONTW& font = r.State.LogFont;
    if (r.Text == QLatin1String("2")) {
      EXPECT_LT(r.Args[1], baseline);
      EXPECT_EQ(font.lfHeight, -160);
    } else {
      EXPECT_EQ(r.Args[1], baseline);
      EXPECT_EQ(font.lfHeight, -240);
    }
    EXPECT_EQ(font.lfWeight, r.Text == QLatin1String("cd") ? 700 : 400);
    EXPECT_EQ(r.State.TextColor,
              r.Text == QLatin1String("ef") ? platform::RGB(255, 0, 0) : platform::RGB(0, 0, 0));
  }
  EXPECT_EQ(texts, QStringList({"ab", "cd", "ef", "gh", "2"}));
  EXPECT_GT(baseline, 1440);
  EXPECT_EQ(Dc.SaveDepth(), 0);
  EXPECT_EQ(Dc.GetTextAlign(), platform::TA_LEFT | platform::TA_TOP | platform::TA_NOUPDATECP);
}

TEST_F(RichEdit, TabStopsCountFromTheParagraphsLeftEdge) {
  // A right tab at two inches in a paragraph indented by half an inch; a hanging first line
  // whose tab goes to the left indent; centred text.
  Load("{\\rtf1\\pard\\li720\\tqr\\tx2880 a\\tab right\\par\\pard\\li720\\fi-720 1.\\tab hang\\par"
       "\\pard\\qc mid\\par}");
  std::map<QString, std::pair<int, int>> spans; // text -> (left, right)
  for (const platform::TDcRecord& r : Draw(platform::TRect{0, 0, 4 * Inch, 10 * Inch})) {
    const int left = int(r.Args[0]);
    spans[r.Text] = {left, left + std::accumulate(r.Dx.begin(), r.Dx.end(), 0)};
  }
  EXPECT_EQ(spans["a"].first, 720);
  EXPECT_EQ(spans["right"].second, 2880);
  EXPECT_EQ(spans["1."].first, 0);
  EXPECT_EQ(spans["hang"].first, 720);
  EXPECT_NEAR((spans["mid"].first + spans["mid"].second) / 2.0, 2 * Inch, 2);
}

TEST_F(RichEdit, DefaultAttributesFillWhatTheTextLeavesOpen) {
  platform::TFont font;
  font.SetName(QStringLiteral("Courier New"));
  font.SetSize(20);
  font.SetStyle(platform::TFontStyles{platform::fsBold});
  font.SetColor(platform::TColor(platform::RGB(0, 128, 0)));
  Edit->SetDefaultAttributes(font);
  Load("plain");
  std::vector<platform::TDcRecord> records = Draw(platform::TRect{0, 0, 4 * Inch, 10 * Inch});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].State.LogFont.FaceName(), QStringLiteral("Courier New"));
  EXPECT_EQ(records[0].State.LogFont.lfHeight, -400);
  EXPECT_EQ(records[0].State.LogFont.lfWeight, 700);
  EXPECT_EQ(records[0].State.TextColor, platform::RGB(0, 128, 0));

  Load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\\b0 set}");
  records = Draw(platform::TRect{0, 0, 4 * Inch, 10 * Inch});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].State.LogFont.FaceName(), QStringLiteral("Arial"));
  EXPECT_EQ(records[0].State.LogFont.lfHeight, -200);
  EXPECT_EQ(records[0].State.LogFont.lfWeight, 400);
  EXPECT_EQ(records[0].State.TextColor, platform::RGB(0, 128, 0));
}

} // namespace

namespace {

// Measures Rtf page by page into one-inch squares, drawing each page on a recorder: the pages'
// ranges and bottoms and every call drawn, laid out Characters and Tabs at a time.
QStringList PagesInWindows(const QByteArray& Rtf, int Characters, int Tabs) {
  platform::TComponentPtr<TRichEdit> edit{platform::TComponent::Create<TRichEdit>(nullptr)};
  edit->SetLayoutWindow(Characters, Tabs);
  edit->LoadFromBytes(Rtf);
  platform::TRecordingDC dc{TwipsDevice()};
  QStringList out;
  for (int first = 0; first < edit->GetTextLength();) {
    TFormatRange range;
    range.hdc = range.hdcTarget = &dc;
    range.rc = range.rcPage = platform::TRect{0, 0, Inch, Inch};
    range.chrg.cpMin = first;
    range.AtLeastOneLine = true;
    dc.Clear();
    const int next = edit->FormatRange(&range, true);
    out << QStringLiteral("page %1..%2 bottom %3").arg(first).arg(next).arg(range.rc.Bottom);
    for (const platform::TDcRecord& r : dc.DrawRecords())
      out << r.ToString();
    if (next <= first) break;
    first = next;
  }
  return out;
}

TEST(RichEditWindow, AParagraphLaidOutAWindowAtATimeBreaksAsWhenLaidOutWhole) {
  // One long paragraph of words in two fonts, measured page by page and drawn: the same pages
  // and the same calls with windows of 7, 64 and 1000 characters as laid out whole.
  QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}\\f0\\fs20 ";
  for (int i = 0; i < 300; ++i)
    rtf += i % 7 == 3 ? "{\\f1\\b longerword" + QByteArray::number(i) + "} " : "word ";
  rtf += "averyveryverylongwordthatdoesnotfitonanylineofthecolumnatall end.}";
  const QStringList whole = PagesInWindows(rtf, 1 << 30, 1 << 30);
  ASSERT_GT(whole.filter(QStringLiteral("page ")).size(), 3);
  for (const int window : {7, 64, 1000}) {
    SCOPED_TRACE(window);
    EXPECT_EQ(PagesInWindows(rtf, window, 1 << 30), whole);
  }
}

TEST(RichEditWindow, ParagraphsOfTabsLaidOutAFewTabsAtATimeBreakAsWhenLaidOutWhole) {
  // Tabs at the default stops, at explicit left, right and centred stops, in a hanging
  // indent, in runs, and as the cells of a table row wider than the column: the same pages and
  // calls with windows of 1, 3 and 64 tabs as laid out whole.
  const QByteArray head = "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}\\f0\\fs20 ";
  QByteArray defaults, stops, hanging, runs, cells = "\\trowd";
  for (int i = 0; i < 120; ++i) {
    defaults += i % 5 == 2 ? "{\\f1\\b wide" + QByteArray::number(i) + "}\\tab " : "x\\tab ";
    stops += QByteArray(i % 3 + 1, 'y') + "\\tab ";
    hanging += "n" + QByteArray::number(i) + "\\tab ";
    runs += i % 9 == 0 ? "z " : "\\tab ";
  }
  for (int i = 1; i <= 150; ++i)
    cells += "\\cellx" + QByteArray::number(300 * i);
  cells += "\\intbl ";
  for (int i = 0; i < 150; ++i)
    cells += i % 4 == 1 ? "\\cell " : "c" + QByteArray::number(i) + "\\cell ";
  cells += "\\row ";
  const QByteArray texts[] = {
      defaults,
      "\\tx300\\tqr\\tx900\\tqc\\tx1200\\tx1300 " + stops,
      "\\li360\\fi-360\\tx500 " + hanging,
      runs,
      cells,
  };
  for (const QByteArray& text : texts) {
    const QByteArray rtf = head + text + "\\par}";
    SCOPED_TRACE(text.left(60).toStdString());
    const QStringList whole = PagesInWindows(rtf, 1 << 30, 1 << 30);
    ASSERT_GT(whole.filter(QStringLiteral("page ")).size(), 1);
    for (const int tabs : {1, 3, 64}) {
      SCOPED_TRACE(tabs);
      EXPECT_EQ(PagesInWindows(rtf, 1 << 30, tabs), whole);
    }
  }
}

} // namespace
