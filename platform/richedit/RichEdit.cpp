// The rich-edit control: document, default attributes, and the twips layout behind FormatRange
// (paragraph pieces laid out by QTextLayout, kept in a format cache until it is cleared).
#include "platform/richedit/RichEdit.h"

#include "platform/richedit/RtfReader.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontService.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Streams.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

namespace platform {

namespace {

constexpr int TwipsPerInch = 1440;
constexpr int TwipsPerPoint = 20;
// Default tab stops every half inch.
constexpr int DefaultTabTwips = 720;
// Superscript and subscript: two thirds of the size, raised by a third or lowered by a sixth of
// the full em.
constexpr double ShiftedSize = 2.0 / 3.0;
constexpr double SuperRise = 1.0 / 3.0;
constexpr double SubDrop = 1.0 / 6.0;
constexpr int ControlSize = 500; // pixels, as the hidden control is made
// Characters laid out at a time: a long paragraph is laid out a window at a time (doubled while
// not even one line ends inside it), so that measuring a page costs the page, not the rest of
// the paragraph.
constexpr int LayoutWindow = 8192;
// Tabs laid out at a time: a window also ends after this many tabs (doubled while not even one
// line ends inside it, and kept so for the rest of the range, whose lines hold that many). Qt's
// text layout goes over all the text after a tab that meets a stop, for the tab and again for every
// position asked of its line, so a layout's cost grows with the square of its tabs; few tabs a
// window keep that cost per tab small.
constexpr int LayoutWindowTabs = 8;

// The default attributes: what a character's format does not set.
struct TDefaults {
  QString Face = QStringLiteral("Arial");
  double PointSize = 10;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  QColor Color = Qt::black;
  int CharSet = 1; // DEFAULT_CHARSET
};

// How one run of equal formatting is drawn.
struct TRunStyle {
  QString Face;
  int EmTwips = 200;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  int CharSet = 1;
  QColor Color;
  QColor Back; // invalid: no background
  int Shift = 0;
  int FullEmTwips = 200; // the size before superscript or subscript
};

TRunStyle StyleOf(const QTextCharFormat& F, const TDefaults& D) {
  TRunStyle s;
  s.Face = F.property(RtfFaceName).toString();
  if (s.Face.isEmpty()) s.Face = D.Face;
  const double points = F.hasProperty(QTextFormat::FontPointSize) ? F.fontPointSize() : D.PointSize;
  s.Shift = F.intProperty(RtfVerticalShift);
  s.FullEmTwips = std::max(1, int(std::lround(points * TwipsPerPoint)));
  s.EmTwips =
      s.Shift != 0 ? std::max(1, int(std::lround(s.FullEmTwips * ShiftedSize))) : s.FullEmTwips;
  s.Bold = F.hasProperty(QTextFormat::FontWeight) ? F.fontWeight() >= QFont::DemiBold : D.Bold;
  s.Italic = F.hasProperty(QTextFormat::FontItalic) ? F.fontItalic() : D.Italic;
  s.Underline = F.hasProperty(QTextFormat::TextUnderlineStyle) ? F.fontUnderline() : D.Underline;
  s.StrikeOut = F.hasProperty(QTextFormat::FontStrikeOut) ? F.fontStrikeOut() : D.StrikeOut;
  s.CharSet = F.hasProperty(RtfCharSet) ? F.intProperty(RtfCharSet) : D.CharSet;
  s.Color = F.hasProperty(QTextFormat::ForegroundBrush) ? F.foreground().color() : D.Color;
  if (F.hasProperty(QTextFormat::BackgroundBrush)) s.Back = F.background().color();
  return s;
}

// The layout font of a run: pixel size in twips, so that layout never depends on a device.
QFont LayoutFont(const TRunStyle& S) {
  QFont font(ResolveFaceName(S.Face));
  font.setPixelSize(S.EmTwips);
  font.setWeight(S.Bold ? QFont::Bold : QFont::Normal);
  font.setItalic(S.Italic);
  font.setUnderline(S.Underline);
  font.setStrikeOut(S.StrikeOut);
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// The logical font of a run on a context of DpiY logical units per inch.
LOGFONTW DeviceFont(const TRunStyle& S, int DpiY) {
  LOGFONTW lf;
  lf.lfHeight = -std::max(1, int(std::lround(double(S.EmTwips) * DpiY / TwipsPerInch)));
  lf.lfWeight = S.Bold ? 700 : 400;
  lf.lfItalic = S.Italic;
  lf.lfUnderline = S.Underline;
  lf.lfStrikeOut = S.StrikeOut;
  lf.lfCharSet = std::uint8_t(S.CharSet);
  lf.SetFaceName(S.Face);
  return lf;
}

COLORREF ColorRef(const QColor& C) {
  return RGB(std::uint8_t(C.red()), std::uint8_t(C.green()), std::uint8_t(C.blue()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The layout: pieces of paragraphs (the part of one paragraph that a range covers) laid out at
// a width in twips, cached by (first character, last character, width).

class TRichEdit::TLayout {
public:
  explicit TLayout(const QTextDocument& Document) : FDocument(Document) {}

  void ClearCache() {
    FPieces.clear();
    FBlockText = TBlockText();
  }
  void SetDefaults(const TDefaults& Value) {
    FDefaults = Value;
    ClearCache();
  }
  int TextLength() const { return std::max(0, FDocument.characterCount() - 1); }
  void SetWindow(int Characters, int Tabs) {
    FWindow = std::max(1, Characters);
    FWindowTabs = std::max(1, Tabs);
    ClearCache();
  }
  int Format(TFormatRange& Range, bool Render);

private:
  // A run of text laid out by one QTextLayout: the first line of a paragraph (its indent and
  // tab origin differ) or the lines after it.
  struct TPart {
    int From = 0; // document position of the layout's first character
    std::unique_ptr<QTextLayout> Layout;
    std::vector<TRunStyle> Styles; // one per format range of the layout
  };
  struct TLine {
    int Part = 0, Index = 0; // the part and its line
    int Start = 0, End = 0;  // document positions
    double Height = 0;       // twips, with the paragraph's line spacing
    double Baseline = 0;     // twips from the line's top
  };
  struct TPiece {
    // Laid out only up to a window's end: the last line (cut at that end) was dropped, and the
    // lines go on after the ones kept.
    bool Truncated = false;
    bool ParagraphStart = false;
    bool PageBreak = false;
    double SpaceBefore = 0, SpaceAfter = 0;
    std::vector<TPart> Parts;
    std::vector<TLine> Lines;
  };

  // A paragraph's text and its fragments, kept for the paragraph laid out last: a long paragraph
  // is laid out a window at a time, and each window takes only the fragments it covers.
  struct TFragment {
    int Start = 0, End = 0; // document positions
    QTextCharFormat Format;
  };
  struct TBlockText {
    int Position = -1;
    QString Text;
    std::vector<TFragment> Fragments;
    QList<QTextOption::Tab> Stops; // the paragraph's tab stops
    // The stops a layout gets, by its indent (twips), a hanging first line's stop and width.
    std::map<std::tuple<double, bool, int>, QList<QTextOption::Tab>> TabLists;
    bool DelimiterTabs = false; // a stop aligns on a character found after its tab
  };
  const TBlockText& BlockText(const QTextBlock& Block);
  // Where the window from From ends: at most Characters characters and Tabs tabs on (the last
  // tab inside it), and not past To.
  int WindowEnd(const QTextBlock& Block, int From, int To, int Characters, int Tabs);
  // The lines of [From, To) at Width twips; with Truncated, To is a window's end inside the
  // paragraph and the line cut there is dropped.
  const TPiece& Piece(int From, int To, int Width, bool Truncated);
  // Lays out [From, To) of Block into a new part of P at Indent (twips); only its first line
  // when FirstLineOnly. Answers the document position after the last line laid out.
  int LayOut(TPiece& P, const QTextBlock& Block, int From, int To, int Width, double Indent,
             bool FirstLineOnly);
  void DrawLine(HDC Dc, const TPiece& P, const TLine& Line, const TRect& Rc, double Top) const;

  const QTextDocument& FDocument;
  TDefaults FDefaults;
  int FWindow = LayoutWindow;
  int FWindowTabs = LayoutWindowTabs;
  TBlockText FBlockText;
  std::map<std::tuple<int, int, int, bool>, TPiece> FPieces;
};

int TRichEdit::TLayout::LayOut(TPiece& P, const QTextBlock& Block, int From, int To, int Width,
                               double Indent, bool FirstLineOnly) {
  const QTextBlockFormat bf = Block.blockFormat();
  const int blockStart = Block.position();
  const TBlockText& blockText = BlockText(Block);
  TPart& part = P.Parts.emplace_back();
  part.From = From;
  part.Layout = std::make_unique<QTextLayout>(blockText.Text.mid(From - blockStart, To - From));
  part.Layout->setFont(LayoutFont(StyleOf(Block.charFormat(), FDefaults)));
  QList<QTextLayout::FormatRange> formats;
  auto fragment =
      std::upper_bound(blockText.Fragments.begin(), blockText.Fragments.end(), From,
                       [](int Position, const TFragment& F) { return Position < F.End; });
  for (; fragment != blockText.Fragments.end() && fragment->Start < To; ++fragment) {
    const int a = std::max(fragment->Start, From);
    const int b = std::min(fragment->End, To);
    if (a >= b) continue;
    const TRunStyle style = StyleOf(fragment->Format, FDefaults);
    QTextLayout::FormatRange range;
    range.start = a - From;
    range.length = b - a;
    range.format.setFont(LayoutFont(style));
    formats.append(range);
    part.Styles.push_back(style);
  }
  part.Layout->setFormats(formats);

  // Tab stops count from the paragraph's left edge, the layout's from the line's start: the
  // stops (explicit ones, then every half inch) are moved by the indent. A hanging first line
  // has a stop at the paragraph's left indent.
  const bool hanging = FirstLineOnly && bf.textIndent() < 0 && bf.leftMargin() > Indent;
  QList<QTextOption::Tab>& tabs = FBlockText.TabLists[std::make_tuple(Indent, hanging, Width)];
  if (tabs.isEmpty()) { // made once for every window of the paragraph
    double last = Indent;
    if (hanging) tabs.append(QTextOption::Tab(bf.leftMargin() - Indent, QTextOption::LeftTab));
    for (const QTextOption::Tab& tab : blockText.Stops) {
      if (tab.position <= Indent) continue;
      QTextOption::Tab moved = tab;
      moved.position = tab.position - Indent;
      if (!tabs.isEmpty() && tabs.back().position >= moved.position) continue;
      tabs.append(moved);
      last = tab.position;
    }
    for (double stop = (std::floor(last / DefaultTabTwips) + 1) * DefaultTabTwips;
         stop <= Width + DefaultTabTwips; stop += DefaultTabTwips)
      if (tabs.isEmpty() || stop - Indent > tabs.back().position)
        tabs.append(QTextOption::Tab(stop - Indent, QTextOption::LeftTab));
  }

  QTextOption option;
  const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
  option.setAlignment(align == Qt::AlignJustify   ? Qt::AlignJustify
                      : align == Qt::AlignHCenter ? Qt::AlignHCenter
                      : align == Qt::AlignRight   ? Qt::AlignRight
                                                  : Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setUseDesignMetrics(true);
  option.setTabStopDistance(DefaultTabTwips);
  option.setTabs(tabs);
  part.Layout->setTextOption(option);
  part.Layout->setCacheEnabled(true);

  const auto spacing = QTextBlockFormat::LineHeightTypes(bf.lineHeightType());
  const double spacingValue = bf.lineHeight();
  const double lineWidth = std::max(1.0, Width - Indent - bf.rightMargin());
  int after = From;
  part.Layout->beginLayout();
  for (int n = 0;; ++n) {
    if (FirstLineOnly && n == 1) break;
    QTextLine line = part.Layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    line.setPosition(QPointF(Indent, 0));
    const double natural = line.ascent() + line.descent();
    double height = natural;
    switch (spacing) {
    case QTextBlockFormat::ProportionalHeight:
      height = natural * spacingValue / 100.0;
      break;
    case QTextBlockFormat::MinimumHeight:
      height = std::max(natural, spacingValue);
      break;
    case QTextBlockFormat::FixedHeight:
      height = spacingValue;
      break;
    default:
      break;
    }
    TLine l;
    l.Part = int(P.Parts.size() - 1);
    l.Index = n;
    l.Start = From + line.textStart();
    l.End = after = l.Start + line.textLength();
    l.Height = std::max(1.0, std::ceil(height));
    l.Baseline = l.Height - line.descent();
    P.Lines.push_back(l);
  }
  part.Layout->endLayout();
  return after;
}

const TRichEdit::TLayout::TBlockText& TRichEdit::TLayout::BlockText(const QTextBlock& Block) {
  if (FBlockText.Position == Block.position()) return FBlockText;
  FBlockText = TBlockText();
  FBlockText.Position = Block.position();
  FBlockText.Text = Block.text();
  for (auto it = Block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    FBlockText.Fragments.push_back(TFragment{
        fragment.position(), fragment.position() + fragment.length(), fragment.charFormat()});
  }
  FBlockText.Stops = Block.blockFormat().tabPositions();
  for (const QTextOption::Tab& tab : FBlockText.Stops)
    if (tab.type == QTextOption::DelimiterTab) FBlockText.DelimiterTabs = true;
  return FBlockText;
}

int TRichEdit::TLayout::WindowEnd(const QTextBlock& Block, int From, int To, int Characters,
                                  int Tabs) {
  const int end = int(std::min<std::int64_t>(To, std::int64_t(From) + Characters));
  const TBlockText& text = BlockText(Block);
  // A stop that aligns on a character looks for it past the window's end: such a paragraph is
  // cut by characters only, as far as its tabs go.
  if (text.DelimiterTabs) return end;
  int tabs = 0;
  for (int p = From; p < end; ++p)
    if (text.Text[p - text.Position] == QLatin1Char('\t') && ++tabs == Tabs) return p + 1;
  return end;
}

const TRichEdit::TLayout::TPiece& TRichEdit::TLayout::Piece(int From, int To, int Width,
                                                            bool Truncated) {
  const auto key = std::make_tuple(From, To, Width, Truncated);
  if (const auto it = FPieces.find(key); it != FPieces.end()) return it->second;

  TPiece& p = FPieces[key];
  p.Truncated = Truncated;
  const QTextBlock block = FDocument.findBlock(From);
  const QTextBlockFormat bf = block.blockFormat();
  p.ParagraphStart = From == block.position();
  p.PageBreak = (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) != 0;
  p.SpaceBefore = bf.topMargin();
  p.SpaceAfter = bf.bottomMargin();
  const double left = std::max(0.0, bf.leftMargin());
  int from = From;
  if (p.ParagraphStart)
    from = LayOut(p, block, From, To, Width, std::max(0.0, left + bf.textIndent()), true);
  // A continuation that starts at the paragraph's mark has no line of its own.
  if (from < To) LayOut(p, block, from, To, Width, left, false);
  // The line that reaches a window's end may end otherwise in the whole paragraph.
  if (Truncated && !p.Lines.empty()) p.Lines.pop_back();
  return p;
}

int TRichEdit::TLayout::Format(TFormatRange& Range, bool Render) {
  const int length = TextLength();
  int pos = std::clamp(Range.chrg.cpMin, 0, length);
  const int end = Range.chrg.cpMax < 0 ? length : std::clamp(Range.chrg.cpMax, pos, length);
  const int width = std::max(1, Range.rc.Right - Range.rc.Left);
  const double limit = double(Range.rc.Bottom) - Range.rc.Top;
  HDC dc = Render ? Range.hdc : nullptr;

  // Drawing leaves the context's state as it found it.
  struct TSaved {
    HDC Dc;
    int Depth;
    ~TSaved() {
      if (Dc) Dc->RestoreDC(Depth);
    }
  } saved{dc, dc ? dc->SaveDC() : 0};
  if (dc) {
    dc->SetTextAlign(TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
    dc->SetBkMode(TRANSPARENT);
  }

  double y = 0, used = 0;
  bool taken = false, full = false;
  int result = pos;
  int window = FWindow, windowTabs = FWindowTabs;
  while (pos < end && !full) {
    const QTextBlock block = FDocument.findBlock(pos);
    if (!block.isValid()) break;
    const int mark = block.position() + block.length() - 1;
    const int to = std::min(end, mark);
    const int windowEnd = WindowEnd(block, pos, to, window, windowTabs);
    const bool truncated = windowEnd < to;
    const TPiece& piece = Piece(pos, windowEnd, width, truncated);
    if (truncated && piece.Lines.empty()) {
      // Not one line ends inside the window: a larger one.
      window =
          int(std::min<std::int64_t>(std::int64_t(window) * 2, std::numeric_limits<int>::max()));
      windowTabs = int(
          std::min<std::int64_t>(std::int64_t(windowTabs) * 2, std::numeric_limits<int>::max()));
      continue;
    }
    window = FWindow;
    if (piece.ParagraphStart && taken) y += piece.SpaceBefore;
    for (size_t i = 0; i < piece.Lines.size() && !full; ++i) {
      const TLine& line = piece.Lines[i];
      if (y + line.Height > limit && (taken || !Range.AtLeastOneLine)) {
        result = line.Start;
        full = true;
        break;
      }
      if (dc) DrawLine(dc, piece, line, Range.rc, y);
      y += line.Height;
      used = y;
      taken = true;
      result = line.End;
    }
    if (full) break;
    if (piece.Truncated) {
      // The paragraph goes on where the lines kept end.
      result = pos = piece.Lines.back().End;
      continue;
    }
    if (to == mark && end > mark) {
      result = pos = mark + 1;
      y += piece.SpaceAfter;
      if (piece.PageBreak) break;
    } else {
      result = pos = to;
    }
  }
  Range.rc.Bottom = Range.rc.Top + int(std::ceil(used)) - 1;
  return result;
}

void TRichEdit::TLayout::DrawLine(HDC Dc, const TPiece& P, const TLine& Line, const TRect& Rc,
                                  double Top) const {
  const int dpiX = std::max(1, Dc->GetDeviceCaps(LOGPIXELSX));
  const int dpiY = std::max(1, Dc->GetDeviceCaps(LOGPIXELSY));
  auto toX = [&](double twips) {
    return int(std::lround((Rc.Left + twips) * dpiX / TwipsPerInch));
  };
  auto toY = [&](double twips) { return int(std::lround((Rc.Top + twips) * dpiY / TwipsPerInch)); };

  const TPart& part = P.Parts[size_t(Line.Part)];
  const QTextLine qline = part.Layout->lineAt(Line.Index);
  const QString& text = part.Layout->text();
  const int lineStart = qline.textStart();
  const int lineEnd = lineStart + qline.textLength();
  const double baseline = Top + Line.Baseline;
  const QList<QTextLayout::FormatRange> formats = part.Layout->formats();

  for (qsizetype f = 0; f < formats.size(); ++f) {
    const TRunStyle& style = part.Styles[size_t(f)];
    const int a0 = std::max(formats[f].start, lineStart);
    const int b0 = std::min(formats[f].start + formats[f].length, lineEnd);
    int a = a0;
    while (a < b0) {
      // A segment is a stretch without tabs and line breaks.
      while (a < b0 && (text[a] == QLatin1Char('\t') || text[a] == QChar::LineSeparator))
        ++a;
      int b = a;
      while (b < b0 && text[b] != QLatin1Char('\t') && text[b] != QChar::LineSeparator)
        ++b;
      if (a >= b) break;
      std::vector<double> xs(size_t(b - a + 1));
      for (int i = a; i <= b; ++i)
        xs[size_t(i - a)] = qline.cursorToX(i);
      // The second unit of a surrogate pair advances nothing: the pair's advance is its first.
      for (int i = b - 1; i > a; --i)
        if (text[i].isLowSurrogate()) xs[size_t(i - a)] = xs[size_t(i - a + 1)];
      std::vector<int> dx(size_t(b - a));
      for (int i = a; i < b; ++i)
        dx[size_t(i - a)] = toX(xs[size_t(i - a + 1)]) - toX(xs[size_t(i - a)]);
      const double left = std::min(xs.front(), xs.back());
      const double right = std::max(xs.front(), xs.back());
      if (style.Back.isValid()) {
        const HBRUSH brush = CreateSolidBrush(ColorRef(style.Back));
        Dc->FillRect(TRect{toX(left), toY(Top), toX(right), toY(Top + Line.Height)}, brush);
        DeleteObject(brush);
      }
      double shift = 0;
      if (style.Shift > 0) shift = -style.FullEmTwips * SuperRise;
      if (style.Shift < 0) shift = style.FullEmTwips * SubDrop;
      const HFONT font = CreateFontIndirectW(DeviceFont(style, dpiY));
      const HGDIOBJ old = Dc->SelectObject(font);
      Dc->SetTextColor(ColorRef(style.Color));
      Dc->ExtTextOutW(toX(left), toY(baseline + shift), 0, nullptr,
                      QStringView(text).sliced(a, b - a), dx.data());
      Dc->SelectObject(old);
      DeleteObject(font);
      a = b;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TRichEdit

TRichEdit::TRichEdit(TComponent* AOwner)
    : TWinControl(AOwner), FDocument(std::make_unique<QTextDocument>()),
      FLayout(std::make_unique<TLayout>(*FDocument)) {
  SetVisible(false);
  SetBounds(0, 0, ControlSize, ControlSize);
  TFont defaults;
  SetDefaultAttributes(defaults);
}

TRichEdit::~TRichEdit() = default;

QTextDocument& TRichEdit::Document() const {
  return *FDocument;
}

void TRichEdit::LoadFromStream(TStream& Stream) {
  const std::int64_t count = std::max<std::int64_t>(0, Stream.Size() - Stream.Position());
  QByteArray data(qsizetype(count), Qt::Uninitialized);
  const std::int64_t read = Stream.Read(data.data(), count);
  data.truncate(qsizetype(std::max<std::int64_t>(read, 0)));
  LoadFromBytes(data);
}

void TRichEdit::LoadFromBytes(QByteArrayView Data) {
  FLayout->ClearCache();
  ReadRtf(Data, *FDocument);
}

void TRichEdit::Clear() {
  FLayout->ClearCache();
  FDocument->clear();
}

int TRichEdit::GetTextLength() const {
  return FLayout->TextLength();
}

QString TRichEdit::GetTextRange(int First, int Last) const {
  const int length = GetTextLength();
  First = std::clamp(First, 0, length);
  Last = Last < 0 ? length : std::clamp(Last, First, length);
  QString text;
  for (QTextBlock block = FDocument->findBlock(First); block.isValid() && First < Last;
       block = block.next()) {
    const int start = block.position();
    const QString content = block.text();
    for (int p = First; p < Last && p <= start + content.size(); ++p) {
      const QChar c = p - start < content.size() ? content[p - start] : QLatin1Char('\r');
      text.append(c == QChar::LineSeparator ? QLatin1Char('\v') : c);
      First = p + 1;
    }
  }
  return text;
}

void TRichEdit::SetDefaultAttributes(const TFont& Font) {
  TDefaults d;
  d.Face = Font.Name();
  d.PointSize = Font.Size();
  const TFontStyles style = Font.Style();
  d.Bold = style.Contains(fsBold);
  d.Italic = style.Contains(fsItalic);
  d.Underline = style.Contains(fsUnderline);
  d.StrikeOut = style.Contains(fsStrikeOut);
  const COLORREF rgb = ColorToRGB(Font.Color());
  d.Color = QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
  FLayout->SetDefaults(d);
}

void TRichEdit::SetLayoutWindow(int Characters, int Tabs) {
  FLayout->SetWindow(Characters, Tabs);
}

int TRichEdit::FormatRange(TFormatRange* Range, bool Render) {
  if (!Range) {
    FLayout->ClearCache();
    return 0;
  }
  return FLayout->Format(*Range, Render);
}

} // namespace platform
