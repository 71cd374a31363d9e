// TRyxExportFilter: the base of export filters, components that turn a page file into another
// format. The page-file player hands the drawing records of a page to a filter's operations,
// already scaled to the device, instead of drawing them (see TRyxRyxFile::PlayPage). Every
// operation raises the abstract-method error unless a descendant overrides it.
//
// The registry: an active filter is listed in ExportFiltersList (registration order, no
// duplicates) from its creation until it becomes inactive or is destroyed; the viewer offers the
// listed filters as save types. The list exists exactly while it holds a filter.
#pragma once

#include "ryxcore/output/RyxTypes.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Component.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace platform {
class TList;
class TFont;
class TPen;
class TBrush;
class TGraphic;
class TStream;
} // namespace platform

namespace ryx {

class TRyxExportFilter : public platform::TComponent {
  RYX_CLASS(TRyxExportFilter, platform::TComponent)
public:
  // Registers the new filter (Active is True).
  TRyxExportFilter();
  // Unregisters the filter, so the list never holds a freed one.
  ~TRyxExportFilter() override;

  // Listed in ExportFiltersList while True; setting it registers or unregisters the filter
  // (registering again moves it to the end of the list).
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // Name shown in the viewer's save dialog.
  const QString& DisplayName() const { return FDisplayName; }
  void SetDisplayName(const QString& Value) { FDisplayName = Value; }
  // Pattern(s) of the save dialog, separated by ";" (for instance *.htm;*.html).
  const QString& FileExtension() const { return FFileExtension; }
  void SetFileExtension(const QString& Value) { FFileExtension = Value; }

  // True: the player keeps drawing on the device context even while exporting.
  bool IsGraphicExport() const { return FIsGraphicExport; }
  void SetIsGraphicExport(bool Value) { FIsGraphicExport = Value; }

  virtual void GenerateToFile(platform::TStream& RyxFileStream, const QString& FileName,
                              int CurrentPage);
  virtual void GenerateToStream(platform::TStream& RyxFileStream, platform::TStream& UserStream,
                                int CurrentPage);
  virtual void BeginDoc();
  virtual void EndDoc();
  virtual void BeginPage();
  virtual void EndPage();
  virtual void SetFont(platform::TFont* Font);
  virtual void SetLogFont(platform::TFont* Font, const TRyxLogFont& LogFont);
  virtual void SetPen(platform::TPen* Pen);
  virtual void SetBrush(platform::TBrush* Brush);
  virtual void SetTextAlign(std::uint16_t Flags);
  virtual void Textout(int X, int Y, const QString& Text);
  virtual void MoveTo(int X, int Y);
  virtual void LineTo(int X, int Y);
  virtual void PTextout(int X, int Y, const char16_t* Text, int Count);
  virtual void ExtTextout(int X, int Y, std::uint16_t Options, const platform::TRect& Rect,
                          const char16_t* Text, int Count);
  virtual void TextRect(const platform::TRect& Rect, int X, int Y, const QString& Text);
  virtual void FillRect(const platform::TRect& Rect);
  virtual void Rectangle(int X1, int Y1, int X2, int Y2);
  virtual void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  virtual void Ellipse(int X1, int Y1, int X2, int Y2);
  virtual void Draw(int X, int Y, platform::TGraphic* Graphic);
  virtual void StretchDraw(const platform::TRect& Rect, platform::TGraphic* Graphic);
  virtual void DrawBitmap(int X, int Y, platform::TStream& Stream);
  virtual void StretchDrawBitmap(const platform::TRect& Rect, platform::TStream& Stream);
  virtual void ShadeRect(const platform::TRect& Rect, TRyxShadePercent Shade);
  virtual void SetBkColor(int bkColor);
  virtual void TextJustify(const platform::TRect& Rect, int X, int Y, const QString& Text,
                           bool EndParagraph, const platform::TRect& FullRect);
  virtual void RtfDraw(const platform::TRect& Rect, platform::TStream& Stream, int StartPos,
                       int EndPos, bool SetDefFont);
  virtual void DrawCheckBox(const platform::TRect& Rect, TRyxCheckStyle CheckStyle,
                            platform::TColor Color, int Thickness);
  virtual void DrawShapeType(TRyxDrawType dt, int X1, int Y1, int X2, int Y2, int X3, int Y3,
                             int X4, int Y4);
  virtual void PolyDrawType(TRyxPolyType pt, const platform::TPoint* Points, int Count);
  virtual void Print3of9Barcode(int Left, int Top, int Width, int Height, int NarrowWidth,
                                int WideWidth, bool Inches, bool Vertical, const QString& BarData);
  virtual void Print2of5Barcode(int Left, int Top, int Width, int Height, int NarrowWidth,
                                int WideWidth, bool Inches, bool Vertical, const QString& BarData);

protected:
  platform::TStream* FMainStream = nullptr;
  QString FFileName;

private:
  static void Publish(platform::TPublisher<TRyxExportFilter>& P);

  bool FActive = false;
  QString FDisplayName;
  QString FFileExtension;
  bool FIsGraphicExport = false;
};

// The registered filters in registration order (not owned); null while none is registered.
extern std::unique_ptr<platform::TList> ExportFiltersList;

// Appends Filter unless it is listed already, creating the list when there is none.
void RegisterRyxFilter(TRyxExportFilter* Filter);
// Removes Filter when listed; frees the list (leaving it null) when it becomes empty.
void UnRegisterRyxFilter(TRyxExportFilter* Filter);

} // namespace ryx
