// The label base, the border routine and the text labels: drawing, measuring and the print
// protocol a band drives. RTF cells are in JexCtrlRtf.cpp.
#include "ryxcore/report/JexCtrl.h"

#include "ryxcore/output/RyxMemoU.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexRep_p.h"
#include "ryxcore/report/JexUtil.h"
#include "ryxcore/report/JexVar.h"
#include "ryxcore/report/PSetup.h"

#include "platform/forms/Clipboard.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Streams.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>

using namespace platform;

namespace ryx {

namespace {

// The text shown at design time in place of an empty caption.
constexpr const char* FillInCaption = "Fill in caption.";

// Sets Flag while the object lives.
class TFlagGuard {
public:
  // The flag is set on construction and cleared on destruction, so it is false again even when the
  // guarded drawing throws. It clears to false rather than restoring an earlier value.
  explicit TFlagGuard(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagGuard() { FFlag = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
  bool& FFlag;
};

// One filled rectangle given as left, top, width, height.
void FillBox(TRyxCanvas& Canvas, int L, int T, int W, int H) {
  // Bounds turns left, top, width and height into the rectangle FillRect takes. For example, a
  // width of 1 makes a one-pixel line.
  Canvas.FillRect(Bounds(L, T, W, H));
}

void SetBrush(TRyxCanvas& Canvas, TColor Color, TBrushStyle Style) {
  Canvas.Brush().SetColor(Color);
  Canvas.Brush().SetStyle(Style);
}

// The four silver lines of the small border.
void DrawSmallBorder(TRyxCanvas& Canvas, const TRect& R) {
  // Each side is a filled one-pixel box rather than a pen stroke, drawn top, right, bottom, left
  // with the silver brush.
  Canvas.Pen().SetStyle(psSolid);
  SetBrush(Canvas, clSilver, bsSolid);
  const int w = R.Right - R.Left;
  const int h = R.Bottom - R.Top;
  FillBox(Canvas, R.Left, R.Top, w, 1);
  FillBox(Canvas, R.Left + w - 1, R.Top, 1, h);
  FillBox(Canvas, R.Left, R.Top + h, w, 1);
  FillBox(Canvas, R.Left, R.Top, 1, h);
}

// Writes Text as the UTF-16 little-endian byte-order mark followed by its code units.
void WriteUtf16(TStream& Stream, const QString& Text) {
  // The mark comes first, then each code unit low byte first. For example, "A" (0x0041) writes FF
  // FE 41 00. Surrogate pairs pass as their two code units.
  static constexpr unsigned char Bom[2] = {0xFF, 0xFE};
  Stream.Write(Bom, 2);
  for (const QChar c : Text) {
    const char16_t u = c.unicode();
    const unsigned char bytes[2] = {static_cast<unsigned char>(u & 0xFF),
                                    static_cast<unsigned char>(u >> 8)};
    Stream.Write(bytes, 2);
  }
}

// A variable's data type that has no text of its own to show.
bool IsPictureType(TJexDataTypes Type) {
  return Type == dtypeGraphic;
}

} // namespace

TJexPageCanvas::TJexPageCanvas(const TJexPage* Page) {
  // Labels draw on the print target's canvas when the page has one. Otherwise an owned canvas with
  // destination rdNoWhere takes the drawing, so callers never check for a target. FNowhere keeps
  // that canvas alive as long as this object.
  if (Page && Page->PrintTo()) {
    FCanvas = &Page->PrintTo()->RyxCanvas();
  } else {
    FNowhere = std::make_unique<TRyxCanvas>();
    FNowhere->SetDestination(rdNoWhere);
    FCanvas = FNowhere.get();
  }
}

TJexPageCanvas::~TJexPageCanvas() = default;

QString JexVariableName(const TComponent* Variable) {
  // A null variable shows the fill-in placeholder text instead of a name.
  return Variable ? Variable->Name() : QString::fromLatin1(JexFillInVariable);
}

void JexAssignFormat(TJexRootFormat& Dest, const TJexRootFormat& Source) {
  // Copying onto itself returns at once. Otherwise each formatting setting is copied through its
  // setter.
  if (&Dest == &Source) return;
  Dest.SetDisplayFormat(Source.DisplayFormat());
  Dest.SetTextCase(Source.TextCase());
  Dest.SetFloatFormat(Source.FloatFormat());
  Dest.SetWidth(Source.Width());
  Dest.SetDigits(Source.Digits());
  Dest.SetSuppressNulls(Source.SuppressNulls());
  Dest.SetCurrencyDecimals(Source.UseCurrencyDecimals());
}

// ---------------------------------------------------------------------------------------------
// JexDrawBorder

void JexDrawBorder(TRyxCanvas& RyxCanvas, const TRect& R, TJexBorderType BorderType,
                   bool Painting) {
  // In the designer, borders other than single and small get a dotted frame so the label's extent
  // shows. btUnderLine therefore gets the frame as well as its underline.
  if (Painting && BorderType != btSingle && BorderType != btSmall) {
    RyxCanvas.Pen().SetWidth(1);
    RyxCanvas.Pen().SetMode(pmBlack);
    RyxCanvas.Pen().SetStyle(psDot);
    RyxCanvas.Brush().SetStyle(bsClear);
    RyxCanvas.MoveTo(R.Left, R.Top);
    RyxCanvas.LineTo(R.Right, R.Top);
    RyxCanvas.LineTo(R.Right, R.Bottom);
    RyxCanvas.LineTo(R.Left, R.Bottom);
    RyxCanvas.LineTo(R.Left, R.Top);
  }
  switch (BorderType) {
  case btSingle:
    SetBrush(RyxCanvas, clBlack, bsSolid);
    // The top and bottom lines are one pixel wider than R so they reach R.Right inclusive. For
    // example, Left 0 and Right 64 gives a 65-pixel line that meets the right-hand box.
    FillBox(RyxCanvas, R.Left, R.Top, R.Right - R.Left + 1, 1);
    FillBox(RyxCanvas, R.Right, R.Top, 1, R.Bottom - R.Top);
    FillBox(RyxCanvas, R.Left, R.Top, 1, R.Bottom - R.Top);
    FillBox(RyxCanvas, R.Left, R.Bottom, R.Right - R.Left + 1, 1);
    // The brush is left clear so whatever is drawn next on this canvas gets no background fill.
    RyxCanvas.Brush().SetStyle(bsClear);
    break;
  case btUnderLine:
    SetBrush(RyxCanvas, clBlack, bsSolid);
    FillBox(RyxCanvas, R.Left, R.Bottom, R.Right - R.Left + 1, 1);
    RyxCanvas.Brush().SetStyle(bsClear);
    break;
  case btSmall:
    // The pen is set up only when painting. The small border itself is made of filled boxes.
    if (Painting) {
      RyxCanvas.Pen().SetWidth(1);
      RyxCanvas.Pen().SetMode(pmBlack);
    }
    DrawSmallBorder(RyxCanvas, R);
    break;
  case btNone:
    break;
  }
}

// ---------------------------------------------------------------------------------------------
// Clipboard rewrite of copied caption labels

bool JexRewriteCopiedTextLabel(QString& Text, const QString& LabelName) {
  // An empty name returns false without touching Text.
  if (LabelName.isEmpty()) return false;
  // "object <Name>: TJexTextLabel" with the name whole; the rest of the line (an inherited
  // index such as " [2]", a line end) is kept.
  const QRegularExpression re(QStringLiteral(R"(^(\s*)object\s+(%1)\s*:\s*TJexTextLabel\b(.*)$)")
                                  .arg(QRegularExpression::escape(LabelName)),
                              QRegularExpression::CaseInsensitiveOption);
  // Splitting on '\n' leaves any '\r' at the end of captured(3), so line endings survive the
  // rejoin. For example, "  object Label1: TJexTextLabel [2]" becomes "  object Label1:
  // TJexvarlabel [2]". The name keeps its stored case because captured(2) is reused.
  QStringList lines = Text.split(QLatin1Char('\n'));
  bool changed = false;
  for (QString& line : lines) {
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch()) continue;
    line = m.captured(1) + QStringLiteral("object ") + m.captured(2) +
           QStringLiteral(": TJexvarlabel") + m.captured(3);
    changed = true;
  }
  // Text changes only when a line matched, and the return value says whether it did.
  if (changed) Text = lines.join(QLatin1Char('\n'));
  return changed;
}

void JexModifyLabelClipboard(const QString& LabelName) {
  QString text = Clipboard()->AsText();
  // The clipboard is written back only on a match, so unrelated clipboard contents are left alone.
  if (JexRewriteCopiedTextLabel(text, LabelName)) Clipboard()->SetAsText(text);
}

// ---------------------------------------------------------------------------------------------
// TJexLabel

TJexLabel::TJexLabel(TComponent* AOwner)
    : TGraphicControl(AOwner), FBrush(std::make_unique<TBrush>()),
      FBrushSet(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()),
      FBorderPen(std::make_unique<TPen>()) {
  // The registration function's body runs once however many labels are built.
  RegisterJexCtrlClasses();
  TControlStyle style = ControlStyle();
  // Without csOpaque the label starts transparent, since Transparent reads that flag.
  style.Exclude(csSetCaption);
  style.Exclude(csOpaque);
  SetControlStyle(style);
  // Changes to the published brush and pens repaint the label. FBrushSet gets no handler because
  // it is only the working copy used while printing.
  FBrush->OnChange = TNotifyEvent(this, &TJexLabel::ObjectChanged);
  FPen->OnChange = TNotifyEvent(this, &TJexLabel::ObjectChanged);
  FBorderPen->OnChange = TNotifyEvent(this, &TJexLabel::ObjectChanged);
  // Default size is 65 by 17 at the current position.
  SetBounds(Left(), Top(), 65, 17);
}

TJexLabel::~TJexLabel() = default;

bool TJexLabel::Transparent() const {
  // Transparency has no field of its own. It is only the absence of csOpaque.
  return !ControlStyle().Contains(csOpaque);
}

void TJexLabel::SetTransparent(bool Value) {
  if (Value == Transparent()) return;
  TControlStyle style = ControlStyle();
  if (Value)
    style.Exclude(csOpaque);
  else
    style.Include(csOpaque);
  SetControlStyle(style);
  Invalidate();
}

void TJexLabel::SetAutoSize(bool Value) {
  if (Value == AutoSize()) return;
  TGraphicControl::SetAutoSize(Value);
  // AdjustBounds resizes at once when AutoSize is switched on, though only in the designer (see
  // AdjustBounds).
  AdjustBounds();
}

void TJexLabel::SetClipType(TJexClipTypes Value) {
  FClipType = Value;
}

void TJexLabel::SetAlignVertical(TJexVerticalAlign Value) {
  SetChanged(FVerticalAlign, Value);
}

void TJexLabel::SetAlignHorizontal(TJexHorizontalAlign Value) {
  SetChanged(FHorizontalAlign, Value);
}

void TJexLabel::SetBorderType(TJexBorderType Value) {
  SetChanged(FBorderType, Value);
}

void TJexLabel::SetBrush(TBrush* Value) {
  FBrush->Assign(Value);
}

void TJexLabel::SetPen(TPen* Value) {
  FPen->Assign(Value);
}

void TJexLabel::SetBorderPen(TPen* Value) {
  FBorderPen->Assign(Value);
}

void TJexLabel::SetWrapText(bool Value) {
  if (Value == FWrapText) return;
  FWrapText = Value;
  // Switching wrapping on also switches Stretch on, except while loading. That way a Stretch value
  // stored in a form file is not overridden when WrapText is read.
  if (Value && !ComponentState().Contains(csLoading)) FStretch = true;
  Invalidate();
}

void TJexLabel::SetStretch(bool Value) {
  SetChanged(FStretch, Value);
}

void TJexLabel::SetRotateFont(TJexRotateFont Value) {
  SetChanged(FRotateFont, Value);
}

void TJexLabel::SetShade(TRyxShadePercent Value) {
  if (Value == FShade) return;
  FShade = Value;
  // A shade turns the label opaque, because InitPrint ignores the shade on a transparent label.
  if (Value != spNone) SetTransparent(false);
  Invalidate();
}

void TJexLabel::SetBorderMargin(int Value) {
  if (Value == FBorderMargin) return;
  FBorderMargin = Value;
  if (AutoSize())
    AdjustBounds();
  else
    Invalidate();
}

TJexBand* TJexLabel::Band() const {
  return dynamic_cast<TJexBand*>(Parent());
}

TJexPage* TJexLabel::getpage() const {
  // The page is either the parent itself or the parent of the band. Any other placement gives
  // null.
  if (auto* page = dynamic_cast<TJexPage*>(Parent())) return page;
  if (TJexBand* band = Band()) return dynamic_cast<TJexPage*>(band->Parent());
  return nullptr;
}

bool TJexLabel::ClipRect() const {
  switch (FClipType) {
  case ctClip:
    return true;
  // ctDefault follows the page's ClipLabels setting, and is false with no page.
  case ctDefault: {
    const TJexPage* page = getpage();
    return page && page->ClipLabels();
  }
  case ctNoClip:
    break;
  }
  return false;
}

std::uint16_t TJexLabel::AlignFlags() const {
  // laCenterVert keeps the top flag because AnchorPoint already moves Y down to centre the text
  // line. laMiddle uses the baseline flag at half height.
  std::uint16_t flags = JexTA_TOP;
  switch (FVerticalAlign) {
  case laMiddle:
    flags = JexTA_BASELINE;
    break;
  case laBottom:
    flags = JexTA_BOTTOM;
    break;
  case laTop:
  case laCenterVert:
    break;
  }
  switch (FHorizontalAlign) {
  case laCenter:
    flags |= JexTA_CENTER;
    break;
  case laRight:
    flags |= JexTA_RIGHT;
    break;
  case laLeft:
    break;
  }
  return flags;
}

int TJexLabel::GetXPos() const {
  switch (FHorizontalAlign) {
  case laCenter:
    // For example, Left 10 and Width 65 gives 42. Right alignment gives 74, the last pixel inside.
    return Left() + Width() / 2;
  case laRight:
    return Left() + Width() - 1;
  case laLeft:
    break;
  }
  return Left() + 1;
}

int TJexLabel::GetYPos() const {
  switch (FVerticalAlign) {
  case laTop:
    return Top() + 1;
  case laMiddle:
  case laCenterVert:
    return Top() + Height() / 2;
  case laBottom:
    break;
  }
  return Top() + Height() - 1;
}

bool TJexLabel::GetPrintOk() {
  // A finished label never prints again until its flag is cleared. No handler means print. A
  // handler that throws means no print, and its exception is swallowed.
  if (FEndPrint) return false;
  if (!LabelPrintWhen) return true;
  bool result = false;
  try {
    LabelPrintWhen(this, result);
  } catch (...) {
    return false;
  }
  return result;
}

int TJexLabel::GetPPI() const {
  // The band's resolution is used when there is a band, otherwise the screen's.
  if (const TJexBand* band = Band()) return band->getppi();
  return Screen()->PixelsPerInch();
}

QString TJexLabel::GetDataNow() {
  return GetDisplayText();
}

QString TJexLabel::GetDisplayText() {
  return Caption();
}

void TJexLabel::LabelChanged(TObject* Sender) {
  (void)Sender;
  Invalidate();
}

void TJexLabel::DoBeforePrint() {
  // Handler exceptions go to HandleCurrentException, so one failing handler does not stop the
  // band.
  try {
    OnBeforePrint(this);
  } catch (...) {
    HandleCurrentException();
  }
}

void TJexLabel::DoAfterPrint() {
  try {
    OnAfterPrint(this);
  } catch (...) {
    HandleCurrentException();
  }
}

void TJexLabel::Print(TJexPage* oPage, int Space) {
  // The flag is cleared first because GetPrintOk refuses while it is set. It is set again after
  // printing so the same pass does not print the label twice. The TJexPageCanvas temporary lives
  // until the end of that statement.
  FEndPrint = false;
  if (GetPrintOk()) {
    DoBeforePrint();
    const TRect r = Bounds(oPage->XPos() + Left(), oPage->YPos() + Top(), Width(), Height());
    PrintLabel(*TJexPageCanvas(oPage), r, Space);
    DoAfterPrint();
  }
  FEndPrint = true;
}

void TJexLabel::StartPrint() {
  // Clearing before the test matters for the same reason. A label whose condition fails starts out
  // finished.
  FEndPrint = false;
  FEndPrint = !GetPrintOk();
}

int TJexLabel::PrintHeight(TJexPage* oPage, int Space, int Taking) {
  (void)Taking;
  // The height is the label's bottom edge within the band (Top + Height), or 0 when it does not
  // print. Taking is ignored.
  int h = 0;
  if (GetPrintOk()) {
    Print(oPage, Space);
    h = Top() + Height();
  }
  FEndPrint = true;
  return h;
}

int TJexLabel::SpendHeight(TJexPage* oPage, int Space) {
  (void)oPage;
  (void)Space;
  // Measures by the same rule as PrintHeight without drawing anything.
  return GetPrintOk() ? Top() + Height() : 0;
}

bool TJexLabel::StartChunks() {
  FEndPrint = false;
  const TJexPage* page = getpage();
  // In rich-text output, a label with RtfPrint off is skipped as already finished.
  if (!GetPrintOk() || (page && page->OutputType() == otRichText && !FRtfPrint)) {
    FEndPrint = true;
    return false;
  }
  FFirstTime = true;
  return true;
}

// The border margin applies only at the left, right, top and bottom anchors. The centre anchors
// ignore it.
void TJexLabel::AnchorPoint(const TRect& R, int& X, int& Y) const {
  switch (FHorizontalAlign) {
  case laLeft:
    X = R.Left + FBorderMargin;
    break;
  case laCenter:
    X = R.Left + Width() / 2;
    break;
  case laRight:
    X = R.Left + Width() - FBorderMargin;
    break;
  }
  switch (FVerticalAlign) {
  case laTop:
    Y = R.Top + FBorderMargin;
    break;
  case laMiddle:
    Y = R.Top + Height() / 2;
    break;
  case laBottom:
    Y = R.Top + Height() - FBorderMargin;
    break;
  case laCenterVert:
    // The line box is taken as 4/3 of the font height's magnitude. For example, Height 30 and font
    // height -12 gives a 16-pixel line and Y = R.Top + 7.
    Y = R.Top + (Height() - (std::abs(Font()->Height()) * 4) / 3) / 2;
    break;
  }
}

void TJexLabel::InitPrint(TRyxCanvas& RyxCanvas, const TRect& R) {
  // The published brush is copied so printing never alters it.
  FBrushSet->Assign(FBrush.get());
  if (Transparent()) {
    FBrushSet->SetColor(clWhite);
    FBrushSet->SetStyle(bsClear);
    RyxCanvas.SetBrush(FBrushSet.get());
    return;
  }
  if (FShade != spNone) {
    FBrushSet->SetColor(clWhite);
    FBrushSet->SetStyle(bsSolid);
    RyxCanvas.SetBrush(FBrushSet.get());
    RyxCanvas.ShadeRect(R, FShade);
  } else {
    FBrushSet->SetColor(Color());
    FBrushSet->SetStyle(bsSolid);
    RyxCanvas.SetBrush(FBrushSet.get());
    RyxCanvas.FillRect(R);
  }
  // Opaque labels clear the brush after filling, so text draws without a background box.
  RyxCanvas.Brush().SetStyle(bsClear);
}

void TJexLabel::DrawText(TRyxCanvas& RyxCanvas, const TRect& R, const QString& Text) {
  int x = 0;
  int y = 0;
  AnchorPoint(R, x, y);
  RyxCanvas.SetFont(Font());
  RyxCanvas.SetTextAlign(AlignFlags());
  RyxCanvas.SetFontAngle(FRotateFont);
  // With clipping on, TextRect keeps glyphs inside R. Otherwise Textout may run past the label.
  if (ClipRect())
    RyxCanvas.TextRect(R, x, y, Text);
  else
    RyxCanvas.Textout(x, y, Text);
}

void TJexLabel::PrintLabel(TRyxCanvas& RyxCanvas, const TRect& Rect, int Space) {
  (void)Space;
  // Background first, then text, then the border on top.
  InitPrint(RyxCanvas, Rect);
  DrawText(RyxCanvas, Rect, GetDataNow());
  JexDrawBorder(RyxCanvas, Rect, FBorderType, FPainting);
}

void TJexLabel::SetParent(TWinControl* AParent) {
  // Re-setting the same parent returns early, so the band never registers the label twice.
  if (AParent == Parent()) return;
  auto* band = dynamic_cast<TJexBand*>(AParent);
  // Refused silently in the designer (an abort); a form file read elsewhere and a program's own
  // call read why, with the objects named also when they have no names.
  if (AParent && !band)
    throw EAbort(
        QStringLiteral("The label %1 cannot be placed on %2 (%3): labels go on bands.")
            .arg(JexComponentTitle(this), JexComponentTitle(AParent), AParent->ClassName()));
  // The label leaves its previous band before joining the new one. A null parent only unregisters
  // it. The base SetParent runs last, so a refused parent changes nothing.
  if (auto* old = dynamic_cast<TJexBand*>(FRegisteredBand.Get())) {
    FRegisteredBand = nullptr;
    old->RemoveLabel(this);
  }
  if (band) {
    band->InsertLabel(this);
    FRegisteredBand = band;
  }
  TGraphicControl::SetParent(AParent);
}

void TJexLabel::Loaded() {
  TGraphicControl::Loaded();
  // Only at run time and only with its own font. When the font's resolution differs from the
  // band's, the resolution is switched and the old pixel Height is set again. The label thus keeps
  // its size in pixels, and CM_FONTCHANGED passes the change on.
  if (IsDesigning() || ParentFont()) return;
  const int ppi = GetPPI();
  if (ppi == Font()->PixelsPerInch()) return;
  const int height = Font()->Height();
  Font()->SetPixelsPerInch(ppi);
  Font()->SetHeight(height);
  Perform(CM_FONTCHANGED);
}

void TJexLabel::Paint() {
  // FPainting selects the design-time extras, such as placeholders and dotted frames. The borrowed
  // handle is detached before the TRyxCanvas goes away.
  TFlagGuard painting(FPainting);
  TRyxCanvas canvas;
  canvas.SetHandle(Canvas()->Handle());
  // The rectangle is inclusive, 0 to Width-1, and the whole height is offered as Space.
  PrintLabel(canvas, TRect{0, 0, Width() - 1, Height() - 1}, Height());
  canvas.SetHandle(nullptr);
}

void TJexLabel::AdjustBounds() {
  // Only in the designer, with AutoSize, not while reading, and not while the page prints.
  if (!IsDesigning() || !AutoSize() || ComponentState().Contains(csReading)) return;
  const TJexPage* page = getpage();
  if (!page || page->Printing()) return;
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  TEXTMETRICW tm;
  canvas->Handle()->GetTextMetricsW(&tm);
  // One widest-character width is added as slack. For example, a 40-pixel caption, margin 2 and
  // widest character 10 gives a width of 54.
  SetBounds(Left(), Top(), canvas->TextWidth(Caption()) + 2 * FBorderMargin + tm.tmMaxCharWidth,
            std::abs(tm.tmHeight) + 2 * FBorderMargin);
}

void TJexLabel::DefineDroppedAutoSize(TFiler& Filer) {
  // A stored AutoSize is read and thrown away, and nothing is written, so forms that still hold it
  // load without error.
  Filer.DefineProperty(
      QStringLiteral("AutoSize"), [](TReader& Reader) { Reader.ReadBoolean(); }, [](TWriter&) {},
      false);
}

void TJexLabel::Messages(TMessageMap<TJexLabel>& M) {
  M.On(CM_TEXTCHANGED, &TJexLabel::CMTextChanged);
  M.On(CM_FONTCHANGED, &TJexLabel::CMFontChanged);
  M.On(CM_DESIGNHITTEST, &TJexLabel::CMDesignHitTest);
}

void TJexLabel::CMTextChanged(TMessage& Message) {
  // The inherited handling runs first, then the label repaints and resizes to the new caption.
  DispatchFrom(inherited::StaticClass(), Message);
  Invalidate();
  AdjustBounds();
}

void TJexLabel::CMFontChanged(TMessage& Message) {
  DispatchFrom(inherited::StaticClass(), Message);
  AdjustBounds();
}

void TJexLabel::CMDesignHitTest(TMessage& Message) {
  // Only for a label in a band of a report with a designer. The hit point goes to the rulers in
  // band coordinates: the label's offset plus the band's Top.
  DispatchFrom(inherited::StaticClass(), Message);
  const TJexBand* band = Band();
  if (!band) return;
  const TJexReport* report = band->GetReport();
  if (!report || !report->RepDesign()) return;
  const TPoint p = LParamToPoint(Message.LParam);
  report->RepDesign()->RulerXY(Left() + p.X, band->Top() + Top() + p.Y);
}

void TJexLabel::Publish(TPublisher<TJexLabel>& P) {
  P.Event("LabelPrintWhen", &TJexLabel::LabelPrintWhen);
  P.Event("OnBeforePrint", &TJexLabel::OnBeforePrint);
  P.Event("OnAfterPrint", &TJexLabel::OnAfterPrint);
  P.Property("Row", &TJexLabel::Row, &TJexLabel::SetRow).Default(0);
  P.Property("RtfPrint", &TJexLabel::RtfPrint, &TJexLabel::SetRtfPrint).Default(true);
}

// ---------------------------------------------------------------------------------------------
// TJexTVLabel

TJexTVLabel::TJexTVLabel(TComponent* AOwner)
    : TJexLabel(AOwner), FRyxMemo(std::make_unique<TRyxMemo>()),
      FDataFormat(std::make_unique<TJexFormat>()), FLines(std::make_unique<TStringList>()) {
  // Any change to the data format repaints the label.
  FDataFormat->SetJexLabel(this, [this] { Invalidate(); });
}

TJexTVLabel::~TJexTVLabel() = default;

void TJexTVLabel::SetVariable(TJexVar* Value) {
  FVariable = Value;
  Invalidate();
}

void TJexTVLabel::SetWrapHeightPercent(TJexWrapHeightPercent Value) {
  SetChanged(FWrapHeightPercent, Value);
}

void TJexTVLabel::SetJustifyMemo(bool Value) {
  SetChanged(FJustifyMemo, Value);
}

void TJexTVLabel::SetDataFormat(TJexFormat* Value) {
  // Null is ignored. The settings are copied, so FDataFormat stays this label's own.
  if (Value) JexAssignFormat(*FDataFormat, *Value);
}

TStrings* TJexTVLabel::Lines() const {
  return FLines.get();
}

void TJexTVLabel::SetLines(TStrings* Value) {
  // Assigning the list to itself skips the copy but still repaints.
  if (Value && Value != FLines.get()) FLines->Assign(*Value);
  Invalidate();
}

bool TJexTVLabel::IsMemo() const {
  TJexVar* var = FVariable.Get();
  // Text labels become memos only through WrapText. Variable labels also do when the variable
  // holds memo or blob data.
  if (var && !ClassType()->InheritsFrom(TJexTextLabel::StaticClass())) {
    const TJexDataTypes type = var->DataType();
    if (type == dtypeMemo || type == dtypeBlob) return true;
  }
  return WrapText();
}

QString TJexTVLabel::GetDisplayText() {
  // Outside painting, an empty text label and a variable label without a variable both give an
  // empty string. The placeholders appear only in the designer.
  if (ClassType()->InheritsFrom(TJexTextLabel::StaticClass())) {
    if (!Caption().isEmpty()) return Caption();
    return Painting() ? QString::fromLatin1(FillInCaption) : QString();
  }
  if (TJexVar* var = FVariable.Get()) return var->Name();
  return Painting() ? QString::fromLatin1(JexFillInVariable) : QString();
}

QString TJexTVLabel::GetDataNow() {
  if (TJexVar* var = FVariable.Get()) {
    // In the designer, or before the first run read, the variable is initialized and DataNow is
    // formatted. Memos, blobs and pictures are skipped there. Otherwise Data is formatted.
    if (IsDesigning() || !var->Initialized()) {
      if (!var->Initialized()) var->Initialize();
      const TJexDataTypes type = var->DataType();
      if (var->Active() && type != dtypeBlob && type != dtypeMemo && !IsPictureType(type)) {
        if (TJexData* data = var->DataNow()) return FDataFormat->FormatAsString(*data);
      }
    } else if (var->Active() && !IsPictureType(var->DataType())) {
      // An inactive variable is not read, and a picture has no text: the label then shows its
      // caption, first line or the variable's name.
      if (TJexData* data = var->Data()) return FDataFormat->FormatAsString(*data);
    }
  }
  // The fallbacks run in order: caption, then first fixed line, then the display text.
  if (!Caption().isEmpty()) return Caption();
  if (FLines->Count() > 0) return FLines->Strings(0);
  return GetDisplayText();
}

QString TJexTVLabel::DBDisplayText(bool& IsDBText) const {
  // Only a DB variable with UseDisplayText set reports DB text. IsDBText is true then even if that
  // text is empty.
  IsDBText = false;
  auto* dbvar = dynamic_cast<TJexDBVar*>(FVariable.Get());
  if (!dbvar || !FUseDisplayText) return QString();
  IsDBText = true;
  return dbvar->DisplayText();
}

void TJexTVLabel::UpdateMemo() {
  TRyxMemo& memo = *FRyxMemo;
  const TJexPage* page = getpage();
  // All layout settings are copied from the label on each call, so the memo follows the current
  // font, size and page options.
  memo.SetTextDriverCompatibility(page && page->PageSetup() &&
                                  page->PageSetup()->TextDriverCompatibility());
  memo.SetPixelsPerInch(GetPPI());
  memo.SetFont(Font());
  // For example, Width 65 with margin 2 leaves 61 pixels for the text.
  memo.SetWidth(Width() - 2 * BorderMargin());
  memo.SetWrapText(WrapText());
  // Spacing outside the declared range (0 gives lines of no height) is taken at its limit.
  memo.SetWrapHeightPercent(
      std::clamp<int>(FWrapHeightPercent, JexWrapHeightPercentMin, JexWrapHeightPercentMax));
  memo.SetSuppressBlankLines(FSuppressBlankLines);
  memo.SetSuppressWhiteSpace(FSuppressWhiteSpace);
  // Justify overrides the horizontal alignment.
  if (FJustifyMemo) {
    memo.SetMemoAlignment(maJustify);
  } else {
    switch (AlignHorizontal()) {
    case laLeft:
      memo.SetMemoAlignment(maLeft);
      break;
    case laCenter:
      memo.SetMemoAlignment(maCenter);
      break;
    case laRight:
      memo.SetMemoAlignment(maRight);
      break;
    }
  }

  TMemoryStream text;
  bool done = false;
  TJexVar* var = FVariable.Get();
  // The text source is chosen in priority order: DB display text, then the variable's memo or blob
  // stream, then the formatted value, then the caption, the fixed lines and finally the display
  // text. The stream and value cases hand their own stream to the memo and return.
  if (var && var->Active() && !IsPictureType(var->DataType())) {
    bool isDBText = false;
    const QString dbText = DBDisplayText(isDBText);
    const TJexDataTypes type = var->DataType();
    if (isDBText) {
      WriteUtf16(text, dbText);
      done = true;
    } else if (type == dtypeMemo || type == dtypeBlob) {
      // A null stream falls through to the caption and the later sources.
      if (TStream* s = var->AsStream()) {
        memo.SetMemoStream(s);
        memo.UpdateMemo();
        return;
      }
    } else if (TJexData* data = var->DataNow()) {
      memo.SetMemoStream(FDataFormat->FormatAsStream(*data));
      memo.UpdateMemo();
      return;
    }
  }
  if (!done && !Caption().isEmpty()) {
    WriteUtf16(text, Caption());
    done = true;
  }
  if (!done && FLines->Count() > 0) {
    // Fixed lines keep every character: UTF-16 with its mark, each line ended by CR LF.
    QString all;
    // For example, lines "a" and "b" give "a\r\nb\r\n".
    for (int i = 0; i < FLines->Count(); ++i)
      all += FLines->Strings(i) + QStringLiteral("\r\n");
    WriteUtf16(text, all);
    done = true;
  }
  if (!done) {
    const QString display = GetDisplayText();
    // An empty display text leaves the stream empty, without even the byte-order mark.
    if (!display.isEmpty()) WriteUtf16(text, display);
  }
  memo.SetMemoStream(&text);
  memo.UpdateMemo();
}

void TJexTVLabel::UpdateMemoForChunk() {
  // A continuation prints the rest of the text its first chunk laid out: the record has not
  // moved, and reading and laying out the whole text again for every page would make a long
  // memo cost the square of its length.
  if (FirstTime()) UpdateMemo();
}

int TJexTVLabel::PrintMemo(TRyxCanvas& RyxCanvas, const TRect& Rect, int Space) {
  // Memo text is never rotated.
  RyxCanvas.SetFontAngle(0);
  UpdateMemoForChunk();
  TRyxMemo& memo = *FRyxMemo;
  // A line height of at least 1 keeps the divisions below from dividing by zero.
  const int lh = std::max(1, memo.LineHeight());
  const int bm = BorderMargin();
  const int lines = memo.MemoLines();
  const int left = Rect.Left;
  const int top = Rect.Top;
  int n = 0;
  int h = 0;
  if (Stretch()) {
    // For example, Space 100, margin 2 and line height 16 fit 96 / 16 = 6 lines. With 20 lines and
    // FDataRow 0, n is 6, h is 6 * 16 + 4 = 100, and EndPrint stays false.
    n = (Space - 2 * bm) / lh;
    if (FirstTime()) n = std::max(n, 1);
    n = std::max(0, std::min(n, lines - FDataRow));
    h = n * lh + 2 * bm;
    // The first chunk is never shorter than the control.
    if (FirstTime()) h = std::max(h, Height());
    SetEndPrint(lines <= 0 || FDataRow + n >= lines);
    if (n == 0 && !EndPrint()) {
      // A continuation starts at the top of a fresh page: when not even one line fits there it
      // never will, so one line is taken (the band then moves on) instead of claiming the space
      // again on every page.
      n = 1;
      h = std::min(lh + 2 * bm, std::max(Space, 1));
      SetEndPrint(FDataRow + n >= lines);
    }
  } else {
    h = Height();
    // Without Stretch, only the lines that fit the control's height are printed, at least one. The
    // label ends there, and any remaining lines are dropped.
    n = std::min(std::max((Height() - 2 * bm) / lh, 1), lines);
    SetEndPrint(true);
  }
  InitPrint(RyxCanvas, Bounds(left, top, Width(), h - 1));
  if (n > 0) {
    memo.SetRangeBegin(FDataRow);
    memo.SetRangeEnd(FDataRow + n - 1);
    memo.Print(RyxCanvas, left + bm, top + bm);
  }
  // The designer frames the full rectangle. Printing frames only the height this chunk used.
  if (Painting())
    JexDrawBorder(RyxCanvas, Rect, BorderType(), true);
  else
    JexDrawBorder(RyxCanvas, Bounds(left, top, Width(), h), BorderType(), false);
  // Advancing the row makes the next chunk start after these lines.
  FDataRow += n;
  return h;
}

int TJexTVLabel::SpendMemo(TJexPage* oPage, int Space) {
  (void)oPage;
  UpdateMemoForChunk();
  TRyxMemo& memo = *FRyxMemo;
  const int lines = memo.MemoLines();
  // On continuations, leading empty lines are skipped here. FDataRow moves for good, so PrintMemo
  // also starts after them.
  if (FSuppressWhiteSpace && !FirstTime()) {
    const TStringList* strings = memo.MemoStrings();
    while (FDataRow < lines && FDataRow < strings->Count() && strings->Strings(FDataRow).isEmpty())
      ++FDataRow;
  }
  if (!Stretch()) return Top() + Height();
  const int lh = std::max(1, memo.LineHeight());
  const int bm = BorderMargin();
  if (FirstTime()) {
    // When the space below the label's Top cannot hold the control, the full fixed height is
    // reported.
    if (Space - Top() < Height()) return Top() + Height();
    const int n = std::max(0, std::min((Space - Top() - 2 * bm) / lh, lines - FDataRow));
    return std::max(Top() + n * lh + 2 * bm, Top() + Height());
  }
  const int n = std::max(0, std::min((Space - 2 * bm) / lh, lines - FDataRow));
  // A continuation adds one pixel. For example, Space 100, margin 2 and line height 16 give 6 * 16
  // + 4 + 1 = 101.
  return n * lh + 2 * bm + 1;
}

int TJexTVLabel::SpendHeight(TJexPage* oPage, int Space) {
  if (!GetPrintOk()) return 0;
  if (IsMemo()) return SpendMemo(oPage, Space);
  return Top() + Height();
}

void TJexTVLabel::StartPrint() {
  // A label StartChunks refuses stays finished, and its memo is not rebuilt.
  if (!StartChunks()) return;
  FDataRow = 0;
  // The font is moved to the band's resolution, and setting Size after that keeps the point size
  // there.
  TFont* font = Canvas()->Font();
  font->Assign(Font());
  font->SetPixelsPerInch(GetPPI());
  font->SetSize(Font()->Size());
  UpdateMemo();
}

int TJexTVLabel::PrintHeight(TJexPage* oPage, int Space, int Taking) {
  (void)Taking;
  if (!GetPrintOk()) {
    SetEndPrint(true);
    return 0;
  }
  int h = 0;
  // The first chunk fires OnBeforePrint, sits at the label's Top, measures space below Top and
  // adds Top to its height. Continuations start one pixel into the new page's band. OnAfterPrint
  // fires only with the last chunk.
  if (IsMemo()) {
    const bool first = FirstTime();
    if (first) DoBeforePrint();
    TRect r;
    int space = Space;
    if (first) {
      r = Bounds(oPage->XPos() + Left(), oPage->YPos() + Top(), Width(), Height());
      space = Space - Top();
    } else {
      r = Bounds(oPage->XPos() + Left(), oPage->YPos() + 1, Width(), Height());
    }
    h = PrintMemo(*TJexPageCanvas(oPage), r, space);
    if (first) h += Top();
    if (EndPrint()) DoAfterPrint();
  } else {
    Print(oPage, Space);
    SetEndPrint(true);
    h = Top() + Height();
  }
  // Cleared after every call, so the next call continues the text.
  SetFirstTime(false);
  return h;
}

void TJexTVLabel::Print(TJexPage* oPage, int Space) {
  SetEndPrint(false);
  if (GetPrintOk()) {
    DoBeforePrint();
    const TRect r = Bounds(oPage->XPos() + Left(), oPage->YPos() + Top(), Width(), Height());
    // A whole-label print starts again at the first line under first-chunk rules. For a memo, the
    // space is taken below Top.
    FDataRow = 0;
    SetFirstTime(true);
    if (IsMemo()) Space -= Top();
    PrintLabel(*TJexPageCanvas(oPage), r, Space);
    DoAfterPrint();
  }
  SetEndPrint(true);
}

void TJexTVLabel::PrintLabel(TRyxCanvas& RyxCanvas, const TRect& Rect, int Space) {
  TJexVar* var = FVariable.Get();
  bool active = false;
  if (var) {
    // In the designer, the variable is initialized so its value can show.
    if (Painting() && !var->Initialized()) var->Initialize();
    active = var->Active();
  }
  // Memos go to PrintMemo, so SuppressRepeats does not apply to them.
  if (IsMemo()) {
    PrintMemo(RyxCanvas, Rect, Space);
    return;
  }
  QString text;
  if (active) {
    if (FSuppressRepeats && !IsPictureType(var->DataType())) {
      TJexData* now = var->DataNow();
      TJexData* last = var->DataLast();
      // A value that repeats the previous record's text draws nothing at all, neither background
      // nor border.
      if (now && last && now->AsString() == last->AsString()) return;
    }
    bool isDBText = false;
    text = DBDisplayText(isDBText);
    if (!isDBText) text = GetDataNow();
  } else {
    text = GetDataNow();
  }
  InitPrint(RyxCanvas, Rect);
  DrawText(RyxCanvas, Rect, text);
  JexDrawBorder(RyxCanvas, Rect, BorderType(), Painting());
}

void TJexTVLabel::Paint() {
  // Each repaint shows the text from its first line with first-chunk sizing.
  FDataRow = 0;
  SetFirstTime(true);
  TJexLabel::Paint();
}

void TJexTVLabel::DefineProperties(TFiler& Filer) {
  TJexLabel::DefineProperties(Filer);
  // Old forms that stored AutoSize on these labels still load.
  DefineDroppedAutoSize(Filer);
}

void TJexTVLabel::Publish(TPublisher<TJexTVLabel>& P) {
  P.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  PublishLabelAppearance(P);
  P.Property("AlignHorizontal", &TJexLabel::AlignHorizontal, &TJexLabel::SetAlignHorizontal)
      .Default(laLeft);
  P.Property("BorderType", &TJexLabel::BorderType, &TJexLabel::SetBorderType).Default(btNone);
  P.Property("RotateFont", &TJexLabel::RotateFont, &TJexLabel::SetRotateFont).Default(0);
  P.Property("Shade", &TJexLabel::Shade, &TJexLabel::SetShade).Default(spNone);
  P.Property("BorderMargin", &TJexLabel::BorderMargin, &TJexLabel::SetBorderMargin).Default(2);
  P.Property("WrapText", &TJexLabel::WrapText, &TJexLabel::SetWrapText).Default(false);
  P.Property("Stretch", &TJexLabel::Stretch, &TJexLabel::SetStretch).Default(false);
  P.Property("WrapHeightPercent", &TJexTVLabel::WrapHeightPercent,
             &TJexTVLabel::SetWrapHeightPercent)
      .Default(100);
  P.Property("JustifyMemo", &TJexTVLabel::JustifyMemo, &TJexTVLabel::SetJustifyMemo).Default(false);
  P.Property("Lines", &TJexTVLabel::Lines, &TJexTVLabel::SetLines);
  P.Property("SuppressBlankLines", &TJexTVLabel::SuppressBlankLines,
             &TJexTVLabel::SetSuppressBlankLines)
      .Default(false);
  P.Property("SuppressWhiteSpace", &TJexTVLabel::SuppressWhiteSpace,
             &TJexTVLabel::SetSuppressWhiteSpace)
      .Default(false);
}

// ---------------------------------------------------------------------------------------------
// TJexvarlabel, TJexTextLabel

void TJexvarlabel::Publish(TPublisher<TJexvarlabel>& P) {
  P.Property("Variable", &TJexTVLabel::Variable, &TJexTVLabel::SetVariable);
  P.Property("DataFormat", &TJexTVLabel::DataFormat, &TJexTVLabel::SetDataFormat);
  P.Property("SuppressRepeats", &TJexTVLabel::SuppressRepeats, &TJexTVLabel::SetSuppressRepeats)
      .Default(false);
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  P.Property("UseDisplayText", &TJexTVLabel::UseDisplayText, &TJexTVLabel::SetUseDisplayText)
      .Default(false);
}

void TJexTextLabel::Publish(TPublisher<TJexTextLabel>& P) {
  P.Property("AutoSize", &TControl::AutoSize, &TJexLabel::SetAutoSize).Default(false);
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
}

void TJexTextLabel::WriteState(TWriter& Writer) {
  // The message is posted, so it is handled after writing has finished.
  TJexTVLabel::WriteState(Writer);
  // The queue holds the label weakly: a label freed before delivery is never looked at.
  PostMessage(this, WM_JEXMODIFYLABEL);
}

void TJexTextLabel::Messages(TMessageMap<TJexTextLabel>& M) {
  M.On(WM_JEXMODIFYLABEL, &TJexTextLabel::WMModifyLabel);
}

void TJexTextLabel::WMModifyLabel(TMessage& Message) {
  (void)Message;
  // When the posted message arrives, the band is told with the label's pointer in LParam. A label
  // without a band does nothing.
  if (TJexBand* band = Band())
    SendMessage(band, WM_JEXMODIFYLABEL, 0, reinterpret_cast<std::intptr_t>(this));
}

void RegisterJexCtrlClasses() {
  // The static local runs its initializer once, so each constructor's call registers the classes
  // only the first time.
  static const bool registered = [] {
    RegisterClasses({TJexvarlabel::StaticClass(), TJexTextLabel::StaticClass()});
    return true;
  }();
  (void)registered;
}

} // namespace ryx
