// Helpers shared by the device-layer tests: white raster surfaces, ink bounding boxes, and the
// folder where pictures for a person to look at are written.
#pragma once

#include "platform/gdi/PainterDC.h"

#include <QDir>
#include <QImage>
#include <memory>

namespace gditest {

// A white RGB32 image with a painter context on it.
struct TSurface {
  QImage Image;
  std::unique_ptr<platform::TPainterDC> Dc;

  TSurface(int Width, int Height, int Dpi = 96) : Image(Width, Height, QImage::Format_RGB32) {
    Image.fill(Qt::white);
    Dc = platform::TPainterDC::ForImage(&Image, Dpi, Dpi);
  }
  // Ends painting so that the pixels can be read.
  const QImage& Done() {
    Dc.reset();
    return Image;
  }
};

// Pixels darker than Threshold (grey level) count as ink.
inline bool IsInk(QRgb Pixel, int Threshold = 160) {
  return qGray(Pixel) < Threshold;
}

// Bounding box of the pixels that differ from Background (or of ink when Background is white).
inline QRect InkBox(const QImage& Image, QRgb Background = qRgb(255, 255, 255),
                    int Threshold = 160) {
  QRect box;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      const QRgb p = Image.pixel(x, y);
      const bool ink =
          Background == qRgb(255, 255, 255) ? IsInk(p, Threshold) : (p | 0xFF000000u) != Background;
      if (ink) box = box.united(QRect(x, y, 1, 1));
    }
  return box;
}

inline QString OutputDir() {
  const QString dir = qEnvironmentVariable("RYX_TEST_OUTPUT_DIR", QDir::currentPath());
  QDir().mkpath(dir);
  return dir;
}

inline QRgb Rgb(platform::COLORREF C) {
  return qRgb(platform::GetRValue(C), platform::GetGValue(C), platform::GetBValue(C));
}

} // namespace gditest
