// TCanvas: lazy selection of the canvas's tools into its context, the drawing operations, text
// layout for TextRect, and the measuring canvas.
#include "platform/graphics/Canvas.h"

#include "platform/gdi/PainterDC.h"
#include "platform/graphics/Graphic.h"

#include <QStringList>
#include <algorithm>

namespace platform {

namespace {

// Appended by the tfEndEllipsis step, which keeps only as many characters as fit the room together
// with this marker.
const QString Ellipsis = QStringLiteral("...");
// The measuring canvas's image, pixels a side: text is measured, hardly drawn.
constexpr int MeasureImageSize = 16;

// Removes the "&" marks of accelerator prefixes: "&&" stands for one "&".
QString StripPrefixes(const QString& Text) {
  QString out;
  out.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] != QLatin1Char('&')) {
      out += Text[i];
    } else if (i + 1 < Text.size()) {
      // An "&" takes the next character literally, so "&File" gives "File" and "A&&B" gives "A&B";
      // an "&" at the very end has nothing to take and is dropped.
      out += Text[++i];
    }
  }
  return out;
}

// Only red, green and blue go into the colour; the pixel's alpha is dropped.
TColor RgbToColor(QRgb Pixel) {
  return TColor(
      RGB(std::uint8_t(qRed(Pixel)), std::uint8_t(qGreen(Pixel)), std::uint8_t(qBlue(Pixel))));
}

// A canvas whose context exists from construction, so RequiredState never reaches the base
// CreateHandle that throws; it paints into its own image, which it also exposes to Pixels and
// CopyRect.
class TMeasureCanvas : public TCanvas {
public:
  explicit TMeasureCanvas(int PixelsPerInch)
      : FImage(MeasureImageSize, MeasureImageSize, QImage::Format_RGB32) {
    // A new QImage's pixels are not initialized, so the fill gives reads made before any drawing a
    // defined colour.
    FImage.fill(Qt::white);
    FDc = TPainterDC::ForImage(&FImage, PixelsPerInch, PixelsPerInch);
    SetHandle(FDc.get());
    Font()->SetPixelsPerInch(PixelsPerInch);
  }
  // Lets go of the context while FDc still lives: this class's members are destroyed before the
  // base destructor runs, and that destructor's own SetHandle(nullptr) would otherwise deselect
  // objects in, and read the position of, a destroyed context.
  ~TMeasureCanvas() override { SetHandle(nullptr); }

protected:
  const QImage* SurfaceImage() override { return &FImage; }

private:
  QImage FImage;
  std::unique_ptr<TPainterDC> FDc;
};

} // namespace

TCanvas::TCanvas(TDeviceContext* Dc)
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()),
      FBrush(std::make_unique<TBrush>()) {
  // Each tool's change handler clears that tool's valid flag, so the next operation that needs the
  // tool selects the changed object again.
  FFont->OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
  FPen->OnChange = TNotifyEvent(this, &TCanvas::PenChanged);
  FBrush->OnChange = TNotifyEvent(this, &TCanvas::BrushChanged);
  SetHandle(Dc);
}

// Delegates with the raw pointer and then takes ownership: FOwnedDc keeps the context alive, while
// FHandle is what the canvas draws through.
TCanvas::TCanvas(std::unique_ptr<TDeviceContext> Dc) : TCanvas(Dc.get()) {
  FOwnedDc = std::move(Dc);
}

TCanvas::~TCanvas() {
  // Runs in the body, while the tools and any owned context still exist, so deselecting and saving
  // the position use live objects.
  SetHandle(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Context and tools

HDC TCanvas::Handle() {
  // With no context, RequiredState calls CreateHandle, and the base version throws
  // EInvalidGraphicOperation.
  RequiredState({csHandleValid});
  return FHandle;
}

void TCanvas::SetHandle(HDC Dc) {
  // Handing over the same context changes nothing, so its selections and valid flags stay.
  if (FHandle == Dc) return;
  if (FHandle) {
    DeselectHandles();
    // The current position is saved when letting go and restored into the next context below, so
    // the pen position carries over a change of context.
    FHandle->GetCurrentPositionEx(&FPenPos);
    FHandle = nullptr;
    FState.Exclude(csHandleValid);
  }
  if (Dc) {
    FHandle = Dc;
    FState.Include(csHandleValid);
    FHandle->MoveToEx(FPenPos.X, FPenPos.Y);
  }
}

void TCanvas::CreateHandle() {
  throw EInvalidGraphicOperation(QStringLiteral("Canvas does not allow drawing"));
}

const QImage* TCanvas::SurfaceImage() {
  return FHandle ? FHandle->SurfaceImage() : nullptr;
}

void TCanvas::RequiredState(TCanvasState Required) {
  // Only missing parts are done: Required {handle, pen, brush} with FState {handle, pen} leaves
  // {brush}, so a single SelectObject runs.
  const TCanvasState needed = Required - FState;
  if (needed.Empty()) return;
  if (needed.Contains(csHandleValid)) {
    CreateHandle();
    // An override that returns without making a context still fails here, so the steps below never
    // use a null FHandle.
    if (!FHandle) throw EInvalidGraphicOperation(QStringLiteral("Canvas does not allow drawing"));
    FState.Include(csHandleValid);
  }
  if (needed.Contains(csFontValid)) {
    FHandle->SelectObject(FFont->Handle());
    // The text colour is set only when the font is selected, so a font colour change takes effect
    // through FontChanged clearing csFontValid.
    FHandle->SetTextColor(ColorToRGB(FFont->Color()));
    FState.Include(csFontValid);
  }
  if (needed.Contains(csPenValid)) {
    FHandle->SelectObject(FPen->Handle());
    FHandle->SetROP2(PenModeToRop2(FPen->Mode()));
    FState.Include(csPenValid);
  }
  if (needed.Contains(csBrushValid)) {
    FHandle->SelectObject(FBrush->Handle());
    // For a hatched brush of colour 0x0000FF, the background colour becomes 0xFFFF00.
    const COLORREF color = ColorToRGB(FBrush->Color());
    if (FBrush->Style() == bsSolid) {
      FHandle->SetBkColor(color);
      FHandle->SetBkMode(OPAQUE);
    } else {
      // Hatches and patterns paint over what is there; their gaps get the inverse colour when
      // a caller makes the background opaque.
      FHandle->SetBkColor(~color & 0x00FFFFFF);
      FHandle->SetBkMode(TRANSPARENT);
    }
    FState.Include(csBrushValid);
  }
}

void TCanvas::DeselectFont() {
  if (!FState.Contains(csFontValid)) return;
  // A stock object takes the canvas font's place in the context; without a context, only the flag
  // drops.
  if (FHandle) FHandle->SelectObject(GetStockObject(SYSTEM_FONT));
  FState.Exclude(csFontValid);
}

void TCanvas::DeselectPen() {
  if (!FState.Contains(csPenValid)) return;
  if (FHandle) FHandle->SelectObject(GetStockObject(BLACK_PEN));
  FState.Exclude(csPenValid);
}

void TCanvas::DeselectBrush() {
  if (!FState.Contains(csBrushValid)) return;
  if (FHandle) FHandle->SelectObject(GetStockObject(HOLLOW_BRUSH));
  FState.Exclude(csBrushValid);
}

void TCanvas::DeselectHandles() {
  DeselectFont();
  DeselectPen();
  DeselectBrush();
}

void TCanvas::FontChanged(TObject*) {
  // The changed font is not selected now; the next operation that needs it selects it.
  DeselectFont();
}
void TCanvas::PenChanged(TObject*) {
  DeselectPen();
}
void TCanvas::BrushChanged(TObject*) {
  DeselectBrush();
}

void TCanvas::Refresh() {
  // Clears all three valid flags, so each tool is selected again on its next use even if the
  // context's selections were changed elsewhere.
  DeselectHandles();
}

void TCanvas::Changing() {
  OnChanging(this);
}
void TCanvas::Changed() {
  OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// Lines and shapes

TPoint TCanvas::PenPos() {
  TPoint p;
  // Through Handle(), so with no context this creates one or throws.
  Handle()->GetCurrentPositionEx(&p);
  return p;
}

void TCanvas::SetPenPos(TPoint Value) {
  MoveTo(Value.X, Value.Y);
}

void TCanvas::MoveTo(int X, int Y) {
  RequiredState({csHandleValid});
  FHandle->MoveToEx(X, Y);
}

void TCanvas::LineTo(int X, int Y) {
  // Each drawing operation keeps this order: OnChanging, select what it needs, draw, OnChange.
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  FHandle->LineTo(X, Y);
  Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  FHandle->Rectangle(X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  FHandle->RoundRect(X1, Y1, X2, Y2, X3, Y3);
  Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  FHandle->Ellipse(X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  FHandle->Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  FHandle->Chord(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  FHandle->Pie(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::Polygon(std::span<const TPoint> Points) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  FHandle->Polygon(Points.data(), int(Points.size()));
  Changed();
}

void TCanvas::Polyline(std::span<const TPoint> Points) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  FHandle->Polyline(Points.data(), int(Points.size()));
  Changed();
}

void TCanvas::FillRect(const TRect& Rect) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  // The brush's handle is passed to the call directly, while RequiredState has still set the
  // background colour and mode from the brush.
  FHandle->FillRect(Rect, FBrush->Handle());
  Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  FHandle->FrameRect(Rect, FBrush->Handle());
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Text

void TCanvas::TextOut(int X, int Y, const QString& Text) {
  Changing();
  // Selecting the brush sets the background behind the text: opaque in the brush's colour for a
  // solid brush.
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  FHandle->ExtTextOutW(X, Y, FTextFlags, nullptr, Text);
  // The pen moves right by the text's width whatever the alignment: with "Abc" 24 pixels wide,
  // TextOut(10, 20, "Abc") leaves it at (34, 20).
  MoveTo(X + TextWidth(Text), Y);
  Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const QString& Text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  std::uint32_t options = ETO_CLIPPED | FTextFlags;
  // Any style but bsClear fills Rect with the background colour before the text is drawn.
  if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
  FHandle->ExtTextOutW(X, Y, options, &Rect, Text);
  Changed();
}

TSize TCanvas::TextExtent(const QString& Text) {
  RequiredState({csHandleValid, csFontValid});
  TSize size;
  FHandle->GetTextExtentPoint32W(Text, &size);
  return size;
}

int TCanvas::TextWidth(const QString& Text) {
  return TextExtent(Text).cx;
}
int TCanvas::TextHeight(const QString& Text) {
  return TextExtent(Text).cy;
}

int TCanvas::TextRect(TRect& Rect, const QString& Text, TTextFormat Format) {
  const bool calcOnly = Format.Contains(tfCalcRect);
  // Measuring fires no change events but still selects the font and brush.
  if (!calcOnly) Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});

  TEXTMETRICW tm;
  FHandle->GetTextMetricsW(&tm);
  const int lineHeight =
      tm.tmHeight + (Format.Contains(tfExternalLeading) ? tm.tmExternalLeading : 0);
  const int roomWidth = Rect.Width();
  auto width = [this](QStringView s) {
    TSize size;
    FHandle->GetTextExtentPoint32W(s, &size);
    return size.cx;
  };

  QString text = Format.Contains(tfNoPrefix) ? Text : StripPrefixes(Text);
  QStringList paragraphs;
  // tfSingleLine drops line breaks, joining the text around them; otherwise CRLF and lone CR
  // become LF, each starting a paragraph. Empty text still yields one empty line, one line high.
  if (Format.Contains(tfSingleLine)) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    paragraphs << text;
  } else {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    paragraphs = text.split(QLatin1Char('\n'));
  }

  // Word breaking: lines end at blanks; a word wider than the room stands alone on its line.
  QStringList lines;
  for (const QString& paragraph : paragraphs) {
    if (!Format.Contains(tfWordBreak) || Format.Contains(tfSingleLine) ||
        width(paragraph) <= roomWidth) {
      lines << paragraph;
      continue;
    }
    const QStringView p(paragraph);
    qsizetype start = 0;
    while (start < p.size()) {
      qsizetype end = -1; // end of the longest run of whole words that fits (at least one word)
      // Each step takes the blanks before the next word and that word; the first word is always
      // taken, later ones only while the run fits. With room 50 and 10-pixel characters, "aa bb
      // cc" gives "aa bb" (50), then "cc", since "aa bb cc" is 80.
      for (qsizetype pos = start; pos < p.size();) {
        qsizetype wordEnd = pos;
        while (wordEnd < p.size() && p[wordEnd] == QLatin1Char(' '))
          ++wordEnd;
        while (wordEnd < p.size() && p[wordEnd] != QLatin1Char(' '))
          ++wordEnd;
        if (end >= 0 && width(p.mid(start, wordEnd - start)) > roomWidth) break;
        end = wordEnd;
        pos = wordEnd;
      }
      // The line stops after its last word; the blanks that follow are skipped before the next
      // line starts.
      lines << p.mid(start, end - start).toString();
      start = end;
      while (start < p.size() && p[start] == QLatin1Char(' '))
        ++start;
    }
  }

  if (Format.Contains(tfEndEllipsis)) {
    for (QString& line : lines) {
      if (width(line) <= roomWidth) continue;
      QString cut = line;
      // Characters are chopped from the end until the rest plus "..." fits; if nothing fits, the
      // line becomes "..." alone, even if that is still too wide.
      while (!cut.isEmpty() && width(cut + Ellipsis) > roomWidth)
        cut.chop(1);
      line = cut + Ellipsis;
    }
  }

  int maxWidth = 0;
  // Widths are taken after the ellipsis step, so alignment uses the text as drawn.
  std::vector<int> widths;
  widths.reserve(std::size_t(lines.size()));
  for (const QString& line : lines) {
    widths.push_back(width(line));
    maxWidth = std::max(maxWidth, widths.back());
  }
  const int textHeight = int(lines.size()) * lineHeight;

  if (calcOnly) {
    // Left and Top stay: three 18-pixel lines at Top 10 give Bottom 64, and Right becomes Left
    // plus the widest line.
    Rect.Right = Rect.Left + maxWidth;
    Rect.Bottom = Rect.Top + textHeight;
    return textHeight;
  }

  int y = Rect.Top;
  // Only a single line is placed vertically; multi-line text starts at Top. With Rect 40 pixels
  // high and 16-pixel lines, centring gives Top plus 12.
  if (Format.Contains(tfSingleLine)) {
    if (Format.Contains(tfVerticalCenter))
      y = Rect.Top + (Rect.Height() - lineHeight) / 2;
    else if (Format.Contains(tfBottom))
      y = Rect.Bottom - lineHeight;
  }
  // Each line is placed by its top-left corner without moving the current position; the context's
  // previous alignment is restored after the loop.
  const std::uint32_t oldAlign = FHandle->SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
  // Rect goes to the call only when clipping, and ETO_OPAQUE is never added, so the background
  // stays unpainted.
  const std::uint32_t options = Format.Contains(tfNoClip) ? 0u : std::uint32_t(ETO_CLIPPED);
  for (qsizetype i = 0; i < lines.size(); ++i, y += lineHeight) {
    int x = Rect.Left;
    // tfRight wins over tfCenter. With a room of 100 and a 60-pixel line, centring gives Left plus
    // 20; a line wider than the room starts left of Rect.Left.
    if (Format.Contains(tfRight))
      x = Rect.Right - widths[std::size_t(i)];
    else if (Format.Contains(tfCenter))
      x = Rect.Left + (roomWidth - widths[std::size_t(i)]) / 2;
    FHandle->ExtTextOutW(x, y, options | FTextFlags, options ? &Rect : nullptr, lines[i]);
  }
  FHandle->SetTextAlign(oldAlign);
  Changed();
  return textHeight;
}

// ---------------------------------------------------------------------------------------------
// Pictures and pixels

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  // Returns before OnChanging, so no events fire.
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequiredState({csHandleValid});
  // These colours are set directly, not through RequiredState, so the valid flags stay as they
  // are.
  FHandle->SetBkColor(ColorToRGB(FBrush->Color()));
  FHandle->SetTextColor(ColorToRGB(FFont->Color()));
  Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequiredState({csHandleValid});
  FHandle->SetBkColor(ColorToRGB(FBrush->Color()));
  FHandle->SetTextColor(ColorToRGB(FFont->Color()));
  Graphic->Draw(this, Rect);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas) return;
  Changing();
  // The source canvas needs only a context, which it creates or else throws for.
  RequiredState({csHandleValid, csBrushValid});
  Canvas->RequiredState({csHandleValid});
  HDC source = Canvas->FHandle;
  // A memory context copies context to context; otherwise the source's image is used, and a source
  // with neither draws nothing, though both events still fire.
  if (source->IsMemoryDC()) {
    FHandle->StretchBlt(Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), source, Source.Left,
                        Source.Top, Source.Width(), Source.Height(), FCopyMode);
  } else if (const QImage* image = Canvas->SurfaceImage()) {
    // A copy, so that copying within one bitmap reads the pixels as they were.
    const QImage pixels = image->copy();
    TPoint corners[2] = {{Source.Left, Source.Top}, {Source.Right, Source.Bottom}};
    // The image holds device pixels, so the source rectangle goes through the source context's own
    // mapping first.
    source->LPtoDP(corners, 2);
    const TRect deviceSource{corners[0].X, corners[0].Y, corners[1].X, corners[1].Y};
    FHandle->StretchImage(Dest, pixels, &deviceSource, FCopyMode);
  }
  Changed();
}

TColor TCanvas::Pixels(int X, int Y) {
  RequiredState({csHandleValid});
  // Reading fires no change events; no image, or a point that maps outside it, answers
  // CLR_INVALID.
  const QImage* image = SurfaceImage();
  if (!image) return TColor(CLR_INVALID);
  const TPoint p = FHandle->LPtoDP(TPoint{X, Y});
  if (!image->valid(p.X, p.Y)) return TColor(CLR_INVALID);
  return RgbToColor(image->pixel(p.X, p.Y));
}

void TCanvas::SetPixels(int X, int Y, TColor Color) {
  Changing();
  RequiredState({csHandleValid});
  FHandle->SetPixel(X, Y, ColorToRGB(Color));
  Changed();
}

TRect TCanvas::ClipRect() {
  TRect rect;
  Handle()->GetClipBox(&rect);
  return rect;
}

std::unique_ptr<TCanvas> CreateMeasureCanvas(int PixelsPerInch) {
  // Zero or a negative value means the screen's resolution.
  return std::make_unique<TMeasureCanvas>(PixelsPerInch > 0 ? PixelsPerInch
                                                            : ScreenPixelsPerInch());
}

} // namespace platform
