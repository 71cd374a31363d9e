// The label kinds that draw instead of printing text, and the total and bar-code labels:
// TJexCheckLabel (a check mark or cross from a Boolean variable), TJexLine, TJexShape,
// TJexVerticalDivider (a column rule over the height its band really printed), TJexCustomLabel
// (drawn by an application event), TJexImageLabel (a picture), TJexTotalvarLabel (one aggregate of
// a total variable at an update level) and TJexBarCodeLabel (a variable's value as a Code 39 or
// Interleaved 2 of 5 bar code). All print through the label base's protocol (JexCtrl); in RTF
// document output only the check label (a "Y" or "N" cell) and the total label (one cell) write
// anything.
//
// Positions and sizes are pixels at the label's resolution; bar widths are pixels of the output,
// or thousandths of an inch with WidthInInches_1000.
#pragma once

#include "ryxcore/report/JexCtrl.h"
#include "ryxcore/report/JexVar.h"

#include <memory>

namespace platform {
class TMemoryStream;
class TPicture;
} // namespace platform

namespace ryx {

class TRyxBitmap;

RYX_ENUM(TJexCheckStyle, csCross, csCheck)
RYX_ENUM(TJexLineType, ltHorizontal, ltVertical, ltDiagonalLeft, ltDiagonalRight)
RYX_ENUM(TJexShapeType, sstCircle, sstEllipse, sstRectangle, sstRoundRect, sstRoundSquare,
         sstSquare)
RYX_ENUM(TJexDirection, bdVertical, bdHorizontal)
RYX_ENUM(TJexBarCodeType, bct3of9, bct2of5)

// Align, then the shared label appearance (Color ... AlignVertical): the published look of the
// kinds that print text.
template <class T> void PublishLabelLook(platform::TPublisher<T>& P) {
  P.Property("Align", &platform::TControl::Align, &platform::TControl::SetAlign)
      .Default(platform::alNone);
  PublishLabelAppearance(P);
}

// (lb, RyxCanvas, Rect): draws a custom label on its canvas (a TRyxCanvas).
using TJexOnDrawEvent = platform::TEvent<TJexLabel*, platform::TObject*, platform::TRect>;

// A check mark or cross when the variable is True (always without a variable).
class TJexCheckLabel : public TJexLabel {
  RYX_CLASS(TJexCheckLabel, TJexLabel)
public:
  // csCross, 12 x 12 pixels.
  explicit TJexCheckLabel(platform::TComponent* AOwner);
  TJexVar* Variable() const { return FVariable.Get(); }
  void SetVariable(TJexVar* Value);
  TJexCheckStyle CheckStyle() const { return FCheckStyle; }
  void SetCheckStyle(TJexCheckStyle Value);

  QString GetDisplayText() override;
  void PrintLabel(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space) override;
  // A cell with "Y" or "N" at the label's own tab stop: the base's, which goes with the
  // paragraph's other stops, outside the cell's font group, so that readers keep it.
  void PrintRtf(TJexPage* oPage, TJexRtfFile* rtf, int PrintRow) override;
  static void Publish(platform::TPublisher<TJexCheckLabel>& P);

private:
  // Whether the mark shows: the variable's value, True without a variable.
  bool Marked();
  platform::TComponentRef<TJexVar> FVariable;
  TJexCheckStyle FCheckStyle = csCross;
};

// A horizontal, vertical or diagonal line in Pen.
class TJexLine : public TJexLabel {
  RYX_CLASS(TJexLine, TJexLabel)
public:
  explicit TJexLine(platform::TComponent* AOwner) : TJexLabel(AOwner) {}
  TJexLineType LineType() const { return FLineType; }
  void SetLineType(TJexLineType Value);
  void PrintLabel(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space) override;
  void PrintTab(TJexPage*, TJexRtfFile*, int) override {}
  void PrintRtf(TJexPage*, TJexRtfFile*, int) override { SetEndPrint(true); }
  static void Publish(platform::TPublisher<TJexLine>& P);

private:
  TJexLineType FLineType = ltHorizontal;
};

// A rectangle, square, rounded rectangle or square, ellipse or circle in Pen and Brush.
class TJexShape : public TJexLabel {
  RYX_CLASS(TJexShape, TJexLabel)
public:
  explicit TJexShape(platform::TComponent* AOwner) : TJexLabel(AOwner) {}
  TJexShapeType ShapeType() const { return FShapeType; }
  void SetShapeType(TJexShapeType Value);
  void PrintLabel(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space) override;
  void PrintTab(TJexPage*, TJexRtfFile*, int) override {}
  void PrintRtf(TJexPage*, TJexRtfFile*, int) override { SetEndPrint(true); }
  static void Publish(platform::TPublisher<TJexShape>& P);

private:
  TJexShapeType FShapeType = sstRectangle;
};

// A picture: the label's own, or the image data of a graphic or blob variable (a database image
// header is skipped). Stretched into the label (keeping its aspect, centred, on request) or at
// its natural size, which then makes the band as tall as the picture needs.
class TJexImageLabel : public TJexLabel {
  RYX_CLASS(TJexImageLabel, TJexLabel)
public:
  explicit TJexImageLabel(platform::TComponent* AOwner);
  ~TJexImageLabel() override;
  TJexVar* Variable() const { return FVariable.Get(); }
  void SetVariable(TJexVar* Value);
  platform::TPicture* Picture() const { return FPicture.get(); }
  // Copies Value.
  void SetPicture(platform::TPicture* Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool KeepAspect() const { return FKeepAspect; }
  void SetAspect(bool Value);
  bool KeepBorderAspect() const { return FKeepBorderAspect; }
  void SetBorderAspect(bool Value);
  // The image of the current print: a Windows bitmap, or another picture (null when none).
  TRyxBitmap* RyxBitmap() const { return FRyxBitmap.get(); }
  platform::TPicture* Data() const { return FData.get(); }

  // Loads the image of the current print into the stream, bitmap or picture.
  void UpdateImage();
  QString GetDisplayText() override;
  void StartPrint() override;
  int SpendHeight(TJexPage* oPage, int Space) override;
  int PrintHeight(TJexPage* oPage, int Space, int Taking) override;
  void PrintLabel(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space) override;
  void PrintTab(TJexPage*, TJexRtfFile*, int) override {}
  void PrintRtf(TJexPage*, TJexRtfFile*, int) override { SetEndPrint(true); }
  static void Publish(platform::TPublisher<TJexImageLabel>& P);

private:
  // The height the image takes from the label's top.
  int ImageHeight() const;
  platform::TComponentRef<TJexVar> FVariable;
  std::unique_ptr<platform::TPicture> FPicture;
  std::unique_ptr<platform::TPicture> FData;
  bool FCenter = false;
  bool FKeepAspect = false;
  bool FKeepBorderAspect = false;
  std::unique_ptr<platform::TMemoryStream> FImageStream;
  std::unique_ptr<TRyxBitmap> FRyxBitmap;
};

// A vertical rule from one pixel below its band's top over the height the band has taken; it
// never makes its band taller.
class TJexVerticalDivider : public TJexLabel {
  RYX_CLASS(TJexVerticalDivider, TJexLabel)
public:
  // DividerWidth 1, clBlack.
  explicit TJexVerticalDivider(platform::TComponent* AOwner);
  int DividerWidth() const { return FDividerWidth; }
  // Stores a changed width; the label becomes width + 1 pixels wide.
  void SetDividerWidth(int Value);
  platform::TColor DividerColor() const { return FDividerColor; }
  void SetDividerColor(platform::TColor Value);
  // Only ALeft counts: the divider spans its parent from y 1 (parent height - 1 high).
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  int SpendHeight(TJexPage* oPage, int Space) override;
  int PrintHeight(TJexPage* oPage, int Space, int Taking) override;
  void PrintLabel(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space) override;
  void PrintTab(TJexPage*, TJexRtfFile*, int) override {}
  void PrintRtf(TJexPage*, TJexRtfFile*, int) override { SetEndPrint(true); }
  static void Publish(platform::TPublisher<TJexVerticalDivider>& P);

private:
  int FDividerWidth = 1;
  platform::TColor FDividerColor = platform::clBlack;
};

// A label drawn by the application's OnDraw handler, on its background and inside its border.
class TJexCustomLabel : public TJexLabel {
  RYX_CLASS(TJexCustomLabel, TJexLabel)
public:
  explicit TJexCustomLabel(platform::TComponent* AOwner) : TJexLabel(AOwner) {}
  TJexOnDrawEvent OnDraw;
  // Calls OnDraw (self, RyxCanvas, Rect) when assigned.
  virtual void DrawLabel(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space);
  void PrintLabel(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space) override;
  void PrintTab(TJexPage*, TJexRtfFile*, int) override {}
  void PrintRtf(TJexPage*, TJexRtfFile*, int) override { SetEndPrint(true); }
  static void Publish(platform::TPublisher<TJexCustomLabel>& P);
};

// One aggregate of a total variable, at the update level of its band (AutoLevel) or at Level.
class TJexTotalvarLabel : public TJexLabel {
  RYX_CLASS(TJexTotalvarLabel, TJexLabel)
public:
  // Right-aligned, AutoLevel, ttSum, a new float format.
  explicit TJexTotalvarLabel(platform::TComponent* AOwner);
  ~TJexTotalvarLabel() override;
  TJexTotalvar* TotalVariable() const { return FTotalVariable.Get(); }
  void SetTotalVariable(TJexTotalvar* Value);
  // A removed level is let go of (the label then uses its band's level or none).
  TJexLevel* Level() const { return FLevel.Get(); }
  void SetLevel(TJexLevel* Value);
  bool AutoLevel() const { return FAutoLevel; }
  void SetAutoLevel(bool Value);
  TJexTotalType TotalType() const { return FTotalType; }
  void SetTotalType(TJexTotalType Value);
  TJexFloatFormat* DataFormat() const { return FDataFormat.get(); }
  void SetDataFormat(TJexFloatFormat* Value);

  // The formatted aggregate; the display text while the variable is missing or inactive.
  QString GetDataNow() override;
  // The total variable's name, or "Fill in variable.".
  QString GetDisplayText() override;
  static void Publish(platform::TPublisher<TJexTotalvarLabel>& P);

protected:
  void DefineProperties(platform::TFiler& Filer) override;

private:
  // The level the aggregate is read at.
  TJexLevel* LevelNow() const;
  platform::TComponentRef<TJexTotalvar> FTotalVariable;
  bool FAutoLevel = true;
  platform::TComponentRef<TJexLevel> FLevel;
  TJexTotalType FTotalType = ttSum;
  std::unique_ptr<TJexFloatFormat> FDataFormat;
};

// The value of a variable as a bar code, horizontal or vertical, aligned inside the label.
class TJexBarCodeLabel : public TJexLabel {
  RYX_CLASS(TJexBarCodeLabel, TJexLabel)
public:
  // Horizontal Code 39, narrow 1 and wide 3 pixels, a solid black bar brush.
  explicit TJexBarCodeLabel(platform::TComponent* AOwner);
  ~TJexBarCodeLabel() override;
  TJexVar* Variable() const { return FVariable.Get(); }
  void SetVariable(TJexVar* Value);
  TJexDirection Direction() const { return FDirection; }
  void SetDirection(TJexDirection Value);
  int NarrowWidth() const { return FNarrowWidth; }
  void SetNarrowWidth(int Value);
  int WideWidth() const { return FWideWidth; }
  void SetWideWidth(int Value);
  platform::TBrush* BarCodeBrush() const { return FBarCodeBrush.get(); }
  void SetBarCodeBrush(platform::TBrush* Value);
  TJexBarCodeType BarCodeType() const { return FBarCodeType; }
  void SetBarCodeType(TJexBarCodeType Value);
  bool WidthInInches_1000() const { return FWidthInInches_1000; }
  void SetWidthInInches_1000(bool Value);

  QString GetDisplayText() override;
  void PrintLabel(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space) override;
  void PrintTab(TJexPage*, TJexRtfFile*, int) override {}
  void PrintRtf(TJexPage*, TJexRtfFile*, int) override { SetEndPrint(true); }
  static void Publish(platform::TPublisher<TJexBarCodeLabel>& P);

private:
  platform::TComponentRef<TJexVar> FVariable;
  TJexDirection FDirection = bdHorizontal;
  int FNarrowWidth = 1;
  int FWideWidth = 3;
  std::unique_ptr<platform::TBrush> FBarCodeBrush;
  TJexBarCodeType FBarCodeType = bct3of9;
  bool FWidthInInches_1000 = false;
};

// Registers the label kinds with the class registry so form files can name them.
void RegisterJexCtrlKindsClasses();

} // namespace ryx
