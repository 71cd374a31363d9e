// Memo layout: word wrapping at a fixed layout resolution, blank-line suppression, paragraph ends
// for justified text, tab parts and the printing of line ranges.
#include "ryxcore/output/RyxMemoU.h"

#include "ryxcore/output/RyxOut.h"

#include "platform/forms/Edits.h"
#include "platform/forms/Forms.h"
#include "platform/gdi/FontService.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace ryx {

namespace {

constexpr int PointsPerInch = 72;
constexpr int Percent = 100;
constexpr QChar Blank = QLatin1Char(' ');
constexpr QChar Tab = QLatin1Char('\t');
// The coordinates a page file holds (16-bit fields), in pixels of the page.
constexpr int PageCoordinateMin = std::numeric_limits<std::int16_t>::min();
constexpr int PageCoordinateMax = std::numeric_limits<std::int16_t>::max();

// Each edge is clamped on its own, so a rectangle lying wholly past a limit collapses to zero
// width at that limit.
platform::TRect HeldToPage(const platform::TRect& R) {
  const auto held = [](int V) { return std::clamp(V, PageCoordinateMin, PageCoordinateMax); };
  return platform::TRect{held(R.Left), held(R.Top), held(R.Right), held(R.Bottom)};
}

// The next tab stop strictly after X, stops every Half pixels.
int NextTabStop(int X, int Half) {
  // With Half 48: X 0 gives 48, X 47 gives 48 and X 48 gives 96, so a tab standing exactly on a
  // stop still moves a full half inch.
  return (X / Half) * Half + Half;
}

constexpr char Utf16LEMark[] = {'\xFF', '\xFE'};
constexpr char Utf16BEMark[] = {'\xFE', '\xFF'};
constexpr char Utf8Mark[] = {'\xEF', '\xBB', '\xBF'};

// UTF-16 code units of Bytes in the given byte order; a trailing odd byte is dropped.
QString Utf16Text(QByteArrayView Bytes, bool BigEndian) {
  // The length is Bytes.size() / 2 rounded down: 5 bytes give 2 characters, and the loop condition
  // i + 1 < size never reads the odd byte.
  QString text(Bytes.size() / 2, Qt::Uninitialized);
  QChar* out = text.data();
  const char* in = Bytes.data();
  for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2)
    *out++ =
        QChar(BigEndian ? qFromBigEndian<char16_t>(in + i) : qFromLittleEndian<char16_t>(in + i));
  return text;
}

// The hidden form and its memo, made together on first use.
struct TInvisibleForm {
  platform::TForm* Form;
  platform::TMemo* Memo;
};

const TInvisibleForm& InvisibleForm() {
  // This function-local static is built once, on the first call of GForm or GMemo, and the lambda
  // creates the form before the memo it owns. The struct keeps raw pointers and has no destructor,
  // so nothing deletes them at exit.
  static const TInvisibleForm made = [] {
    auto* form = platform::TComponent::Create<platform::TForm>(nullptr);
    form->SetName(QString::fromLatin1(RyxInvisibleFormName));
    form->SetVisible(false);
    form->SetBounds(0, 0, RyxInvisibleFormSize, RyxInvisibleFormSize);
    auto* memo = platform::TComponent::Create<platform::TMemo>(form);
    memo->SetVisible(false);
    memo->SetBorderStyle(platform::bsNone);
    memo->SetParent(form);
    return TInvisibleForm{form, memo};
  }();
  return made;
}

} // namespace

platform::TForm* GForm() {
  return InvisibleForm().Form;
}

platform::TMemo* GMemo() {
  return InvisibleForm().Memo;
}

QString RyxMemoText(QByteArrayView Bytes) {
  // Only the byte-order mark is sliced off before decoding; bytes that start with none of the
  // three marks all go to the ANSI conversion.
  if (Bytes.startsWith(QByteArrayView(Utf16LEMark, sizeof Utf16LEMark)))
    return Utf16Text(Bytes.sliced(sizeof Utf16LEMark), false);
  if (Bytes.startsWith(QByteArrayView(Utf16BEMark, sizeof Utf16BEMark)))
    return Utf16Text(Bytes.sliced(sizeof Utf16BEMark), true);
  if (Bytes.startsWith(QByteArrayView(Utf8Mark, sizeof Utf8Mark)))
    return QString::fromUtf8(Bytes.sliced(sizeof Utf8Mark));
  return platform::AnsiToUnicode(Bytes);
}

TRyxMemo::TRyxMemo()
    : FPixelsPerInch(platform::ScreenPixelsPerInch()), FFont(std::make_unique<platform::TFont>()),
      FWidth(FPixelsPerInch), FMemoStrings(std::make_unique<platform::TStringList>()),
      FMemoStream(std::make_unique<platform::TMemoryStream>()) {}

TRyxMemo::~TRyxMemo() = default;

void TRyxMemo::SetFont(platform::TFont* Value) {
  FFont->Assign(Value);
}

void TRyxMemo::SetMemoStream(platform::TStream* Value) {
  // Copying the memo's own stream into itself would clear it first and then copy nothing, so that
  // call leaves the text untouched.
  if (Value == FMemoStream.get()) return;
  // Any new text, even none, makes the kept layout stale.
  FLaidOut.reset();
  FMemoStream->Clear();
  if (!Value) return;
  // The copy always starts at byte 0 of Value; the caller's position is saved here and restored
  // after.
  const std::int64_t keep = Value->Position();
  Value->SetPosition(0);
  FMemoStream->CopyFrom(*Value, Value->Size());
  Value->SetPosition(keep);
  FMemoStream->SetPosition(0);
}

int TRyxMemo::Resolution() const {
  // The value is kept at least 1 because it is the divisor when UpdateMemo converts the width to
  // layout pixels.
  return std::max(FPixelsPerInch, 1);
}

int TRyxMemo::HalfInch() const {
  return std::max(Resolution() / 2, 1);
}

std::shared_ptr<const platform::TRealizedFont> TRyxMemo::RealizeAt(int Dpi) const {
  platform::LOGFONTW logFont = FFont->LogFont();
  // A negative lfHeight asks for the character height of the point size at Dpi: 10 pt at 1440 dpi
  // gives -200.
  logFont.lfHeight = -platform::MulDiv(FFont->Size(), Dpi, PointsPerInch);
  return platform::FontService().Realize(logFont, Dpi);
}

int TRyxMemo::GetPrintHeight() const {
  const int first = std::max(FRangeBegin, 0);
  // With 5 lines and range -1..-1 this prints 0..4, giving 5 x LineHeight. With no lines, last is
  // -1 and the height is 0.
  const int last = FRangeEnd >= 0 && FRangeEnd < FMemoLines ? FRangeEnd : FMemoLines - 1;
  return (last - first + 1) * FLineHeight;
}

void TRyxMemo::WrapParagraph(const QString& Text, const TFit& Layout, const TFit& Drawing,
                             std::vector<QString>& Lines) {
  // An empty paragraph still yields one empty line, so every paragraph owns at least one line and
  // blank lines of the text stay lines.
  if (Text.isEmpty()) {
    Lines.emplace_back();
    return;
  }
  const qsizetype n = Text.size();
  const TFit* fits[] = {&Layout, &Drawing};
  // Most paragraphs are short (a label's value): their advances stay on the stack.
  constexpr int ShortParagraph = 128;
  QVarLengthArray<int, ShortParagraph> advances[2];
  // The advances are measured once per code unit for both fonts, so the scan below only adds
  // numbers.
  for (int k = 0; k < 2; ++k) {
    advances[k].resize(n);
    fits[k]->Font->Advances(Text, advances[k].data());
  }

  qsizetype start = 0;
  while (start < n) {
    int x[2] = {0, 0};
    qsizetype i = start;
    qsizetype lastBreak = -1; // just after the last blank or tab of the line
    while (i < n) {
      const QChar c = Text[i];
      if (c == Blank || c == Tab) {
        // Blanks and tabs never push the line over: they hang past its end.
        for (int k = 0; k < 2; ++k)
          x[k] = c == Tab ? NextTabStop(x[k], fits[k]->Half) : x[k] + advances[k][i];
        // lastBreak points just past the blank, so a break there keeps the blank on the current
        // line.
        lastBreak = ++i;
        continue;
      }
      const qsizetype len =
          c.isHighSurrogate() && i + 1 < n && Text[i + 1].isLowSurrogate() ? 2 : 1;
      int w[2];
      bool over = false;
      for (int k = 0; k < 2; ++k) {
        w[k] = advances[k][i] + (len == 2 ? advances[k][i + 1] : 0);
        over = over || x[k] + w[k] > fits[k]->Width;
      }
      // Overflow at either resolution ends the line. The first character of a line is always
      // taken, so one too wide for the line still makes progress.
      if (over && i > start) break;
      x[0] += w[0];
      x[1] += w[1];
      i += len;
    }
    // Example: "aa bb" with 10 px characters and width 40 runs a, a, blank (lastBreak 3), b to 40,
    // then the second b reaches 50 and breaks at i 4. The end is lastBreak 3, giving the lines "aa
    // " and "bb".
    const qsizetype end = i >= n ? n : lastBreak > start ? lastBreak : i;
    Lines.push_back(Text.mid(start, end - start));
    start = end;
  }
}

void TRyxMemo::KeepLines(std::vector<QString>& Lines, const std::vector<bool>& Keep) {
  // The new index of every line (of a dropped one: the index its successor takes).
  std::vector<int> index(Lines.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    // A dropped line takes the index its successor will get. Keep {1,0,1} gives index {0,1,1}.
    index[i] = int(kept);
    // This compacts in place. Since kept never exceeds i, a slot is overwritten only after its own
    // line has moved or been dropped.
    if (Keep[i]) Lines[kept++] = std::move(Lines[i]);
  }
  Lines.resize(kept);
  std::size_t entries = 0;
  // Entries of dropped lines vanish and the survivors keep their order. Entries {0,1,2} with Keep
  // {1,0,1} become {0,1}, still ascending for the binary search in PrintLine.
  for (const int entry : FCarriageReturnList)
    if (entry >= 0 && std::size_t(entry) < Keep.size() && Keep[std::size_t(entry)])
      FCarriageReturnList[entries++] = index[std::size_t(entry)];
  FCarriageReturnList.resize(entries);
}

TRyxMemo::TLayoutKey TRyxMemo::LayoutKey() const {
  return TLayoutKey{FFont->LogFont(), FFont->Size(),       FPixelsPerInch,
                    FWidth,           FWrapHeightPercent,  FWrapText,
                    FMemoAlignment,   FSuppressBlankLines, FSuppressWhiteSpace};
}

void TRyxMemo::UpdateMemo() {
  const TLayoutKey key = LayoutKey();
  // The optional equals the key only when a layout exists for these same settings. Every text
  // change resets it, so equal settings alone never skip a new text.
  if (FLaidOut == key) return;
  FLaidOut.reset();
  FMemoStrings->Clear();
  FMemoLines = 0;
  FCarriageReturnList.clear();

  const auto deviceFont = RealizeAt(Resolution());
  const int cell = std::abs(deviceFont->Metrics().tmHeight);
  // A 16 px cell at 150 % gives 24 px lines; a zero percentage still gives MinLineHeight.
  FLineHeight = std::max(MinLineHeight, platform::MulDiv(cell, FWrapHeightPercent, Percent));

  platform::TStringList paragraphs;
  paragraphs.SetText(RyxMemoText(
      QByteArrayView(static_cast<const char*>(FMemoStream->Memory()), FMemoStream->Size())));

  const auto layoutFont = RealizeAt(LayoutPixelsPerInch);
  // A width of 96 px at 96 dpi becomes 1440 layout pixels, with tab stops every 720.
  const TFit layout{layoutFont.get(), platform::MulDiv(FWidth, LayoutPixelsPerInch, Resolution()),
                    LayoutPixelsPerInch / 2};
  const TFit drawing{deviceFont.get(), FWidth, HalfInch()};
  std::vector<QString> lines;
  for (int p = 0; p < paragraphs.Count(); ++p) {
    WrapParagraph(paragraphs.Strings(p), layout, drawing, lines);
    // This records the index of the paragraph's last line. The list ascends strictly because each
    // paragraph adds at least one line.
    if (FMemoAlignment == maJustify) FCarriageReturnList.push_back(int(lines.size()) - 1);
  }

  if (FSuppressBlankLines) {
    std::vector<bool> keep(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
      keep[i] = !lines[i].isEmpty();
    KeepLines(lines, keep);
  }
  if (FSuppressWhiteSpace) {
    std::vector<bool> keep(lines.size(), true);
    for (std::size_t i = 0; i < lines.size() && lines[i].isEmpty(); ++i)
      keep[i] = false;
    // The loop also stops at a line the leading pass already dropped, so a text made only of empty
    // lines is not walked twice.
    for (std::size_t i = lines.size(); i > 0 && keep[i - 1] && lines[i - 1].isEmpty(); --i)
      keep[i - 1] = false;
    KeepLines(lines, keep);
  }

  FMemoLines = int(lines.size());
  // Without wrapping only one line counts, yet MemoStrings below still receives every line.
  if (FMemoLines > 0 && !FWrapText) FMemoLines = 1;
  for (const QString& line : lines)
    FMemoStrings->Add(line);
  // The key is recorded only once the layout is complete.
  FLaidOut = key;
}

void TRyxMemo::ClearParts() {
  FParts.clear();
}

void TRyxMemo::ParseString(const QString& S) {
  ClearParts();
  // The parts are measured at the memo's own resolution, where they are drawn, not at the layout
  // resolution.
  const auto font = RealizeAt(Resolution());
  const int half = HalfInch();
  int position = 0;
  QString collected;
  const auto addPart = [&] {
    auto part = std::make_unique<TRyxTabStringPos>();
    part->Pos = position;
    part->Text = collected;
    part->Width = font->TextWidth(collected);
    // With a half inch of 48, the part "ab" 20 px wide sits at 0 and the next part starts at 48.
    position = NextTabStop(position + part->Width, half);
    FParts.push_back(std::move(part));
    collected.clear();
  };
  for (const QChar c : S) {
    // Every tab closes a part, even an empty one, so two tabs in a row still advance two stops.
    if (c == Tab)
      addPart();
    else
      collected += c;
  }
  // Text after the last tab forms a part only if it is non-empty, so "a\t" yields one part.
  if (!collected.isEmpty()) addPart();
  // For "ab\tc" with "c" 8 px wide, FTextLen is 48 + 8 = 56.
  FTextLen = FParts.empty() ? 0 : FParts.back()->Width + FParts.back()->Pos;
}

void TRyxMemo::PrintLine(TRyxMemoCanvas& Canvas, const QString& Text, const platform::TRect& Rect,
                         int Spot) {
  bool stretch = false;
  if (FMemoAlignment == maJustify) {
    // The memo's very last line stretches only on request.
    if (FMemoLines == Spot + 1)
      stretch = FJustifyLastLine;
    else // the paragraph ends ascend
      stretch = !std::binary_search(FCarriageReturnList.begin(), FCarriageReturnList.end(), Spot);
  }

  Canvas.SetFont(FFont.get());
  std::uint16_t align = platform::TA_LEFT;
  if (FMemoAlignment == maCenter) align = platform::TA_CENTER;
  if (FMemoAlignment == maRight) align = platform::TA_RIGHT;
  Canvas.SetTextAlign(align);

  ParseString(Text);
  const platform::TRect lineRect = HeldToPage(Rect);
  for (std::size_t i = 0; i < FParts.size(); ++i) {
    const TRyxTabStringPos& part = *FParts[i];
    const int w = part.Width;
    int x = Rect.Left + part.Pos;
    int right = x + w;
    if (FMemoAlignment == maCenter) {
      // With TA_CENTER, x is the middle of the part, shifted by half the free width. With FWidth
      // 200 and FTextLen 120, every part moves 40 px right.
      x = Rect.Left + part.Pos + w / 2 + (FWidth - FTextLen) / 2;
      right = x + w / 2;
    } else if (FMemoAlignment == maRight) {
      // With TA_RIGHT, x is the right end of the part, shifted by the whole free width.
      x = Rect.Left + part.Pos + w + FWidth - FTextLen;
      right = x;
    }
    // A page file holds coordinates of 16 bits, past which no page reaches: a part whose
    // drawing point lies beyond them is off the page and left out, and the rectangles are held
    // to them (a run of tabs can put a part hundreds of inches along the line).
    if (x < PageCoordinateMin || x > PageCoordinateMax) continue;
    platform::TRect partRect = lineRect;
    partRect.Right = std::clamp(right, PageCoordinateMin, PageCoordinateMax);

    // Only the last part of a stretched line gets the whole line rectangle with EndParagraph
    // false. Every other part is drawn as a paragraph end inside its own rectangle.
    if (FTextDriverCompatibility)
      Canvas.Textout(x, Rect.Top, part.Text);
    else if (stretch && i + 1 == FParts.size())
      Canvas.TextJustify(lineRect, x, Rect.Top, part.Text, false, lineRect);
    else
      Canvas.TextJustify(partRect, x, Rect.Top, part.Text, true, lineRect);
  }
}

void TRyxMemo::Print(TRyxMemoCanvas& Canvas, int X, int Y) {
  UpdateMemo();
  Canvas.SetFont(FFont.get());
  if (FMemoLines <= 0) return;
  const int first = std::max(FRangeBegin, 0);
  const int last = FRangeEnd >= 0 && FRangeEnd < FMemoLines ? FRangeEnd : FMemoLines - 1;
  for (int spot = first; spot <= last; ++spot) {
    const int top = Y + FLineHeight * (spot - first);
    PrintLine(Canvas, FMemoStrings->Strings(spot),
              platform::Rect(X, top, X + FWidth, top + FLineHeight), spot);
  }
}

void TRyxMemo::Print(TRyxCanvas& Canvas, int X, int Y) {
  // The adapter lives only for this call, while the output canvas it refers to is alive.
  TRyxMemoOutputCanvas canvas(Canvas);
  Print(canvas, X, Y);
}

// ---------------------------------------------------------------------------------------------
// TRyxMemoOutputCanvas

void TRyxMemoOutputCanvas::SetFont(platform::TFont* Value) {
  FCanvas.SetFont(Value);
}

void TRyxMemoOutputCanvas::SetTextAlign(std::uint16_t Flags) {
  FCanvas.SetTextAlign(Flags);
}

void TRyxMemoOutputCanvas::Textout(int X, int Y, const QString& Text) {
  FCanvas.Textout(X, Y, Text);
}

// Each adapter method passes its arguments unchanged to the output canvas.
void TRyxMemoOutputCanvas::TextJustify(const platform::TRect& Rect, int X, int Y,
                                       const QString& Text, bool EndParagraph,
                                       const platform::TRect& FullRect) {
  FCanvas.TextJustify(Rect, X, Y, Text, EndParagraph, FullRect);
}

} // namespace ryx
