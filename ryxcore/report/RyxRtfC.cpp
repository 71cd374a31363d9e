// The rich-text label: measuring chunks with the renderer, printing them through the page's
// canvas, and its published properties.
#include "ryxcore/report/RyxRtfC.h"

#include "ryxcore/output/RyxOut.h"
#include "ryxcore/output/RyxRtfP.h"
#include "ryxcore/report/JexCtrlKinds.h"
#include "ryxcore/report/JexVar.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/richedit/RichEdit.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"

#include <algorithm>

namespace ryx {

using platform::Bounds;
using platform::TRect;

namespace {

// Where the renderer measures before the label knows its place on the page (pixels).
constexpr int ProvisionalOffset = 100;
// With ProvisionalOffset it forms the output rectangle that StartPrint gives a fresh renderer
// before the text is loaded. PrintMemo and SpendHeight set OutRect again before measuring, so only
// this rectangle's width follows the label.
constexpr int ProvisionalHeight = 2000;

} // namespace

TJexRichTextLabel::TJexRichTextLabel(platform::TComponent* AOwner)
    : TJexLabel(AOwner), FRtfDraw(std::make_unique<TRyxRtfDraw>()) {
  RegisterRyxRtfCClasses();
}

TJexRichTextLabel::~TJexRichTextLabel() = default;

void TJexRichTextLabel::SetVariable(TJexVar* Value) {
  FVariable = Value;
  SetCaption(GetDisplayText());
  Invalidate();
}

void TJexRichTextLabel::SetBottomMargin(int Value) {
  SetChanged(FBottomMargin, Value);
}

void TJexRichTextLabel::SetSetDefaultFont(bool Value) {
  SetChanged(FSetDefaultFont, Value);
}

QString TJexRichTextLabel::GetDataNow() {
  return GetDisplayText();
}

QString TJexRichTextLabel::GetDisplayText() {
  return JexVariableName(Variable());
}

// Replacing the renderer, rather than only resetting the old one, drops the text and position of
// any earlier run. StartPrint, Print and Paint call this before LoadText, so each of them starts
// from a reset renderer.
void TJexRichTextLabel::FreshRenderer() {
  FRtfDraw = std::make_unique<TRyxRtfDraw>();
  FRtfDraw->Reset();
  PrepareRenderer();
}

// Runs before every measure in PrintMemo and SpendHeight, so a change of Font or of the flag
// between chunks reaches the renderer. Both axes get the same pixels per inch.
void TJexRichTextLabel::PrepareRenderer() {
  FRtfDraw->PixelsPerInchX = FRtfDraw->PixelsPerInchY = GetPPI();
  FRtfDraw->SetFont(Font());
  FRtfDraw->SetDefaultFont = FSetDefaultFont;
}

// With no variable, an inactive one or no stream, nothing is loaded, and later measures find no
// text to print.
void TJexRichTextLabel::LoadText() {
  TJexVar* v = Variable();
  if (!v || !v->Active()) return;
  if (platform::TStream* stream = v->AsStream()) FRtfDraw->LoadFromStream(*stream);
}

// Worked example with Stretch, Rect.Top 50, BorderMargin 2, Space 300 and BottomMargin 20: the
// text runs from 52 to 52 + 300 - 4 - 20 = 328. If the renderer fits 150 pixels of text, h is 150
// + 4 + 20 = 174, which is raised to a design Height of 200 on the first chunk.
int TJexRichTextLabel::PrintMemo(TRyxCanvas& RyxCanvas, const TRect& Rect, int Space) {
  const int bm = BorderMargin();
  FRtfDraw->SetPrintCount(0);
  PrepareRenderer();
  // A continuation starts at the top of a fresh page: it must take at least one line.
  FRtfDraw->AtLeastOneLine = !FirstTime();
  TRect text = Bounds(Rect.Left + bm, Rect.Top + bm, (Rect.Right - Rect.Left) - 2 * bm, 0);
  int h = 0;
  int n = 0;
  if (Stretch()) {
    text.Bottom = text.Top + Space - 2 * bm - FBottomMargin;
    FRtfDraw->OutRect = text;
    n = FRtfDraw->GetPrintCount();
    const int t = FRtfDraw->GetHeight();
    // EndPrint becomes true once this chunk reaches the text's length; otherwise it stays false
    // and another chunk follows.
    SetEndPrint(FRtfDraw->Position() + n >= FRtfDraw->TextLength());
    h = t + 2 * bm + FBottomMargin;
    if (FirstTime()) h = std::max(h, Height());
  } else {
    // Without Stretch the text gets the design height and EndPrint is set at once, so text that
    // does not fit is not printed.
    text.Bottom = text.Top + Height() - 2 * bm - FBottomMargin;
    FRtfDraw->OutRect = text;
    SetEndPrint(true);
    h = Height();
    n = FRtfDraw->GetPrintCount();
  }
  InitPrint(RyxCanvas, Bounds(Rect.Left, Rect.Top, Width(), h - 1));
  TJexVar* v = Variable();
  if (v && v->Active() && n > 0) {
    // The rich text is played with the last selected font as its default.
    RyxCanvas.SetFont(Font());
    // The canvas gets the rich text of the chunk alone, written from the text loaded once for
    // all chunks: handing it the whole text for every chunk would make each page (and each page
    // file record, and each replay) as large as the whole text, a long text cost the square of
    // its length.
    const int first = FRtfDraw->Position();
    const QByteArray chunk =
        platform::RtfOfRange(FRtfDraw->RichEdit()->Document(), first, first + n);
    if (!chunk.isEmpty()) {
      platform::TMemoryStream stream;
      stream.WriteBuffer(chunk.constData(), chunk.size());
      RyxCanvas.RtfDraw(text, &stream, 0, n, FSetDefaultFont);
    } else {
      // When no RTF comes back for the range, the variable's own stream is handed over with the
      // character range first to first + n instead.
      RyxCanvas.RtfDraw(text, v->AsStream(), first, first + n, FSetDefaultFont);
    }
    // Moving past the chunk makes the next PrintMemo start at the first character not yet printed.
    FRtfDraw->SetPosition(FRtfDraw->Position() + n);
  }
  JexDrawBorder(RyxCanvas, Painting() ? Rect : Bounds(Rect.Left, Rect.Top, Width(), h),
                BorderType(), Painting());
  return h;
}

void TJexRichTextLabel::PrintLabel(TRyxCanvas& RyxCanvas, const TRect& Rect, int Space) {
  PrintMemo(RyxCanvas, Rect, Space);
}

// Answers the bottom of the space the label needs, counted from the band's top, without printing
// or moving the position. Example: Top 10, Height 40 and Space 30 leave 20 pixels, less than 40,
// so 50 is answered without measuring.
int TJexRichTextLabel::SpendHeight(TJexPage* oPage, int Space) {
  if (!GetPrintOk() || !Variable()) return 0;
  FRtfDraw->SetPrintCount(0);
  PrepareRenderer();
  if (!Stretch()) return Top() + Height();
  const int bm = BorderMargin();
  if (FirstTime()) {
    if (Space - Top() < Height()) return Top() + Height();
    FRtfDraw->AtLeastOneLine = false;
    FRtfDraw->OutRect = Bounds(oPage->XPos() + Left() + bm, oPage->YPos() + Top() + bm,
                               Width() - 2 * bm, Space - Top() - 2 * bm - FBottomMargin);
    // The count is discarded; GetHeight is read after this call, in the same order as in
    // PrintMemo.
    FRtfDraw->GetPrintCount();
    const int t = FRtfDraw->GetHeight();
    return std::max(Top() + t + 2 * bm + FBottomMargin, Top() + Height());
  }
  FRtfDraw->AtLeastOneLine = true;
  FRtfDraw->OutRect = Bounds(oPage->XPos() + Left() + bm, oPage->YPos() + bm, Width() - 2 * bm,
                             Space - 2 * bm - FBottomMargin);
  FRtfDraw->GetPrintCount();
  // The extra pixel matches the one-pixel offset that PrintHeight gives a continuation.
  return FRtfDraw->GetHeight() + 2 * bm + FBottomMargin + 1;
}

// Setting EndPrint to true here keeps the label out of the run: either it is not printable, or the
// run writes rich-text output and RtfPrint is off.
void TJexRichTextLabel::StartPrint() {
  SetEndPrint(false);
  if (!GetPrintOk()) {
    SetEndPrint(true);
    return;
  }
  const TJexPage* page = getpage();
  if (page && page->OutputType() == otRichText && !RtfPrint()) {
    SetEndPrint(true);
    return;
  }
  SetFirstTime(true);
  if (!Variable()) return;
  FreshRenderer();
  const int bm = BorderMargin();
  FRtfDraw->OutRect =
      Bounds(ProvisionalOffset, ProvisionalOffset, Width() - 2 * bm, ProvisionalHeight);
  LoadText();
}

// On the first chunk Space is reduced by Top and Top is added back to the answer, so the result,
// like SpendHeight's, counts from the band's top.
int TJexRichTextLabel::PrintHeight(TJexPage* oPage, int Space, int Taking) {
  (void)Taking;
  if (!GetPrintOk() || !Variable()) {
    SetEndPrint(true);
    return 0;
  }
  const bool first = FirstTime();
  // DoBeforePrint runs once, before the first chunk, and DoAfterPrint runs once, after the chunk
  // that sets EndPrint.
  if (first) DoBeforePrint();
  TRect r;
  if (first) {
    Space -= Top();
    r = Bounds(oPage->XPos() + Left(), oPage->YPos() + Top(), Width(), Space);
  } else {
    // A continuation starts one pixel below the band's top.
    r = Bounds(oPage->XPos() + Left(), oPage->YPos() + 1, Width(), Space);
  }
  int h = PrintMemo(*TJexPageCanvas(oPage), r, Space);
  if (first) h += Top();
  if (EndPrint()) DoAfterPrint();
  SetFirstTime(false);
  return h;
}

// Prints everything in one pass: a single chunk at the design bounds. EndPrint is true afterwards
// whether or not GetPrintOk allowed printing.
void TJexRichTextLabel::Print(TJexPage* oPage, int Space) {
  SetEndPrint(false);
  if (GetPrintOk()) {
    DoBeforePrint();
    const TRect r = Bounds(oPage->XPos() + Left(), oPage->YPos() + Top(), Width(), Height());
    SetFirstTime(true);
    FreshRenderer();
    LoadText();
    PrintLabel(*TJexPageCanvas(oPage), r, Space - Top());
    DoAfterPrint();
  }
  SetEndPrint(true);
}

void TJexRichTextLabel::PrintRtf(TJexPage*, TJexRtfFile*, int) {
  SetEndPrint(true);
}

void TJexRichTextLabel::PrintTab(TJexPage*, TJexRtfFile*, int) {}

// Each repaint reloads the text from the start, initializing the variable first when needed, so
// the design view follows the current value.
void TJexRichTextLabel::Paint() {
  SetFirstTime(true);
  FreshRenderer();
  if (TJexVar* v = Variable()) {
    if (!v->Initialized()) v->Initialize();
    LoadText();
  }
  TJexLabel::Paint();
}

void TJexRichTextLabel::Notification(platform::TComponent* AComponent,
                                     platform::TOperation Operation) {
  TJexLabel::Notification(AComponent, Operation);
  if (Operation == platform::opRemove && AComponent && AComponent == FVariable.Get())
    SetVariable(nullptr);
}

void TJexRichTextLabel::DefineProperties(platform::TFiler& Filer) {
  TJexLabel::DefineProperties(Filer);
  DefineDroppedAutoSize(Filer);
}

void TJexRichTextLabel::Publish(platform::TPublisher<TJexRichTextLabel>& P) {
  P.Property("Variable", &TJexRichTextLabel::Variable, &TJexRichTextLabel::SetVariable);
  PublishLabelLook(P);
  P.Property("AlignHorizontal", &TJexLabel::AlignHorizontal, &TJexLabel::SetAlignHorizontal)
      .Default(laLeft);
  P.Property("Stretch", &TJexLabel::Stretch, &TJexLabel::SetStretch).Default(false);
  P.Property("BorderType", &TJexLabel::BorderType, &TJexLabel::SetBorderType).Default(btNone);
  P.Property("Shade", &TJexLabel::Shade, &TJexLabel::SetShade).Default(spNone);
  P.Property("BorderMargin", &TJexLabel::BorderMargin, &TJexLabel::SetBorderMargin).Default(2);
  P.Property("BottomMargin", &TJexRichTextLabel::BottomMargin, &TJexRichTextLabel::SetBottomMargin)
      .NoDefault();
  P.Property("SetDefaultFont", &TJexRichTextLabel::SetDefaultFont,
             &TJexRichTextLabel::SetSetDefaultFont)
      .Default(false);
}

void RegisterRyxRtfCClasses() {
  static const bool registered = [] {
    platform::RegisterClasses({TJexRichTextLabel::StaticClass()});
    return true;
  }();
  (void)registered;
}

namespace {

// Form files can name the classes as soon as the unit is linked in.
[[maybe_unused]] const bool Registered = (RegisterRyxRtfCClasses(), true);

} // namespace

} // namespace ryx
