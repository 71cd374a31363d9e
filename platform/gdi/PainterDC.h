// TPainterDC: a device context that paints through a QPainter on any paint device (a QImage, a
// widget, a QPdfWriter page, a printer job). The painter works in device pixels at the context's
// resolution (for PDF and printers the writer's resolution must equal the caps' LOGPIXELS).
// Logical coordinates are converted with GDI's rounding and drawn aliased, so raster output keeps
// GDI's pixel rules; pens, brushes and fonts are realised when first used and cached.
#pragma once

#include "platform/gdi/DeviceContext.h"

#include <QPainter>
#include <memory>

namespace platform {

class TPainterDC : public TDeviceContext {
public:
  // Paints on Painter (not owned; it must outlive the context or be replaced by SetPainter).
  TPainterDC(QPainter* Painter, const TDeviceCaps& Caps);
  ~TPainterDC() override;

  // A context painting on Image (not owned) at the given resolution; caps from the image size.
  static std::unique_ptr<TPainterDC> ForImage(QImage* Image, int DpiX = 96, int DpiY = 96,
                                              int Technology = DT_RASDISPLAY);
  // A memory context (its own bitmap, 1x1 monochrome until one is selected).
  static std::unique_ptr<TPainterDC> CreateMemoryDC(int DpiX = 96, int DpiY = 96);

  // Switches to another painter (a printer's next page); realised state is applied afresh.
  void SetPainter(QPainter* Painter);
  QPainter* Painter() const { return FPainter; }

  bool IsMemoryDC() const override { return FMemory; }
  const QImage* SurfaceImage() const override;

protected:
  bool Draw(const TDrawCall& Call) override;
  bool AcceptBitmap(HBITMAP Bitmap) override;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  QPainter* FPainter = nullptr;
  bool FMemory = false;
};

} // namespace platform
