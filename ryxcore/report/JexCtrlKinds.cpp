// Drawing, measuring and published properties of the check, line, shape, divider, custom, total
// and bar-code labels.
#include "ryxcore/report/JexCtrlKinds.h"

#include "ryxcore/output/RyxCtrl.h"
#include "ryxcore/output/RyxImg.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexRtf.h"
#include "ryxcore/report/JexUtil.h"

#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"

#include <algorithm>

namespace ryx {

using platform::Bounds;
using platform::TRect;

namespace {

// The check label's default side in pixels; the constructor gives the label a 12 x 12 square.
constexpr int CheckSize = 12; // pixels

// Makes sure a variable read at design time holds a value; answers whether it is active.
bool ReadyToRead(TJexVar* Variable) {
  // Only a variable not yet initialized is initialized, so one that already holds a value is not
  // set up again.
  if (!Variable->Initialized()) Variable->Initialize();
  return Variable->Active();
}

// A context that only measures, at the label's resolution (bar-code lengths, natural sizes of
// bitmaps), whatever the screen's.
std::unique_ptr<platform::TRecordingDC> MeasuringContext(int Ppi) {
  // A 1 x 1 raster with Ppi dots per inch both ways. The caller owns the context, and most callers
  // drop it right after the one measuring call.
  return std::make_unique<platform::TRecordingDC>(platform::TDeviceCaps::Raster(1, 1, Ppi, Ppi));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TJexCheckLabel

TJexCheckLabel::TJexCheckLabel(platform::TComponent* AOwner) : TJexLabel(AOwner) {
  // Construction registers the kinds, so a label made in code can still be streamed by class name;
  // the static flag inside keeps this to one registration.
  RegisterJexCtrlKindsClasses();
  // Keeps the position and sets the size to CheckSize in both directions.
  SetBounds(Left(), Top(), CheckSize, CheckSize);
}

void TJexCheckLabel::SetVariable(TJexVar* Value) {
  // Invalidate runs even when the variable is unchanged, unlike the setters that go through
  // SetChanged.
  FVariable = Value;
  Invalidate();
}

void TJexCheckLabel::SetCheckStyle(TJexCheckStyle Value) {
  // SetChanged repaints only when the style actually changes.
  SetChanged(FCheckStyle, Value);
}

QString TJexCheckLabel::GetDisplayText() {
  return JexVariableName(Variable());
}

bool TJexCheckLabel::Marked() {
  // A label without a variable counts as marked, so the check shows at design time and prints as
  // checked.
  TJexVar* v = Variable();
  if (!v) return true;
  // At design time, a variable that cannot become active still shows as marked. At run time the
  // value is read without any initialization.
  if (Painting()) return ReadyToRead(v) ? v->AsBoolean() : true;
  return v->AsBoolean();
}

void TJexCheckLabel::PrintLabel(TRyxCanvas& RyxCanvas, const TRect& Rect, int) {
  // Marked is asked before the background is drawn, because at design time it may initialize the
  // variable first.
  const bool marked = Marked();
  InitPrint(RyxCanvas, Rect);
  // Only a marked label gets the mark, drawn with the pen's colour and width. The border comes
  // last, so it lies over the background and the mark.
  if (marked)
    RyxCanvas.DrawCheckBox(Rect, FCheckStyle == csCheck ? rcsCheck : rcsCross, Pen()->Color(),
                           Pen()->Width());
  JexDrawBorder(RyxCanvas, Rect, BorderType(), Painting());
}

void TJexCheckLabel::PrintRtf(TJexPage*, TJexRtfFile* rtf, int PrintRow) {
  // The cell writes "Y" or "N", with no variable meaning "Y" as in Marked. Unlike Marked, nothing
  // is initialized here. The text is built only when PrintCell asks for it, which is after
  // OnBeforePrint.
  PrintCell(rtf, PrintRow, [this] {
    const bool marked = !Variable() || Variable()->AsBoolean();
    return marked ? QStringLiteral("Y") : QStringLiteral("N");
  });
}

void TJexCheckLabel::Publish(platform::TPublisher<TJexCheckLabel>& P) {
  using platform::TControl;
  P.Property("Variable", &TJexCheckLabel::Variable, &TJexCheckLabel::SetVariable);
  P.Property("Align", &TControl::Align, &TControl::SetAlign).Default(platform::alNone);
  P.Property("Color", &TControl::Color, &TControl::SetColor)
      .Stored(&TControl::IsColorStored)
      .Idents(platform::ColorIdents());
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  P.Property("Transparent", &TJexLabel::Transparent, &TJexLabel::SetTransparent).Default(true);
  P.Property("Pen", &TJexLabel::Pen, &TJexLabel::SetPen);
  P.Property("CheckStyle", &TJexCheckLabel::CheckStyle, &TJexCheckLabel::SetCheckStyle)
      .Default(csCross);
  P.Property("BorderType", &TJexLabel::BorderType, &TJexLabel::SetBorderType).Default(btNone);
  P.Property("Shade", &TJexLabel::Shade, &TJexLabel::SetShade).Default(spNone);
}

// ---------------------------------------------------------------------------------------------
// TJexLine

void TJexLine::SetLineType(TJexLineType Value) {
  // Repaints only on a real change of line type.
  SetChanged(FLineType, Value);
}

void TJexLine::PrintLabel(TRyxCanvas& RyxCanvas, const TRect& Rect, int) {
  // The background comes first. The pen set here draws only the diagonals; the straight lines are
  // filled rectangles.
  InitPrint(RyxCanvas, Rect);
  RyxCanvas.SetPen(Pen());
  RyxCanvas.SetBrush(Brush());
  const int L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
  const int pw = Pen()->Width();
  // Straight lines are filled with a solid brush in the pen's colour, W x H pixels from (X, Y).
  // They are not stroked, so the pen width gives the exact thickness.
  auto fill = [&](int X, int Y, int W, int H) {
    platform::TBrush solid;
    solid.SetColor(Pen()->Color());
    solid.SetStyle(platform::bsSolid);
    RyxCanvas.SetBrush(&solid);
    RyxCanvas.FillRect(Bounds(X, Y, W, H));
  };
  switch (FLineType) {
  case ltHorizontal: {
    // By default the bar sits on the bottom edge, ending at B. With B = 16 and pw = 2 it covers
    // rows 14 and 15.
    int y = B - pw;
    if (AlignVertical() == laTop) y = T;
    // The middle is measured from the control's Height, not from Rect. A 17-pixel label puts the
    // bar at T + 8. laCenterVert is handled the same way as laMiddle.
    if (AlignVertical() == laMiddle || AlignVertical() == laCenterVert) y = T + Height() / 2;
    // R - L + 1 takes in the right edge, as JexDrawBorder also draws on it.
    fill(L, y, R - L + 1, pw);
    break;
  }
  case ltVertical: {
    // laRight puts the line against the right edge. With the default laLeft the line is drawn at
    // L.
    int x = R - pw;
    if (AlignHorizontal() == laLeft) x = L;
    if (AlignHorizontal() == laCenter) x = L + Width() / 2;
    fill(x, T, pw, B - T + 1);
    break;
  }
  case ltDiagonalLeft:
    // Each diagonal runs corner to corner with the canvas pen set above, from top-left or from
    // top-right.
    RyxCanvas.MoveTo(L, T);
    RyxCanvas.LineTo(R, B);
    break;
  case ltDiagonalRight:
    RyxCanvas.MoveTo(R, T);
    RyxCanvas.LineTo(L, B);
    break;
  }
  // A border of the line label is drawn around the whole rectangle, over the line.
  JexDrawBorder(RyxCanvas, Rect, BorderType(), Painting());
}

void TJexLine::Publish(platform::TPublisher<TJexLine>& P) {
  P.Property("Pen", &TJexLabel::Pen, &TJexLabel::SetPen);
  P.Property("AlignVertical", &TJexLabel::AlignVertical, &TJexLabel::SetAlignVertical)
      .Default(laBottom);
  P.Property("AlignHorizontal", &TJexLabel::AlignHorizontal, &TJexLabel::SetAlignHorizontal)
      .Default(laLeft);
  // Published with Transparent default true, and without Brush.
  P.Property("LineType", &TJexLine::LineType, &TJexLine::SetLineType).Default(ltHorizontal);
  P.Property("Transparent", &TJexLabel::Transparent, &TJexLabel::SetTransparent).Default(true);
}

// ---------------------------------------------------------------------------------------------
// TJexShape

void TJexShape::SetShapeType(TJexShapeType Value) {
  // Repaints only when the shape type changes.
  SetChanged(FShapeType, Value);
}

void TJexShape::PrintLabel(TRyxCanvas& RyxCanvas, const TRect& Rect, int) {
  InitPrint(RyxCanvas, Rect);
  RyxCanvas.SetBrush(Brush());
  RyxCanvas.SetPen(Pen());
  const int L = Rect.Left, T = Rect.Top;
  const int pw = Pen()->Width();
  // Half the pen width is kept inside the edges, so a thick outline stays within the control. With
  // pw = 3, o = 1 and a 65-pixel width gives a = 63.
  const int o = pw / 2;
  int a = Width() - pw + 1;
  int b = Height() - pw + 1;
  // m is the side used for circles and squares: the smaller of the two inner extents.
  const int m = std::min(a, b);
  int ox = o, oy = o;
  // Circle, round square and square are centred on the longer axis. Width 65, Height 17, pw 1
  // gives a = 65, b = 17, m = 17, ox = 24, oy = 0, so a 17-pixel circle starts 24 pixels in.
  if (FShapeType == sstCircle || FShapeType == sstRoundSquare || FShapeType == sstSquare) {
    ox = o + (a - m) / 2;
    oy = o + (b - m) / 2;
    a = b = m;
  }
  // While painting the figure keeps inside the design rectangle's last pixel.
  const int inset = Painting() ? 1 : 0;
  switch (FShapeType) {
  case sstRectangle:
    // The plain rectangle fills Rect itself and ignores the pen offset; only the painting inset is
    // applied.
    RyxCanvas.Rectangle(Rect.Left, Rect.Top, Rect.Right - inset, Rect.Bottom - inset);
    break;
  case sstSquare:
    RyxCanvas.Rectangle(L + ox, T + oy, L + ox + a - inset, T + oy + b - inset);
    break;
  case sstRoundRect:
  case sstRoundSquare:
    // Corners are rounded by a quarter of the short side, so m = 17 gives 4.
    RyxCanvas.RoundRect(L + ox, T + oy, L + ox + a, T + oy + b, m / 4, m / 4);
    break;
  case sstCircle:
  case sstEllipse:
    // Ellipse and circle share one call; for a circle a and b are both m. No border is drawn for a
    // shape.
    RyxCanvas.Ellipse(L + ox, T + oy, L + ox + a, T + oy + b);
    break;
  }
}

void TJexShape::Publish(platform::TPublisher<TJexShape>& P) {
  // A shape publishes only Brush, Pen and ShapeType.
  P.Property("Brush", &TJexLabel::Brush, &TJexLabel::SetBrush);
  P.Property("Pen", &TJexLabel::Pen, &TJexLabel::SetPen);
  P.Property("ShapeType", &TJexShape::ShapeType, &TJexShape::SetShapeType).Default(sstRectangle);
}

// ---------------------------------------------------------------------------------------------
// TJexImageLabel

TJexImageLabel::TJexImageLabel(platform::TComponent* AOwner)
    : TJexLabel(AOwner), FPicture(std::make_unique<platform::TPicture>()),
      FImageStream(std::make_unique<platform::TMemoryStream>()) {}

TJexImageLabel::~TJexImageLabel() = default;

void TJexImageLabel::SetVariable(TJexVar* Value) {
  FVariable = Value;
  Invalidate();
}

void TJexImageLabel::SetPicture(platform::TPicture* Value) {
  // The picture is copied into the label's own TPicture, which stays owned by the label.
  FPicture->Assign(Value);
  Invalidate();
}

void TJexImageLabel::SetCenter(bool Value) {
  // The three layout switches repaint only when their value changes.
  SetChanged(FCenter, Value);
}

void TJexImageLabel::SetAspect(bool Value) {
  SetChanged(FKeepAspect, Value);
}

void TJexImageLabel::SetBorderAspect(bool Value) {
  SetChanged(FKeepBorderAspect, Value);
}

QString TJexImageLabel::GetDisplayText() {
  // The design-time text is the variable's name, or JexVariableName's fill-in text when there is
  // no variable.
  return JexVariableName(Variable());
}

void TJexImageLabel::UpdateImage() {
  // The stream and both decoded forms are cleared first. An early return therefore leaves the
  // label with no image, and only its background and border are drawn.
  FImageStream->Clear();
  FRyxBitmap.reset();
  FData.reset();
  TJexVar* v = Variable();
  // At design time an uninitialized variable is initialized. If it is still inactive, the label
  // shows no image.
  if (v && Painting() && !v->Initialized()) {
    v->Initialize();
    if (!v->Active()) return;
  }
  // Without a variable, or with one that is neither graphic nor blob, the image is the label's own
  // Picture, saved into the stream.
  if (!v || (v->DataType() != dtypeGraphic && v->DataType() != dtypeBlob)) {
    if (platform::TGraphic* graphic = FPicture->Graphic(); graphic && !graphic->Empty())
      graphic->SaveToStream(*FImageStream);
  } else if (platform::TStream* data = v->AsStream()) {
    // A stream that RyxIsBlob does not recognise is rewound. The copy then takes everything from
    // the current position to the end.
    if (!RyxIsBlob(*data)) data->SetPosition(0);
    FImageStream->CopyFrom(*data, data->Size() - data->Position());
  }
  FImageStream->SetPosition(0);
  // An empty stream, from no picture or an empty field, gives no image.
  if (FImageStream->Size() == 0) return;
  // Raw bitmaps are kept as a TRyxBitmap and drawn from the stream later. Other formats are
  // decoded into FData, which is dropped when decoding fails or the graphic is empty. At most one
  // of the two forms is ever set.
  if (RyxIsBitmap(*FImageStream)) {
    FRyxBitmap = std::make_unique<TRyxBitmap>();
    FRyxBitmap->LoadFromStream(FImageStream.get());
    return;
  }
  FData = std::make_unique<platform::TPicture>();
  std::unique_ptr<platform::TGraphic> graphic = RyxGetGraphic(*FImageStream);
  if (graphic && !graphic->Empty())
    FData->SetGraphic(graphic.get());
  else
    FData.reset();
}

void TJexImageLabel::PrintLabel(TRyxCanvas& RyxCanvas, const TRect& Rect, int) {
  // The image is rebuilt on every paint and print, so it follows the variable's current value.
  UpdateImage();
  InitPrint(RyxCanvas, Rect);
  if (!FRyxBitmap && !FData) {
    JexDrawBorder(RyxCanvas, Rect, BorderType(), Painting());
    return;
  }
  int w = 0, h = 0;
  if (FRyxBitmap) {
    // Bitmap sizes are measured at the label's resolution, so the natural size matches the
    // report's pixels.
    const auto measure = MeasuringContext(GetPPI());
    w = FRyxBitmap->GetWidth(measure.get());
    h = FRyxBitmap->GetHeight(measure.get());
  } else {
    w = FData->Width();
    h = FData->Height();
  }
  // Loading the bitmap read the stream, so it is rewound before the bitmap draw calls read it
  // again.
  FImageStream->SetPosition(0);
  const int L = Rect.Left, T = Rect.Top;
  TRect border = Rect;
  if (Stretch()) {
    TRect target = Rect;
    const int dx = Rect.Right - L, dy = Rect.Bottom - T;
    // An empty picture or box has no aspect to keep.
    if (FKeepAspect && w > 0 && h > 0 && dx > 0 && dy > 0) {
      int padX = 0, padY = 0;
      // The box and image aspect ratios are compared in integer thousandths. A 200 x 100 box
      // (2000) with a 100 x 100 image (1000) gives padX = 200 - 100 = 100. A 100 x 200 box (500)
      // gives padY = 100.
      if (dx * 1000 / dy < w * 1000 / h)
        padY = dy - dx * h / w;
      else
        padX = dx - dy * w / h;
      // Without Center the image keeps to the top-left, and the padding goes to the right or
      // bottom.
      if (FCenter) {
        target.Left += padX / 2;
        target.Top += padY / 2;
      }
      target.Right = target.Left + dx - padX;
      target.Bottom = target.Top + dy - padY;
    }
    if (FRyxBitmap)
      RyxCanvas.StretchDrawBitmap(target, FImageStream.get());
    else
      RyxCanvas.StretchDraw(target, FData->Graphic());
    // With KeepBorderAspect the border hugs the drawn image; otherwise it frames the whole
    // rectangle.
    if (FKeepBorderAspect) border = target;
  } else {
    int x = L, y = T;
    if (FCenter) {
      // Centring uses the control's Width and Height. An image larger than the control gets a
      // negative offset and overhangs it equally on both sides.
      x += (Width() - w) / 2;
      y += (Height() - h) / 2;
    }
    if (FRyxBitmap)
      RyxCanvas.DrawBitmap(x, y, FImageStream.get());
    else
      RyxCanvas.Draw(x, y, FData->Graphic());
    // The + 1 sets the border just outside the image, because JexDrawBorder draws on the right and
    // bottom edges.
    border = TRect{x, y, x + w + 1, y + h + 1};
  }
  // At design time the border always frames the control, so the control stays visible whatever the
  // image size.
  JexDrawBorder(RyxCanvas, Painting() ? Rect : border, BorderType(), Painting());
}

int TJexImageLabel::ImageHeight() const {
  // The height comes from the image as last built by UpdateImage: the control's height when
  // stretched or with no image, otherwise the image's natural height.
  if (Stretch()) return Height();
  if (FRyxBitmap) return FRyxBitmap->GetHeight(MeasuringContext(GetPPI()).get());
  if (FData) return FData->Height();
  return Height();
}

void TJexImageLabel::StartPrint() {
  // EndPrint is cleared first because GetPrintOk answers false while it is set. LabelPrintWhen is
  // then asked afresh for each band print.
  SetEndPrint(false);
  SetEndPrint(!GetPrintOk());
  if (!EndPrint()) UpdateImage();
}

int TJexImageLabel::SpendHeight(TJexPage*, int) {
  // The image is rebuilt before measuring, so the height matches the value that will print.
  UpdateImage();
  if (!GetPrintOk()) return 0;
  // The height used is measured from the band's top: the label's Top plus the image height.
  return Top() + ImageHeight();
}

int TJexImageLabel::PrintHeight(TJexPage* oPage, int Space, int) {
  // The image prints whole in one call and never splits. EndPrint is always set, and a label that
  // may not print answers 0.
  int h = 0;
  if (GetPrintOk()) {
    Print(oPage, Space);
    h = Top() + ImageHeight();
  }
  SetEndPrint(true);
  return h;
}

void TJexImageLabel::Publish(platform::TPublisher<TJexImageLabel>& P) {
  P.Property("Picture", &TJexImageLabel::Picture, &TJexImageLabel::SetPicture);
  P.Property("Center", &TJexImageLabel::Center, &TJexImageLabel::SetCenter).Default(false);
  P.Property("KeepAspect", &TJexImageLabel::KeepAspect, &TJexImageLabel::SetAspect).Default(false);
  P.Property("KeepBorderAspect", &TJexImageLabel::KeepBorderAspect,
             &TJexImageLabel::SetBorderAspect)
      .Default(false);
  P.Property("Variable", &TJexImageLabel::Variable, &TJexImageLabel::SetVariable);
  P.Property("Stretch", &TJexLabel::Stretch, &TJexLabel::SetStretch).Default(false);
  P.Property("BorderType", &TJexLabel::BorderType, &TJexLabel::SetBorderType).Default(btNone);
}

// ---------------------------------------------------------------------------------------------
// TJexVerticalDivider

TJexVerticalDivider::TJexVerticalDivider(platform::TComponent* AOwner) : TJexLabel(AOwner) {
  // The SetBounds override ignores the size passed in. Without a parent yet, the divider gets top
  // 1, width 2 and height 1000.
  SetBounds(Left(), Top(), Width(), Height());
}

void TJexVerticalDivider::SetDividerWidth(int Value) {
  if (Value == FDividerWidth) return;
  FDividerWidth = Value;
  // The bounds are reapplied so that the width follows the new setting: DividerWidth 3 gives a
  // control 4 pixels wide.
  SetBounds(Left(), Top(), Width(), Height());
}

void TJexVerticalDivider::SetDividerColor(platform::TColor Value) {
  SetChanged(FDividerColor, Value);
}

// Only ALeft is used. With a parent the divider runs from y = 1 to one pixel short of the parent's
// height, so dragging it can only move it sideways.
void TJexVerticalDivider::SetBounds(int ALeft, int, int, int) {
  if (platform::TWinControl* parent = Parent())
    TJexLabel::SetBounds(ALeft, 1, FDividerWidth + 1, parent->Height() - 1);
  else
    TJexLabel::SetBounds(ALeft, 1, 2, 1000);
  Invalidate();
}

int TJexVerticalDivider::SpendHeight(TJexPage*, int) {
  // The divider asks for its own height, which under a band is the band's height minus 1.
  return Height();
}

int TJexVerticalDivider::PrintHeight(TJexPage* oPage, int, int Taking) {
  // EndPrint is cleared so that the base print runs on every call.
  SetEndPrint(false);
  // The rule runs over the height the band has taken so far.
  TJexLabel::PrintHeight(oPage, Taking, Taking);
  SetEndPrint(true);
  // The divider answers 0, so it never makes the band taller, and it is finished after one call.
  return 0;
}

void TJexVerticalDivider::PrintLabel(TRyxCanvas& RyxCanvas, const TRect& Rect, int Space) {
  // The events fire once, around the print of the base; the rule itself fires none.
  if (FDividerWidth > 0) {
    // A divider of positive width is a solid bar in DividerColor, DividerWidth wide and Space
    // long. It starts one pixel above the label's top, which the bounds keep at 1.
    platform::TBrush solid;
    solid.SetColor(FDividerColor);
    solid.SetStyle(platform::bsSolid);
    RyxCanvas.SetBrush(&solid);
    RyxCanvas.FillRect(Bounds(Rect.Left, Rect.Top - 1, FDividerWidth, Space));
  } else {
    // Width 0 gives a hairline instead: a solid, zero-width copy of the canvas pen covering the
    // same span. The divider draws no background and no border.
    platform::TPen pen;
    pen.Assign(&RyxCanvas.Pen());
    pen.SetStyle(platform::psSolid);
    pen.SetWidth(0);
    RyxCanvas.SetPen(&pen);
    RyxCanvas.MoveTo(Rect.Left, Rect.Top - 1);
    RyxCanvas.LineTo(Rect.Left, Rect.Top + Space);
  }
}

void TJexVerticalDivider::Publish(platform::TPublisher<TJexVerticalDivider>& P) {
  using platform::TControl;
  P.Property("Color", &TControl::Color, &TControl::SetColor)
      .Stored(&TControl::IsColorStored)
      .Idents(platform::ColorIdents());
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  P.Property("DividerWidth", &TJexVerticalDivider::DividerWidth,
             &TJexVerticalDivider::SetDividerWidth)
      .Default(1);
  P.Property("DividerColor", &TJexVerticalDivider::DividerColor,
             &TJexVerticalDivider::SetDividerColor)
      .Default(platform::clBlack)
      .Idents(platform::ColorIdents());
}

// ---------------------------------------------------------------------------------------------
// TJexCustomLabel

void TJexCustomLabel::DrawLabel(TRyxCanvas& RyxCanvas, const TRect& Rect, int) {
  // Without an OnDraw handler the label draws only its background and border.
  if (OnDraw) OnDraw(this, &RyxCanvas, Rect);
}

void TJexCustomLabel::PrintLabel(TRyxCanvas& RyxCanvas, const TRect& Rect, int Space) {
  // The order is background, then the handler's drawing, then the border, so the border lies over
  // whatever the handler draws.
  InitPrint(RyxCanvas, Rect);
  DrawLabel(RyxCanvas, Rect, Space);
  JexDrawBorder(RyxCanvas, Rect, BorderType(), Painting());
}

void TJexCustomLabel::Publish(platform::TPublisher<TJexCustomLabel>& P) {
  P.Event("OnDraw", &TJexCustomLabel::OnDraw);
  P.Property("Transparent", &TJexLabel::Transparent, &TJexLabel::SetTransparent).Default(true);
  P.Property("BorderType", &TJexLabel::BorderType, &TJexLabel::SetBorderType).Default(btNone);
  P.Property("Shade", &TJexLabel::Shade, &TJexLabel::SetShade).Default(spNone);
}

// ---------------------------------------------------------------------------------------------
// TJexTotalvarLabel

TJexTotalvarLabel::TJexTotalvarLabel(platform::TComponent* AOwner)
    : TJexLabel(AOwner), FDataFormat(std::make_unique<TJexFloatFormat>()) {
  // Right alignment matches the default laRight published below.
  SetAlignHorizontal(laRight);
  // The format is tied to this label, and a change to any of its settings repaints the label.
  FDataFormat->SetJexLabel(this, [this] { Invalidate(); });
}

TJexTotalvarLabel::~TJexTotalvarLabel() = default;

void TJexTotalvarLabel::SetTotalVariable(TJexTotalvar* Value) {
  FTotalVariable = Value;
  Invalidate();
}

void TJexTotalvarLabel::SetLevel(TJexLevel* Value) {
  FLevel = Value;
  Invalidate();
}

void TJexTotalvarLabel::SetAutoLevel(bool Value) {
  SetChanged(FAutoLevel, Value);
}

void TJexTotalvarLabel::SetTotalType(TJexTotalType Value) {
  SetChanged(FTotalType, Value);
}

void TJexTotalvarLabel::SetDataFormat(TJexFloatFormat* Value) {
  // A null format is ignored. The label keeps its own TJexFloatFormat and only copies the settings
  // into it.
  if (Value) JexAssignFormat(*FDataFormat, *Value);
}

TJexLevel* TJexTotalvarLabel::LevelNow() const {
  TJexBand* band = Band();
  // An explicit Level is used only when AutoLevel is off and a Level is set, or when there is no
  // band; in that case the answer may be null. Otherwise the band's update level is used: with
  // AutoLevel on, a Level L on band B still yields B->Updatelevel().
  if ((!FAutoLevel && Level()) || !band) return Level();
  return band->Updatelevel();
}

QString TJexTotalvarLabel::GetDisplayText() {
  return JexVariableName(TotalVariable());
}

QString TJexTotalvarLabel::GetDataNow() {
  TJexTotalvar* total = TotalVariable();
  if (!total) return GetDisplayText();
  // At design time, or before the total is set up, an inactive total shows its name instead of a
  // value.
  if (IsDesigning() || !total->Initialized()) {
    if (!ReadyToRead(total)) return GetDisplayText();
  }
  TJexLevel* level = LevelNow();
  // The level is the band's: a band without one is what to mend, not the total.
  if (!level && Band() && (FAutoLevel || !Level()))
    throw platform::Exception(
        QStringLiteral("The band %1 has no update level (Updatelevel), so the total "
                       "label %2 cannot read %3 at it: give the band a TJexLevel of "
                       "its own (SetUpdatelevel).")
            .arg(JexComponentTitle(Band()), JexComponentTitle(this), JexComponentTitle(total)));
  // Getlevel gets the level as chosen above, possibly null when there is no band and no Level. A
  // null answer falls back to the total's name.
  TJexData* data = total->Getlevel(level, FTotalType);
  if (!data) return GetDisplayText();
  // The value is formatted by the label's own DataFormat.
  return FDataFormat->FormatAsString(*data);
}

void TJexTotalvarLabel::DefineProperties(platform::TFiler& Filer) {
  TJexLabel::DefineProperties(Filer);
  // Older form files may hold an AutoSize value; it is read and dropped.
  DefineDroppedAutoSize(Filer);
}

void TJexTotalvarLabel::Publish(platform::TPublisher<TJexTotalvarLabel>& P) {
  P.Property("TotalVariable", &TJexTotalvarLabel::TotalVariable,
             &TJexTotalvarLabel::SetTotalVariable);
  P.Property("Level", &TJexTotalvarLabel::Level, &TJexTotalvarLabel::SetLevel);
  P.Property("AutoLevel", &TJexTotalvarLabel::AutoLevel, &TJexTotalvarLabel::SetAutoLevel)
      .Default(true);
  P.Property("TotalType", &TJexTotalvarLabel::TotalType, &TJexTotalvarLabel::SetTotalType)
      .Default(ttSum);
  P.Property("DataFormat", &TJexTotalvarLabel::DataFormat, &TJexTotalvarLabel::SetDataFormat);
  // The label's look is published between DataFormat and AlignHorizontal, so the published order
  // keeps this position.
  PublishLabelLook(P);
  P.Property("AlignHorizontal", &TJexLabel::AlignHorizontal, &TJexLabel::SetAlignHorizontal)
      .Default(laRight);
  P.Property("BorderType", &TJexLabel::BorderType, &TJexLabel::SetBorderType).Default(btNone);
  P.Property("RotateFont", &TJexLabel::RotateFont, &TJexLabel::SetRotateFont).Default(0);
  P.Property("Shade", &TJexLabel::Shade, &TJexLabel::SetShade).Default(spNone);
  P.Property("BorderMargin", &TJexLabel::BorderMargin, &TJexLabel::SetBorderMargin).Default(2);
}

// ---------------------------------------------------------------------------------------------
// TJexBarCodeLabel

TJexBarCodeLabel::TJexBarCodeLabel(platform::TComponent* AOwner)
    : TJexLabel(AOwner), FBarCodeBrush(std::make_unique<platform::TBrush>()) {
  // The bars default to solid black. A change to the brush repaints through LabelChanged.
  FBarCodeBrush->SetStyle(platform::bsSolid);
  FBarCodeBrush->SetColor(platform::clBlack);
  FBarCodeBrush->OnChange = platform::TNotifyEvent(this, &TJexLabel::LabelChanged);
}

TJexBarCodeLabel::~TJexBarCodeLabel() = default;

void TJexBarCodeLabel::SetVariable(TJexVar* Value) {
  FVariable = Value;
  Invalidate();
}

void TJexBarCodeLabel::SetDirection(TJexDirection Value) {
  SetChanged(FDirection, Value);
}

void TJexBarCodeLabel::SetNarrowWidth(int Value) {
  SetChanged(FNarrowWidth, Value);
}

void TJexBarCodeLabel::SetWideWidth(int Value) {
  SetChanged(FWideWidth, Value);
}

void TJexBarCodeLabel::SetBarCodeBrush(platform::TBrush* Value) {
  // The brush is copied into the label's own, so the caller keeps ownership of Value.
  FBarCodeBrush->Assign(Value);
}

void TJexBarCodeLabel::SetBarCodeType(TJexBarCodeType Value) {
  SetChanged(FBarCodeType, Value);
}

void TJexBarCodeLabel::SetWidthInInches_1000(bool Value) {
  SetChanged(FWidthInInches_1000, Value);
}

QString TJexBarCodeLabel::GetDisplayText() {
  return JexVariableName(Variable());
}

void TJexBarCodeLabel::PrintLabel(TRyxCanvas& RyxCanvas, const TRect& Rect, int) {
  InitPrint(RyxCanvas, Rect);
  TJexVar* v = Variable();
  // At design time the variable is initialized first. An inactive variable, or none at all, prints
  // the display text instead of bars.
  if (v && Painting() && !v->Initialized()) v->Initialize();
  if (v && v->Active()) {
    std::unique_ptr<TRyxBarCode> code;
    // A code object serves only to measure the length; the canvas draws the bars itself from the
    // same settings. Any type other than bct2of5 is drawn as 3 of 9.
    if (FBarCodeType == bct2of5)
      code = std::make_unique<TRyx2of5BarCode>();
    else
      code = std::make_unique<TRyx3of9BarCode>();
    code->NarrowWidth = FNarrowWidth;
    code->WideWidth = FWideWidth;
    code->WidthInInches_1000 = FWidthInInches_1000;
    code->Vertical = FDirection == bdVertical;
    QString text = v->AsString();
    // A value longer than RyxBarCodeMaxChars stops the print with an exception naming the label.
    if (text.size() > RyxBarCodeMaxChars)
      throw platform::Exception(
          QStringLiteral(
              "Bar-code label %1: the value has %2 characters; a bar code holds at most %3.")
              .arg(Name())
              .arg(text.size())
              .arg(RyxBarCodeMaxChars));
    // The text is upper-cased before measuring and drawing, so the length fits what is drawn.
    text = text.toUpper();
    // The length in the label's own pixels: widths in thousandths of an inch are measured at
    // the label's resolution, whatever the screen's.
    const int length = code->BarCodeLength(MeasuringContext(GetPPI()).get(), text);
    const int bm = BorderMargin();
    // Both offsets start at BorderMargin. The cross size, w for a vertical code and h for a
    // horizontal one, fills the label inside the margins; the other stays 0.
    int x = bm, y = bm, w = 0, h = 0;
    if (code->Vertical) {
      // With laTop the code starts at the margin. Middle and laCenterVert centre it without
      // margins; laBottom ends it one margin above the bottom edge.
      if (AlignVertical() == laMiddle || AlignVertical() == laCenterVert)
        y = (Height() - length) / 2;
      else if (AlignVertical() == laBottom)
        y = Height() - length - bm;
      w = Width() - 2 * bm;
    } else {
      // Horizontally it is the same: Width 200, length 120 and bm 2 give x = 40 centred, 78
      // right-aligned and 2 left-aligned.
      if (AlignHorizontal() == laCenter)
        x = (Width() - length) / 2;
      else if (AlignHorizontal() == laRight)
        x = Width() - length - bm;
      h = Height() - 2 * bm;
    }
    // The bar brush is selected just before drawing, so it does not affect the background drawn by
    // InitPrint.
    RyxCanvas.SetBrush(FBarCodeBrush.get());
    if (FBarCodeType == bct2of5)
      RyxCanvas.Print2of5Barcode(Rect.Left + x, Rect.Top + y, w, h, FNarrowWidth, FWideWidth,
                                 FWidthInInches_1000, code->Vertical, text);
    else
      RyxCanvas.Print3of9Barcode(Rect.Left + x, Rect.Top + y, w, h, FNarrowWidth, FWideWidth,
                                 FWidthInInches_1000, code->Vertical, text);
  } else {
    // Without an active variable, the base data text is printed, which here is the variable's name
    // or the fill-in text.
    DrawText(RyxCanvas, Rect, GetDataNow());
  }
  JexDrawBorder(RyxCanvas, Rect, BorderType(), Painting());
}

void TJexBarCodeLabel::Publish(platform::TPublisher<TJexBarCodeLabel>& P) {
  using platform::TControl;
  P.Property("Variable", &TJexBarCodeLabel::Variable, &TJexBarCodeLabel::SetVariable);
  P.Property("Align", &TControl::Align, &TControl::SetAlign).Default(platform::alNone);
  P.Property("Color", &TControl::Color, &TControl::SetColor)
      .Stored(&TControl::IsColorStored)
      .Idents(platform::ColorIdents());
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  P.Property("Transparent", &TJexLabel::Transparent, &TJexLabel::SetTransparent).Default(true);
  P.Property("BorderType", &TJexLabel::BorderType, &TJexLabel::SetBorderType).Default(btNone);
  P.Property("Direction", &TJexBarCodeLabel::Direction, &TJexBarCodeLabel::SetDirection)
      .Default(bdHorizontal);
  P.Property("NarrowWidth", &TJexBarCodeLabel::NarrowWidth, &TJexBarCodeLabel::SetNarrowWidth)
      .Default(1);
  P.Property("WideWidth", &TJexBarCodeLabel::WideWidth, &TJexBarCodeLabel::SetWideWidth).Default(3);
  P.Property("BarCodeBrush", &TJexBarCodeLabel::BarCodeBrush, &TJexBarCodeLabel::SetBarCodeBrush);
  P.Property("AlignVertical", &TJexLabel::AlignVertical, &TJexLabel::SetAlignVertical)
      .Default(laBottom);
  P.Property("AlignHorizontal", &TJexLabel::AlignHorizontal, &TJexLabel::SetAlignHorizontal)
      .Default(laLeft);
  P.Property("BorderMargin", &TJexLabel::BorderMargin, &TJexLabel::SetBorderMargin).Default(2);
  P.Property("BarCodeType", &TJexBarCodeLabel::BarCodeType, &TJexBarCodeLabel::SetBarCodeType)
      .Default(bct3of9);
  P.Property("WidthInInches_1000", &TJexBarCodeLabel::WidthInInches_1000,
             &TJexBarCodeLabel::SetWidthInInches_1000)
      .Default(false);
}

void RegisterJexCtrlKindsClasses() {
  // The static local registers all eight classes on the first call only; later calls, from each
  // label constructor, do nothing.
  static const bool registered = [] {
    platform::RegisterClasses({TJexCheckLabel::StaticClass(), TJexLine::StaticClass(),
                               TJexShape::StaticClass(), TJexImageLabel::StaticClass(),
                               TJexVerticalDivider::StaticClass(), TJexCustomLabel::StaticClass(),
                               TJexTotalvarLabel::StaticClass(), TJexBarCodeLabel::StaticClass()});
    return true;
  }();
  (void)registered;
}

namespace {

// Form files can name the classes as soon as the unit is linked in.
[[maybe_unused]] const bool Registered = (RegisterJexCtrlKindsClasses(), true);

} // namespace

} // namespace ryx
