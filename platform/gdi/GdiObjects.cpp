// The process-wide GDI object table: creation, stock objects, selection holds and deletion.
#include "platform/gdi/GdiObjects_p.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform {

using gdi_detail::TGdiObject;

namespace {

constexpr HGDIOBJ StockBase = 0x80; // stock object i has id StockBase + i
constexpr HGDIOBJ FirstHandle = 0x1000;
constexpr HGDIOBJ DefaultBitmapId = StockBase + 0x20;

// One mutex guards both the map and the Next counter; every public entry point below takes it,
// except Put, which runs only inside the constructor.
struct TObjectTable {
  std::mutex Lock;
  std::unordered_map<HGDIOBJ, TGdiObject> Objects;
  HGDIOBJ Next = FirstHandle;

  // Table() holds this as a function-local static, so the stock objects are added once, on first
  // use, before any handle is created.
  TObjectTable() { AddStock(); }

  // Put takes no lock and uses emplace, which keeps an existing entry rather than replacing it.
  void Put(HGDIOBJ Id, TGdiObject Obj) { Objects.emplace(Id, std::move(Obj)); }

  void AddStock() {
    auto brush = [&](int index, std::uint32_t style, COLORREF color) {
      TGdiObject o;
      o.Type = OBJ_BRUSH;
      o.Stock = true;
      o.Brush = LOGBRUSH{style, color, 0};
      Put(StockBase + index, o);
    };
    auto pen = [&](int index, std::uint32_t style, COLORREF color) {
      TGdiObject o;
      o.Type = OBJ_PEN;
      o.Stock = true;
      o.Pen = LOGPEN{style, TPoint{0, 0}, color};
      Put(StockBase + index, o);
    };
    // The height goes into lfHeight unchanged: positive values are cell heights, negative ones
    // character heights, as with LOGFONTW.
    auto font = [&](int index, const char* face, int height, int weight, std::uint8_t pitch) {
      TGdiObject o;
      o.Type = OBJ_FONT;
      o.Stock = true;
      o.Font.lfHeight = height;
      o.Font.lfWeight = weight;
      o.Font.lfPitchAndFamily = pitch;
      o.Font.SetFaceName(QString::fromLatin1(face));
      Put(StockBase + index, o);
    };
    brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
    brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
    brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
    brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
    brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
    brush(NULL_BRUSH, BS_NULL, 0);
    pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    pen(NULL_PEN, PS_NULL, 0);
    // Stock font heights are cell heights in pixels of a 96-dpi screen.
    font(OEM_FIXED_FONT, "Courier New", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    font(ANSI_FIXED_FONT, "Courier New", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    font(ANSI_VAR_FONT, "MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    font(SYSTEM_FONT, "System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    font(DEVICE_DEFAULT_FONT, "System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    font(SYSTEM_FIXED_FONT, "Courier New", 16, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    font(DEFAULT_GUI_FONT, "MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    TGdiObject bitmap;
    bitmap.Type = OBJ_BITMAP;
    bitmap.Stock = true;
    // The default bitmap is 1x1 monochrome, filled with colour-table index 0, which is black.
    QImage mono(1, 1, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    bitmap.Bitmap = std::make_shared<QImage>(mono);
    Put(DefaultBitmapId, bitmap);
  }

  // The loop skips ids still in use and any below FirstHandle, so created handles never land on a
  // stock id even after Next has come round.
  HGDIOBJ Add(TGdiObject Obj) {
    std::lock_guard guard(Lock);
    while (Objects.count(Next) || Next < FirstHandle)
      ++Next;
    const HGDIOBJ id = Next++;
    Objects.emplace(id, std::move(Obj));
    return id;
  }
};

TObjectTable& Table() {
  static TObjectTable table;
  return table;
}

HGDIOBJ AddObject(TGdiObject Obj) {
  return Table().Add(std::move(Obj));
}

} // namespace

namespace gdi_detail {

// The answer is a copy taken under the lock. An unknown handle gives a default-constructed object,
// whose Type matches none of the OBJ_ kinds that callers test.
TGdiObject Lookup(HGDIOBJ Object) {
  auto& t = Table();
  std::lock_guard guard(t.Lock);
  auto it = t.Objects.find(Object);
  return it == t.Objects.end() ? TGdiObject{} : it->second;
}

// Selection holds keep DeleteObject from erasing an object. A null or unknown handle is ignored,
// and Delta may be negative to release a hold.
void Hold(HGDIOBJ Object, int Delta) {
  if (!Object) return;
  auto& t = Table();
  std::lock_guard guard(t.Lock);
  auto it = t.Objects.find(Object);
  if (it != t.Objects.end()) it->second.Holds += Delta;
}

// The defaults are plain stock ids, so they are never erased and need no holds.
HFONT DefaultFont() {
  return StockBase + SYSTEM_FONT;
}
HPEN DefaultPen() {
  return StockBase + BLACK_PEN;
}
HBRUSH DefaultBrush() {
  return StockBase + WHITE_BRUSH;
}
HBITMAP DefaultBitmap() {
  return DefaultBitmapId;
}

} // namespace gdi_detail

HFONT CreateFontIndirectW(const LOGFONTW& LogFont) {
  TGdiObject o;
  o.Type = OBJ_FONT;
  o.Font = LogFont;
  // Writing 0 to the last slot guarantees the face name is terminated, whatever the caller passed.
  o.Font.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddObject(std::move(o));
}

HPEN CreatePenIndirect(const LOGPEN& LogPen) {
  // Styles above PS_ALTERNATE are rejected with 0. Only lopnWidth.X carries the width, so Y is
  // cleared.
  if ((LogPen.lopnStyle & PS_STYLE_MASK) > PS_ALTERNATE) return 0;
  TGdiObject o;
  o.Type = OBJ_PEN;
  o.Pen = LogPen;
  o.Pen.lopnWidth.Y = 0;
  return AddObject(std::move(o));
}

HPEN CreatePen(int Style, int Width, COLORREF Color) {
  return CreatePenIndirect(LOGPEN{std::uint32_t(Style), TPoint{Width, 0}, Color});
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& LogBrush) {
  TGdiObject o;
  o.Type = OBJ_BRUSH;
  o.Brush = LogBrush;
  // For a pattern brush, lbHatch carries a bitmap handle. Its top-left 8x8 is copied now, so later
  // changes to that bitmap, or deleting it, leave the brush as it is.
  switch (LogBrush.lbStyle) {
  case BS_SOLID:
  case BS_NULL:
    o.Brush.lbHatch = 0;
    break;
  case BS_HATCHED:
    if (LogBrush.lbHatch > HS_DIAGCROSS) return 0;
    break;
  case BS_PATTERN: {
    const TGdiObject bmp = gdi_detail::Lookup(HGDIOBJ(LogBrush.lbHatch));
    if (bmp.Type != OBJ_BITMAP || !bmp.Bitmap || bmp.Bitmap->isNull()) return 0;
    o.Pattern = std::make_shared<const QImage>(bmp.Bitmap->copy(0, 0, 8, 8));
    o.Brush.lbColor = 0;
    break;
  }
  default:
    return 0;
  }
  return AddObject(std::move(o));
}

HBRUSH CreateSolidBrush(COLORREF Color) {
  return CreateBrushIndirect(LOGBRUSH{BS_SOLID, Color, 0});
}

HBRUSH CreateHatchBrush(int Hatch, COLORREF Color) {
  // A negative hatch is refused here, before the cast to an unsigned value.
  if (Hatch < 0) return 0;
  return CreateBrushIndirect(LOGBRUSH{BS_HATCHED, Color, std::uintptr_t(Hatch)});
}

HBRUSH CreatePatternBrush(HBITMAP Bitmap) {
  return CreateBrushIndirect(LOGBRUSH{BS_PATTERN, 0, Bitmap});
}

HBITMAP CreateBitmap(int Width, int Height, unsigned Planes, unsigned BitCount, const void* Bits) {
  // Only one plane at 1 or 32 bits per pixel is accepted. A null Bits leaves the image filled with
  // zero.
  if (Width <= 0 || Height <= 0 || Planes != 1) return 0;
  QImage image;
  const auto* bytes = static_cast<const std::uint8_t*>(Bits);
  if (BitCount == 1) {
    image = QImage(Width, Height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(0);
    if (bytes) {
      // Source rows of a 1-bit bitmap are padded to 16-bit words, and only the meaningful bytes
      // are copied. For example, Width 20 gives stride 4 and rowBytes 3.
      const int stride = (Width + 15) / 16 * 2;
      const int rowBytes = (Width + 7) / 8;
      for (int y = 0; y < Height; ++y)
        std::memcpy(image.scanLine(y), bytes + y * stride, rowBytes);
    }
  } else if (BitCount == 32) {
    image = QImage(Width, Height, QImage::Format_RGB32);
    image.fill(0);
    if (bytes) {
      for (int y = 0; y < Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Width; ++x) {
          std::uint32_t v;
          // 32-bit rows are tightly packed (Width * 4 bytes). memcpy avoids an unaligned read, and
          // alpha is forced opaque.
          std::memcpy(&v, bytes + (std::size_t(y) * Width + x) * 4, 4);
          line[x] = 0xFF000000u | v;
        }
      }
    }
  } else {
    return 0;
  }
  return CreateBitmapFromImage(image);
}

HBITMAP CreateCompatibleBitmap(HDC, int Width, int Height) {
  if (Width <= 0 || Height <= 0) return 0;
  QImage image(Width, Height, QImage::Format_RGB32);
  // The device context is not used; the bitmap is always 32-bit and starts white.
  image.fill(Qt::white);
  return CreateBitmapFromImage(image);
}

HBITMAP CreateBitmapFromImage(const QImage& Image) {
  if (Image.isNull()) return 0;
  TGdiObject o;
  o.Type = OBJ_BITMAP;
  QImage copy = Image;
  // Every stored bitmap ends up as Mono, RGB32 or ARGB32_Premultiplied; other formats are
  // converted, choosing by whether they have alpha.
  if (copy.format() == QImage::Format_MonoLSB)
    copy = copy.convertToFormat(QImage::Format_Mono);
  else if (copy.format() != QImage::Format_Mono && copy.format() != QImage::Format_RGB32 &&
           copy.format() != QImage::Format_ARGB32_Premultiplied)
    copy = copy.convertToFormat(copy.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_RGB32);
  // detach gives the table its own pixel data instead of sharing the caller's implicitly shared
  // image.
  copy.detach();
  o.Bitmap = std::make_shared<QImage>(std::move(copy));
  return AddObject(std::move(o));
}

QImage GetBitmapImage(HBITMAP Bitmap) {
  const TGdiObject o = gdi_detail::Lookup(Bitmap);
  if (o.Type != OBJ_BITMAP || !o.Bitmap) return {};
  // A deep copy, so the caller cannot change the table's image through it.
  return o.Bitmap->copy();
}

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
  TGdiObject o;
  o.Type = OBJ_REGION;
  // Reversed corners are swapped. For example, (10, 5, 2, 1) becomes a rectangle at (2, 1) of size
  // 8 x 4.
  if (Right < Left) std::swap(Left, Right);
  if (Bottom < Top) std::swap(Top, Bottom);
  o.Region = QRegion(Left, Top, Right - Left, Bottom - Top);
  return AddObject(std::move(o));
}

HGDIOBJ GetStockObject(int Index) {
  // The handle is computed, not looked up: an index that passes these checks but has no stock
  // entry yields a handle that Lookup does not find.
  if (Index < 0 || Index > STOCK_LAST || Index == 9 || Index == DEFAULT_PALETTE) return 0;
  return StockBase + HGDIOBJ(Index);
}

// An unknown handle answers false. A stock object answers true but stays. A held object answers
// false and stays.
bool DeleteObject(HGDIOBJ Object) {
  auto& t = Table();
  std::lock_guard guard(t.Lock);
  auto it = t.Objects.find(Object);
  if (it == t.Objects.end()) return false;
  if (it->second.Stock) return true;
  if (it->second.Holds > 0) return false;
  t.Objects.erase(it);
  return true;
}

int GetObjectType(HGDIOBJ Object) {
  return gdi_detail::Lookup(Object).Type;
}

// Only fonts, pens and brushes can be read this way; other types answer 0.
int GetObjectW(HGDIOBJ Object, int Size, void* Buffer) {
  const TGdiObject o = gdi_detail::Lookup(Object);
  const void* source = nullptr;
  int size = 0;
  switch (o.Type) {
  case OBJ_FONT:
    source = &o.Font;
    size = int(sizeof(LOGFONTW));
    break;
  case OBJ_PEN:
    source = &o.Pen;
    size = int(sizeof(LOGPEN));
    break;
  case OBJ_BRUSH:
    source = &o.Brush;
    size = int(sizeof(LOGBRUSH));
    break;
  default:
    return 0;
  }
  // A null Buffer asks for the size. Otherwise at most Size bytes are copied (negative counts as
  // 0), and the count copied is returned.
  if (!Buffer) return size;
  const int n = std::min(size, std::max(Size, 0));
  std::memcpy(Buffer, source, std::size_t(n));
  return n;
}

bool GetLogFont(HFONT Font, LOGFONTW& LogFont) {
  const TGdiObject o = gdi_detail::Lookup(Font);
  if (o.Type != OBJ_FONT) return false;
  LogFont = o.Font;
  return true;
}

bool GetLogPen(HPEN Pen, LOGPEN& LogPen) {
  const TGdiObject o = gdi_detail::Lookup(Pen);
  if (o.Type != OBJ_PEN) return false;
  LogPen = o.Pen;
  return true;
}

bool GetLogBrush(HBRUSH Brush, LOGBRUSH& LogBrush) {
  const TGdiObject o = gdi_detail::Lookup(Brush);
  if (o.Type != OBJ_BRUSH) return false;
  LogBrush = o.Brush;
  return true;
}

// Stock objects are left out, so the count reflects only created objects still alive.
int GdiObjectCount() {
  auto& t = Table();
  std::lock_guard guard(t.Lock);
  int n = 0;
  for (const auto& [id, o] : t.Objects)
    if (!o.Stock) ++n;
  return n;
}

} // namespace platform
