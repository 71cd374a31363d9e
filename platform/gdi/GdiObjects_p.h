// Internal: the process-wide table of GDI objects behind HGDIOBJ ids, shared by the contexts.
#pragma once

#include "platform/gdi/DeviceContext.h"

#include <memory>

namespace platform::gdi_detail {

struct TGdiObject {
  int Type = 0; // OBJ_*
  bool Stock = false;
  LOGFONTW Font;
  LOGPEN Pen;
  LOGBRUSH Brush;
  std::shared_ptr<const QImage> Pattern; // BS_PATTERN brushes
  std::shared_ptr<QImage> Bitmap;        // bitmaps (drawn into by memory contexts)
  QRegion Region;                        // regions
  int Holds = 0;                         // selections by contexts and their saved states
};

// A copy of the object (Type 0 when the handle is wrong).
TGdiObject Lookup(HGDIOBJ Object);
// Counts a context's hold on an object (+1 when selected or saved, -1 when released).
void Hold(HGDIOBJ Object, int Delta);
// The stock object that a new context starts with for each kind.
HFONT DefaultFont();
HPEN DefaultPen();
HBRUSH DefaultBrush();
// The 1x1 monochrome bitmap that memory contexts start with (shared, never drawn on).
HBITMAP DefaultBitmap();

} // namespace platform::gdi_detail
