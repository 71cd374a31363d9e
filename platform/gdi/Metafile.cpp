// Metafile playback. The player keeps the file's own coordinate frame and converts every
// coordinate, pen width and font height into the target rectangle in the context's logical units,
// so a picture plays the same under any mapping of the context. Objects the file creates are
// GDI objects of the process table, deleted when playback ends.
#include "platform/gdi/Metafile.h"

#include "platform/gdi/Dib.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {

// Reads a little-endian 16-bit value with no bounds check; every caller has already made sure At +
// 2 lies within B.
std::uint16_t U16(QByteArrayView B, qsizetype At) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(B.data()) + At;
  return std::uint16_t(p[0] | (p[1] << 8));
}
// Builds the value from two 16-bit halves, low half first, so four bytes at At must be readable.
std::uint32_t U32(QByteArrayView B, qsizetype At) {
  return std::uint32_t(U16(B, At)) | (std::uint32_t(U16(B, At + 2)) << 16);
}

// Windows-1252 characters 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each byte becomes exactly one UTF-16 unit, so the string has as many characters as there are
// bytes; bytes 0x80..0x9F go through the table and every other byte keeps its own value.
QString FromAnsi(QByteArrayView Bytes) {
  QString s;
  s.reserve(Bytes.size());
  for (char c : Bytes) {
    const auto b = std::uint8_t(c);
    s.append(QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b)));
  }
  return s;
}

// Coordinates from a file are held to +-2^30, so that the widths and heights made of them stay
// within 32 bits too.
constexpr std::int64_t CoordinateLimit = (std::int64_t(1) << 30) - 1;

// Example: 3000000000 becomes 1073741823 and -3000000000 becomes -1073741823.
int Clamped(std::int64_t V) {
  return int(std::clamp<std::int64_t>(V, -CoordinateLimit, CoordinateLimit));
}

// Maps the picture's frame onto the target rectangle (logical units of the context).
struct TFrameMap {
  double FrameX = 0, FrameY = 0, FrameW = 1, FrameH = 1;
  TRect Target;

  // The scale is negative when the target or the frame runs backwards, which mirrors the picture;
  // the length functions below take its magnitude so widths and radii stay positive.
  double ScaleX() const { return Target.Width() / FrameW; }
  double ScaleY() const { return Target.Height() / FrameH; }
  // Example: frame X 0 and width 1000 onto a target from 100 to 600 gives a scale of 0.5, so file
  // x 200 lands at 100 + 200 * 0.5 = 200.
  int X(double V) const { return Rounded(Target.Left + (V - FrameX) * ScaleX()); }
  int Y(double V) const { return Rounded(Target.Top + (V - FrameY) * ScaleY()); }
  int LenX(double V) const { return Rounded(V * std::abs(ScaleX())); }
  int LenY(double V) const { return Rounded(V * std::abs(ScaleY())); }

  // Rounded halves away from zero and held to +-2^30 (a file's coordinates may be anything).
  static int Rounded(double V) {
    // NaN has no nearest integer, so it becomes 0; the clamp to +-4e18 keeps llround within the
    // range of long long, and infinities end at the coordinate limit.
    if (std::isnan(V)) return 0;
    return Clamped(std::llround(std::clamp(V, -4e18, 4e18)));
  }
};

// Common part of both players: object slots, created objects and the end of playback.
class TPlayerBase {
public:
  // Nothing is saved until Begin; Kind only prefixes error messages.
  TPlayerBase(TDeviceContext& Dc, const char* Kind) : FDc(Dc), FKind(Kind) {}
  // Runs after a thrown failure as well as at the end. Restoring to the state saved by Begin first
  // puts back the caller's selections and settings, so the file's objects are no longer selected
  // in the context when they are deleted.
  ~TPlayerBase() {
    FDc.RestoreDC(FSaved);
    for (HGDIOBJ h : FCreated)
      DeleteObject(h);
  }

  // FSaved is the save depth the file starts from; RestoreDC records are kept above it so a file
  // cannot pop the caller's own states.
  void Begin() { FSaved = FDc.SaveDC(); }

protected:
  [[noreturn]] void Fail(const QString& Message) const {
    throw EGdiError(QLatin1String(FKind) + QStringLiteral(": ") + Message);
  }

  // A zero handle (a failed creation) is not recorded, and the set makes recording the same handle
  // twice harmless.
  HGDIOBJ Remember(HGDIOBJ H) {
    if (H) FCreated.insert(H);
    return H;
  }

  // Deletes a file object: first the stock object of its kind goes into the context if the
  // object is selected there.
  void Forget(HGDIOBJ H) {
    if (!H) return;
    const int type = GetObjectType(H);
    // The replacement is chosen by kind: SYSTEM_FONT for fonts, BLACK_PEN for pens and WHITE_BRUSH
    // for every other kind.
    if (FDc.GetCurrentObject(type) == H) {
      FDc.SelectObject(GetStockObject(type == OBJ_FONT  ? SYSTEM_FONT
                                      : type == OBJ_PEN ? BLACK_PEN
                                                        : WHITE_BRUSH));
    }
    // The handle stays in FCreated when deletion fails, so the destructor tries again after the
    // context is restored.
    if (DeleteObject(H)) FCreated.erase(H);
  }

  TDeviceContext& FDc;
  const char* FKind;
  int FSaved = 0;
  std::unordered_set<HGDIOBJ> FCreated;
};

// ---------------------------------------------------------------------------------------------
// Windows metafiles

constexpr int PlaceableSize = 22;
constexpr int WmfHeaderSize = 18;

class TWmfPlayer : public TPlayerBase {
public:
  // Until the file sets a window, the frame is the target's own size at origin 0, so file units
  // map one to one onto the target.
  TWmfPlayer(TDeviceContext& Dc, QByteArrayView Data, const TRect& Target)
      : TPlayerBase(Dc, "WMF"), FData(Data) {
    FMap.Target = Target;
    SetFrame(0, 0, Target.Width(), Target.Height()); // until the file names its window
  }

  void Play() {
    qsizetype at = 0;
    // A placeable header's bounding box (signed 16-bit left, top, right, bottom at bytes 6..12)
    // becomes the frame; e.g. 0, 0, 2000, 1000 maps a 2000 by 1000 picture onto the target.
    if (IsPlaceableMetafile(FData)) {
      if (FData.size() < PlaceableSize) Fail(QStringLiteral("placeable header is truncated"));
      const auto l = std::int16_t(U16(FData, 6)), t = std::int16_t(U16(FData, 8));
      const auto r = std::int16_t(U16(FData, 10)), b = std::int16_t(U16(FData, 12));
      SetFrame(l, t, r - l, b - t);
      at = PlaceableSize;
    }
    if (FData.size() < at + WmfHeaderSize)
      Fail(QStringLiteral("header is truncated at byte %1").arg(at));
    const std::uint16_t type = U16(FData, at);
    const std::uint16_t headerWords = U16(FData, at + 2);
    // The standard header starts with a type of 1 or 2 and its own size in 16-bit words, which
    // must be 9 (18 bytes).
    if ((type != 1 && type != 2) || headerWords != 9)
      Fail(QStringLiteral("header at byte %1 is not a metafile header").arg(at));
    // The header's object count (the word at offset 10) sizes the slot table; AddObject grows it
    // when the file creates more.
    FSlots.assign(U16(FData, at + 10), 0);
    at += WmfHeaderSize;
    // The context is saved only after both headers are accepted.
    Begin();
    while (at < FData.size()) {
      // Each record starts with its size in 16-bit words (32 bits) and a 16-bit function number.
      if (at + 6 > FData.size()) Fail(QStringLiteral("record at byte %1 is truncated").arg(at));
      const std::uint32_t words = U32(FData, at);
      const std::uint16_t function = U16(FData, at + 4);
      // At least 3 words cover the record's own head; the product is taken in 64 bits so a huge
      // word count cannot wrap. Example: 5 words at byte 18 need 10 bytes from there.
      if (words < 3 || std::uint64_t(words) * 2 > std::uint64_t(FData.size() - at))
        Fail(QStringLiteral("record at byte %1 has a size of %2 words, %3 bytes remain")
                 .arg(at)
                 .arg(words)
                 .arg(FData.size() - at));
      // Function 0 ends playback; bytes after it are not read.
      if (function == 0) break;
      // FRecord bounds every parameter read by W, D and Bytes to this one record.
      FRecord = FData.sliced(at, qsizetype(words) * 2);
      FRecordAt = at;
      Record(function);
      at += qsizetype(words) * 2;
    }
  }

private:
  // A zero extent would make the scale a division by zero, so it is taken as 1.
  void SetFrame(double X, double Y, double W, double H) {
    FMap.FrameX = X;
    FMap.FrameY = Y;
    FMap.FrameW = W == 0 ? 1 : W;
    FMap.FrameH = H == 0 ? 1 : H;
  }

  // Parameter word I of the record (after size and function).
  int W(int I) const {
    // Parameter words follow the 6-byte record head and are read as signed 16-bit values; a read
    // past the record's end fails naming its function and position.
    const qsizetype at = 6 + 2 * qsizetype(I);
    if (at + 2 > FRecord.size())
      Fail(QStringLiteral("record 0x%1 at byte %2 is too short")
               .arg(U16(FRecord, 4), 4, 16, QLatin1Char('0'))
               .arg(FRecordAt));
    return std::int16_t(U16(FRecord, at));
  }
  std::uint32_t D(int I) const {
    // Both words pass through W, so a dword at the record's end is bounds-checked too; the first
    // word is the low half.
    return std::uint16_t(W(I)) | (std::uint32_t(std::uint16_t(W(I + 1))) << 16);
  }
  QByteArrayView Bytes(int FirstWord, qsizetype Count) const {
    const qsizetype at = 6 + 2 * qsizetype(FirstWord);
    // A negative count fails as well as one that runs past the record.
    if (Count < 0 || at + Count > FRecord.size())
      Fail(QStringLiteral("record 0x%1 at byte %2 is too short")
               .arg(U16(FRecord, 4), 4, 16, QLatin1Char('0'))
               .arg(FRecordAt));
    return FRecord.sliced(at, Count);
  }

  int X(int V) const { return FMap.X(V); }
  int Y(int V) const { return FMap.Y(V); }

  // A new object takes the lowest free slot, as the file's numbering expects: a freed slot
  // before the slots never used, found without walking the table.
  void AddObject(HGDIOBJ H) {
    if (!Remember(H)) return; // nothing made: the slot stays free
    // Example: with slots 0, 1 and 2 filled and 1 deleted, the next object takes 1 and the one
    // after takes 3.
    std::size_t slot = FNeverUsed;
    if (!FFreed.empty()) {
      slot = FFreed.top();
      FFreed.pop();
    } else {
      ++FNeverUsed;
    }
    // FNeverUsed grows by one at a time, so a new slot is at most one past the table's end and
    // push_back keeps slot numbers equal to positions.
    if (slot == FSlots.size())
      FSlots.push_back(H);
    else
      FSlots[slot] = H;
  }
  // Only called for a slot that Slot found filled, so Index lies below FNeverUsed, as FFreed
  // requires.
  void FreeSlot(std::size_t Index) {
    FSlots[Index] = 0;
    FFreed.push(Index);
  }
  HGDIOBJ Slot(int Index) const {
    // Negative, out-of-range and empty slots all give 0, which callers treat as nothing to select
    // or delete.
    return Index >= 0 && std::size_t(Index) < FSlots.size() ? FSlots[std::size_t(Index)] : 0;
  }

  std::vector<TPoint> Points(int FirstWord, int Count) const {
    // The points must lie in the record before room is made for them.
    if (Count > 0) Bytes(FirstWord, 4 * qsizetype(Count));
    // A negative count gives no points.
    std::vector<TPoint> pts(std::size_t(std::max(Count, 0)));
    for (int i = 0; i < Count; ++i)
      pts[std::size_t(i)] = {X(W(FirstWord + 2 * i)), Y(W(FirstWord + 2 * i + 1))};
    return pts;
  }

  // Parameters are stored in reverse order, so the call's last argument is word 0; e.g. a
  // rectangle's left is word 3 and its bottom word 0.
  void Record(std::uint16_t Function) {
    switch (Function) {
    case 0x020B: // SetWindowOrg(y, x)
      // The frame origin becomes (x, y) = (word 1, word 0); the extents are kept.
      SetFrame(W(1), W(0), FMap.FrameW, FMap.FrameH);
      break;
    case 0x020C: // SetWindowExt(y, x)
      // A zero extent becomes 1 in SetFrame; a negative one mirrors the picture.
      SetFrame(FMap.FrameX, FMap.FrameY, W(1), W(0));
      break;
    case 0x020D: // SetViewportOrg: the target rectangle stands for the viewport
    case 0x020E: // SetViewportExt
    case 0x0103: // SetMapMode: the frame already maps the picture
      break;
    case 0x0102:
      FDc.SetBkMode(W(0));
      break;
    case 0x0201:
      FDc.SetBkColor(D(0));
      break;
    case 0x0209:
      FDc.SetTextColor(D(0));
      break;
    case 0x012E:
      FDc.SetTextAlign(std::uint16_t(W(0)));
      break;
    case 0x0104:
      FDc.SetROP2(W(0));
      break;
    case 0x0106:
      FDc.SetPolyFillMode(W(0));
      break;
    case 0x0214:
      FDc.MoveToEx(X(W(1)), Y(W(0)));
      break;
    case 0x0213:
      FDc.LineTo(X(W(1)), Y(W(0)));
      break;
    case 0x041B:
      FDc.Rectangle(X(W(3)), Y(W(2)), X(W(1)), Y(W(0)));
      break;
    case 0x0418:
      FDc.Ellipse(X(W(3)), Y(W(2)), X(W(1)), Y(W(0)));
      break;
    case 0x061C:
      // The corner sizes are lengths, so they are scaled without the origin shift.
      FDc.RoundRect(X(W(5)), Y(W(4)), X(W(3)), Y(W(2)), FMap.LenX(W(1)), FMap.LenY(W(0)));
      break;
    case 0x0817:
    case 0x0830:
    case 0x081A: {
      // In file order these are the bounding box followed by the start and end points, each mapped
      // through the frame.
      const int a[8] = {X(W(7)), Y(W(6)), X(W(5)), Y(W(4)), X(W(3)), Y(W(2)), X(W(1)), Y(W(0))};
      if (Function == 0x0817)
        FDc.Arc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      else if (Function == 0x0830)
        FDc.Chord(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      else
        FDc.Pie(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      break;
    }
    case 0x0324:
    case 0x0325: {
      const int n = W(0);
      const auto pts = Points(1, n);
      if (Function == 0x0324)
        FDc.Polygon(pts.data(), n);
      else
        FDc.Polyline(pts.data(), n);
      break;
    }
    case 0x0538: { // PolyPolygon(count, counts..., points)
      const int polys = W(0);
      // The counts must lie in the record before the vector for them is made.
      if (polys > 0) Bytes(1, 2 * qsizetype(polys));
      std::vector<int> counts(std::size_t(std::max(polys, 0)));
      int total = 0;
      // Counts are 16-bit, so even 32767 polygons of 32767 points keep total within int.
      for (int i = 0; i < polys; ++i) {
        const int count = W(1 + i);
        if (count < 0)
          Fail(QStringLiteral("record 0x0538 at byte %1 has a polygon of %2 points")
                   .arg(FRecordAt)
                   .arg(count));
        total += counts[std::size_t(i)] = count;
      }
      // Example: 2 polygons of 3 and 4 points put the 7 points at word 3, so the record needs 28
      // more bytes from there.
      const auto pts = Points(1 + polys, total);
      FDc.PolyPolygon(pts.data(), counts.data(), polys);
      break;
    }
    case 0x0521: { // TextOut(count, string, y, x)
      const int n = std::max(W(0), 0);
      const QString text = FromAnsi(Bytes(1, n));
      // The string is padded to whole words: 5 bytes take words 1..3, so y is word 4 and x word 5.
      const int after = 1 + (n + 1) / 2;
      FDc.TextOutW(X(W(after + 1)), Y(W(after)), text);
      break;
    }
    case 0x0A32: { // ExtTextOut(y, x, count, options, [rect], string, [dx])
      const int y = W(0), x = W(1), n = std::max(W(2), 0);
      const std::uint32_t options = std::uint16_t(W(3));
      int at = 4;
      TRect rect;
      // The rectangle is present only when one of these options is set; it is stored left, top,
      // right, bottom and moves the string from word 4 to word 8.
      const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
      if (hasRect) {
        rect = TRect{X(W(4)), Y(W(5)), X(W(6)), Y(W(7))};
        at = 8;
      }
      const QString text = FromAnsi(Bytes(at, n));
      at += (n + 1) / 2;
      std::vector<int> dx;
      // Spacing is used only when all n values fit in the record; otherwise the font's own
      // advances apply. Example: 3 characters without a rectangle put the values at words 6..8,
      // which needs 6 + 2 * 9 = 24 bytes.
      if (6 + 2 * qsizetype(at + n) <= FRecord.size()) {
        for (int i = 0; i < n; ++i)
          dx.push_back(FMap.LenX(W(at + i)));
      }
      FDc.ExtTextOutW(X(x), Y(y), options, hasRect ? &rect : nullptr, text,
                      dx.empty() ? nullptr : dx.data());
      break;
    }
    case 0x001E:
      // The save lands above FSaved, so a matching RestoreDC record can undo it.
      FDc.SaveDC();
      break;
    case 0x0127: { // RestoreDC: only states the file saved itself
      const int n = W(0);
      // fileDepth counts the file's own saves still open. Example: FSaved 2 and two file saves
      // give 2; n = -1 pops one state, n = 1 restores state FSaved + 1 = 3 (the file's first
      // save), and n = 3 or -3 is ignored.
      const int fileDepth = FDc.SaveDepth() - FSaved;
      if (n < 0 && -n <= fileDepth)
        FDc.RestoreDC(n);
      else if (n > 0 && n <= fileDepth)
        FDc.RestoreDC(FSaved + n);
      break;
    }
    case 0x0416:
    case 0x0415: {
      const int l = X(W(3)), t = Y(W(2)), r = X(W(1)), b = Y(W(0));
      if (Function == 0x0416)
        FDc.IntersectClipRect(l, t, r, b);
      else
        FDc.ExcludeClipRect(l, t, r, b);
      break;
    }
    case 0x02FA: { // CreatePenIndirect(style, width x, width y, color)
      // Only the x width is used, scaled as a length; the colour is the dword at words 3 and 4.
      LOGPEN pen{std::uint16_t(W(0)), TPoint{FMap.LenX(W(1)), 0}, D(3)};
      AddObject(CreatePenIndirect(pen));
      break;
    }
    case 0x02FC: { // CreateBrushIndirect(style, color, hatch)
      const std::uint32_t style = std::uint16_t(W(0));
      LOGBRUSH brush{style, D(1), std::uint16_t(W(3))};
      // Only solid, null and hatched brushes are built from the record; BS_PATTERN and every style
      // above BS_HATCHED become a solid 0x808080 brush.
      if (style == BS_PATTERN || style > BS_HATCHED) brush = LOGBRUSH{BS_SOLID, 0x808080, 0};
      // A failed creation leaves the slot free, since AddObject takes no slot for a zero handle.
      AddObject(CreateBrushIndirect(brush));
      break;
    }
    case 0x02FB: { // CreateFontIndirect: 16-bit LOGFONT with an ANSI face name
      LOGFONTW f;
      // The sign of the height (character versus cell height) is kept and only its size is scaled;
      // escapement and orientation are angles and pass unchanged.
      f.lfHeight = W(0) < 0 ? -FMap.LenY(-W(0)) : FMap.LenY(W(0));
      f.lfWidth = FMap.LenX(std::abs(W(1)));
      f.lfEscapement = W(2);
      f.lfOrientation = W(3);
      f.lfWeight = W(4);
      // The eight flag bytes follow the five height-to-weight words, at words 5..8.
      const QByteArrayView b = Bytes(5, 8);
      f.lfItalic = std::uint8_t(b[0]);
      f.lfUnderline = std::uint8_t(b[1]);
      f.lfStrikeOut = std::uint8_t(b[2]);
      f.lfCharSet = std::uint8_t(b[3]);
      f.lfOutPrecision = std::uint8_t(b[4]);
      f.lfClipPrecision = std::uint8_t(b[5]);
      f.lfQuality = std::uint8_t(b[6]);
      f.lfPitchAndFamily = std::uint8_t(b[7]);
      // The face name starts after the 18-byte fixed part, at record byte 24, and is read up to 32
      // bytes or the record's end, cut at its first NUL; SetFaceName then keeps at most 31
      // characters.
      const qsizetype room = std::min<qsizetype>(32, FRecord.size() - 6 - 18);
      QByteArrayView face = room > 0 ? Bytes(9, room) : QByteArrayView();
      const qsizetype nul = face.indexOf('\0');
      f.SetFaceName(FromAnsi(nul >= 0 ? face.first(nul) : face));
      AddObject(CreateFontIndirectW(f));
      break;
    }
    case 0x012D:
      // An empty or unknown slot is ignored.
      if (HGDIOBJ h = Slot(W(0))) FDc.SelectObject(h);
      break;
    case 0x01F0: {
      const int index = W(0);
      if (HGDIOBJ h = Slot(index)) {
        // Forget swaps in a stock object first when this one is selected; the slot then becomes
        // free for the next object.
        Forget(h);
        FreeSlot(std::size_t(index));
      }
      break;
    }
    case 0x0F43: // StretchDIB(rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB)
    case 0x0B41: { // DibStretchBlt(rop, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB)
      // StretchDIB carries one more word (the colour use) before the source height, so its fields
      // start at word 3 instead of 2; the raster operation is the dword at words 0 and 1.
      const int o = Function == 0x0F43 ? 3 : 2;
      const std::uint32_t rop = D(0);
      const int srcH = W(o), srcW = W(o + 1), ySrc = W(o + 2), xSrc = W(o + 3);
      const int destH = W(o + 4), destW = W(o + 5), yDest = W(o + 6), xDest = W(o + 7);
      // Example: for 0x0B41 the eight fields end at word 9, so the bitmap starts at word 10,
      // record byte 26.
      const qsizetype dibAt = 6 + 2 * qsizetype(o + 8);
      if (dibAt >= FRecord.size()) { // no bitmap: a pattern operation
        FDc.PatBlt(X(xDest), Y(yDest), FMap.LenX(destW), FMap.LenY(destH), rop);
        break;
      }
      const QByteArrayView dib = FRecord.sliced(dibAt);
      const TDibInfo info = ReadDibInfo(dib);
      // The pixel data follows the bitmap's info block of InfoSize bytes.
      const QImage image = DibToImage(dib, dib.sliced(info.InfoSize));
      // Rows of a bottom-up bitmap count from the bottom. Example: Height 100, ySrc 10 and srcH 20
      // give image row 70 as the top.
      const int top = info.TopDown ? ySrc : info.Height - ySrc - srcH;
      const TRect src = Bounds(xSrc, top, srcW, srcH);
      const int x0 = X(xDest), y0 = Y(yDest);
      // Both corners are mapped separately, so a mirrored frame flips the image.
      FDc.StretchImage(TRect{x0, y0, X(xDest + destW), Y(yDest + destH)}, image, &src, rop);
      break;
    }
    default:
      break; // records the player does not know are skipped
    }
  }

  QByteArrayView FData;
  QByteArrayView FRecord;
  qsizetype FRecordAt = 0;
  TFrameMap FMap;
  std::vector<HGDIOBJ> FSlots;
  // Slots below FNeverUsed that were freed again; the slots from FNeverUsed on were never filled.
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> FFreed;
  std::size_t FNeverUsed = 0;
};

// ---------------------------------------------------------------------------------------------
// Enhanced metafiles

constexpr std::uint32_t EmrHeader = 1;
constexpr std::uint32_t EmrEof = 14;
constexpr std::uint32_t EmfSignature = 0x464D4520; // " EMF"

class TEmfPlayer : public TPlayerBase {
public:
  TEmfPlayer(TDeviceContext& Dc, QByteArrayView Data, const TRect& Target)
      : TPlayerBase(Dc, "EMF"), FData(Data) {
    // The frame is set in Play from the header.
    FMap.Target = Target;
  }

  void Play() {
    // 88 bytes reach the last header field read below, the reference device's size in millimetres.
    if (FData.size() < 88) Fail(QStringLiteral("header is truncated (%1 bytes)").arg(FData.size()));
    if (U32(FData, 0) != EmrHeader || U32(FData, 40) != EmfSignature)
      Fail(QStringLiteral("no header record at byte 0"));
    // The frame in reference device pixels: rclFrame (0.01 mm) through the reference device's
    // pixels per millimetre.
    const double devW = std::int32_t(U32(FData, 72)), devH = std::int32_t(U32(FData, 76));
    const double mmW = std::int32_t(U32(FData, 80)), mmH = std::int32_t(U32(FData, 84));
    const double fl = std::int32_t(U32(FData, 24)), ft = std::int32_t(U32(FData, 28));
    const double fr = std::int32_t(U32(FData, 32)), fb = std::int32_t(U32(FData, 36));
    // Example: a reference device 1920 pixels and 508 mm wide gives 1920 / 50800 pixels per 0.01
    // mm, so a frame 10000 wide becomes about 378 pixels.
    if (devW > 0 && devH > 0 && mmW > 0 && mmH > 0 && fr > fl && fb > ft) {
      const double sx = devW / (mmW * 100), sy = devH / (mmH * 100);
      FMap.FrameX = fl * sx;
      FMap.FrameY = ft * sy;
      FMap.FrameW = (fr - fl) * sx;
      FMap.FrameH = (fb - ft) * sy;
    } else {
      const double bl = std::int32_t(U32(FData, 8)), bt = std::int32_t(U32(FData, 12));
      const double br = std::int32_t(U32(FData, 16)), bb = std::int32_t(U32(FData, 20));
      FMap.FrameX = bl;
      FMap.FrameY = bt;
      FMap.FrameW = std::max(1.0, br - bl + 1);
      FMap.FrameH = std::max(1.0, bb - bt + 1);
    }
    Begin();
    // Playback starts at byte 0, so the header is dispatched as a record too and skipped there.
    qsizetype at = 0;
    while (at < FData.size()) {
      if (at + 8 > FData.size()) Fail(QStringLiteral("record at byte %1 is truncated").arg(at));
      const std::uint32_t type = U32(FData, at);
      const std::uint32_t size = U32(FData, at + 4);
      // Sizes are in bytes, at least the 8-byte head and a multiple of 4; the comparison is in 64
      // bits so any 32-bit size is tested without wrapping.
      if (size < 8 || size % 4 != 0 || size > std::uint64_t(FData.size() - at))
        Fail(QStringLiteral("record at byte %1 has a size of %2 bytes, %3 remain")
                 .arg(at)
                 .arg(size)
                 .arg(FData.size() - at));
      FRecord = FData.sliced(at, size);
      FRecordAt = at;
      // The end-of-file record stops playback; later bytes are not read.
      if (type == EmrEof) break;
      Record(type);
      at += size;
    }
  }

private:
  // The file's own window and viewport, applied before FMap; SaveDC records push it and RestoreDC
  // records bring it back.
  struct TMapping {
    int MapMode = MM_TEXT;
    double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
    double VpOrgX = 0, VpOrgY = 0, VpExtX = 1, VpExtY = 1;
  };

  // Offsets below are from the record's start, whose first 8 bytes are type and size; any read
  // beyond the record fails.
  void Need(qsizetype Bytes) const {
    if (Bytes > FRecord.size())
      Fail(QStringLiteral("record %1 at byte %2 is too short").arg(U32(FRecord, 0)).arg(FRecordAt));
  }
  std::int32_t I(qsizetype At) const {
    Need(At + 4);
    return std::int32_t(U32(FRecord, At));
  }
  std::uint32_t U(qsizetype At) const { return std::uint32_t(I(At)); }
  std::int16_t S(qsizetype At) const {
    Need(At + 2);
    return std::int16_t(U16(FRecord, At));
  }

  // MM_TEXT moves by the origins only; every other mode also scales by viewport extent over window
  // extent.
  bool Scaled() const { return FM.MapMode != MM_TEXT; }
  double DevX(double X) const {
    // Example: window origin 0 and extent 1000, viewport origin 10 and extent 500 put x 200 at 200
    // * 0.5 + 10 = 110 before the frame map.
    return Scaled() ? (X - FM.WinOrgX) * FM.VpExtX / FM.WinExtX + FM.VpOrgX
                    : X - FM.WinOrgX + FM.VpOrgX;
  }
  double DevY(double Y) const {
    return Scaled() ? (Y - FM.WinOrgY) * FM.VpExtY / FM.WinExtY + FM.VpOrgY
                    : Y - FM.WinOrgY + FM.VpOrgY;
  }
  int X(double V) const { return FMap.X(DevX(V)); }
  int Y(double V) const { return FMap.Y(DevY(V)); }
  int LenX(double V) const {
    // Lengths use only the size of the extent ratio, without origins or sign.
    return FMap.LenX(Scaled() ? V * std::abs(FM.VpExtX / FM.WinExtX) : V);
  }
  int LenY(double V) const {
    return FMap.LenY(Scaled() ? V * std::abs(FM.VpExtY / FM.WinExtY) : V);
  }

  HGDIOBJ Handle(std::uint32_t Index) const {
    // An index with the high bit set names a stock object by its low 31 bits; an index the file
    // never filled gives 0.
    if (Index & 0x80000000u) return GetStockObject(int(Index & 0x7FFFFFFF));
    auto it = FObjects.find(Index);
    return it == FObjects.end() ? 0 : it->second;
  }
  void Put(std::uint32_t Index, HGDIOBJ H) {
    // Reusing an index deletes the object held there, unless it names a stock object, so only the
    // newest object per index stays alive; a failed creation stores 0.
    Remember(H);
    if (HGDIOBJ old = Handle(Index); old && !(Index & 0x80000000u)) Forget(old);
    FObjects[Index] = H;
  }

  // Reads left, top, right and bottom at record bytes 8..20 and hands them on mapped.
  template <class Fn> void Box(Fn&& Call) { Call(X(I(8)), Y(I(12)), X(I(16)), Y(I(20))); }

  std::vector<TPoint> Points(qsizetype At, std::uint32_t Count, bool Short) const {
    // Points are 16-bit pairs (4 bytes each) or 32-bit pairs (8 bytes each).
    const qsizetype each = Short ? 4 : 8;
    // The count is checked against the bytes left after At before the vector is made. Example: a
    // 100-byte record with 16-bit points at byte 28 holds at most 72 / 4 = 18.
    if (Count > std::uint32_t((FRecord.size() - std::min(At, FRecord.size())) / each))
      Fail(QStringLiteral("record %1 at byte %2 holds fewer than %3 points")
               .arg(U32(FRecord, 0))
               .arg(FRecordAt)
               .arg(Count));
    std::vector<TPoint> pts(Count);
    for (std::uint32_t i = 0; i < Count; ++i) {
      const qsizetype p = At + qsizetype(i) * each;
      pts[i] = Short ? TPoint{X(S(p)), Y(S(p + 2))} : TPoint{X(I(p)), Y(I(p + 4))};
    }
    return pts;
  }

  void Record(std::uint32_t Type) {
    switch (Type) {
    case EmrHeader:
      break;
    case 9: // SETWINDOWEXTEX
      // Zero extents are ignored so the divisions in DevX and DevY stay finite.
      if (I(8) && I(12)) FM.WinExtX = I(8), FM.WinExtY = I(12);
      break;
    // Types 10 and 12 set the window and viewport origins, 11 the viewport extent and 17 the
    // mapping mode; all of them change only FM, never the context.
    case 10:
      FM.WinOrgX = I(8), FM.WinOrgY = I(12);
      break;
    case 11:
      if (I(8) && I(12)) FM.VpExtX = I(8), FM.VpExtY = I(12);
      break;
    case 12:
      FM.VpOrgX = I(8), FM.VpOrgY = I(12);
      break;
    case 17:
      FM.MapMode = I(8);
      break;
    case 18:
      FDc.SetBkMode(I(8));
      break;
    case 19:
      FDc.SetPolyFillMode(I(8));
      break;
    case 20:
      FDc.SetROP2(I(8));
      break;
    case 22:
      FDc.SetTextAlign(U(8));
      break;
    case 24:
      FDc.SetTextColor(U(8));
      break;
    case 25:
      FDc.SetBkColor(U(8));
      break;
    case 27:
      FDc.MoveToEx(X(I(8)), Y(I(12)));
      break;
    case 54:
      FDc.LineTo(X(I(8)), Y(I(12)));
      break;
    case 33:
      FDc.SaveDC();
      // The mapping is pushed with each save so a restore brings back the coordinates in force at
      // that save.
      FMappings.push_back(FM);
      break;
    case 34: {
      const int n = I(8);
      const int depth = int(FMappings.size());
      // A positive n counts from the first file save, zero or a negative n back from the newest:
      // with 3 saves, n = -1 gives 3, n = -3 gives 1, and n = 0 gives 4, which is ignored.
      const int index = n > 0 ? n : depth + n + 1;
      // The context must still hold that many states above FSaved, so the player's own save is
      // never popped. Example: restoring save 1 of 3 pops 3 states and keeps no mappings.
      if (index >= 1 && index <= depth && FDc.SaveDepth() - FSaved >= depth - index + 1) {
        FDc.RestoreDC(-(depth - index + 1));
        FM = FMappings[std::size_t(index - 1)];
        FMappings.resize(std::size_t(index - 1));
      }
      break;
    }
    case 43:
      Box([&](int l, int t, int r, int b) { FDc.Rectangle(l, t, r, b); });
      break;
    case 42:
      Box([&](int l, int t, int r, int b) { FDc.Ellipse(l, t, r, b); });
      break;
    case 44:
      // The corner's width and height at bytes 24 and 28 are lengths, scaled without origins.
      Box([&](int l, int t, int r, int b) { FDc.RoundRect(l, t, r, b, LenX(I(24)), LenY(I(28))); });
      break;
    case 45:
    case 46:
    case 47: {
      const int a[8] = {X(I(8)),  Y(I(12)), X(I(16)), Y(I(20)),
                        X(I(24)), Y(I(28)), X(I(32)), Y(I(36))};
      if (Type == 45)
        FDc.Arc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      else if (Type == 46)
        FDc.Chord(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      else
        FDc.Pie(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      break;
    }
    case 3:
    case 4:
    case 86:
    case 87: { // POLYGON, POLYLINE, POLYGON16, POLYLINE16: bounds, count, points
      // After the 16-byte bounds the count sits at byte 24 and the points start at 28; types 86
      // and 87 store 16-bit points.
      const std::uint32_t n = U(24);
      const auto pts = Points(28, n, Type >= 86);
      if (Type == 3 || Type == 86)
        FDc.Polygon(pts.data(), int(n));
      else
        FDc.Polyline(pts.data(), int(n));
      break;
    }
    case 8:
    case 91: { // POLYPOLYGON(16): bounds, polygon count, point count, counts, points
      const std::uint32_t polys = U(24), total = U(28);
      if (polys > std::uint32_t(FRecord.size() / 4))
        Fail(QStringLiteral("record %1 at byte %2 holds fewer than %3 polygon counts")
                 .arg(Type)
                 .arg(FRecordAt)
                 .arg(polys));
      std::vector<int> counts(polys);
      // The sum is made in 64 bits and must equal the stated total, so the points read below are
      // exactly those the polygons use.
      std::uint64_t sum = 0;
      for (std::uint32_t i = 0; i < polys; ++i)
        sum += counts[i] = I(32 + 4 * qsizetype(i));
      if (sum != total)
        Fail(QStringLiteral("record %1 at byte %2 counts %3 points, its polygons %4")
                 .arg(Type)
                 .arg(FRecordAt)
                 .arg(total)
                 .arg(sum));
      const auto pts = Points(32 + 4 * qsizetype(polys), total, Type == 91);
      FDc.PolyPolygon(pts.data(), counts.data(), int(polys));
      break;
    }
    case 84: { // EXTTEXTOUTW: bounds, mode, scales, then the text record
      // The text block starts at byte 36, after the bounds, graphics mode and two scale factors;
      // its string and spacing offsets are from the record's start.
      const qsizetype t = 36;
      const int x = I(t), y = I(t + 4);
      const std::uint32_t n = U(t + 8), off = U(t + 12), options = U(t + 16);
      // The rectangle is always read but passed on only when ETO_OPAQUE or ETO_CLIPPED is set.
      const TRect rect{X(I(t + 20)), Y(I(t + 24)), X(I(t + 28)), Y(I(t + 32))};
      const std::uint32_t offDx = U(t + 36);
      // The string must lie wholly in the record; 64-bit sums keep any 32-bit offset and count
      // from wrapping.
      if (std::uint64_t(off) + std::uint64_t(n) * 2 > std::uint64_t(FRecord.size()))
        Fail(QStringLiteral("text of record 84 at byte %1 lies outside it").arg(FRecordAt));
      QString text(qsizetype(n), Qt::Uninitialized);
      // UTF-16 units are copied as they are.
      for (std::uint32_t i = 0; i < n; ++i)
        text[i] = QChar(U16(FRecord, off + 2 * i));
      std::vector<int> dx;
      // Spacing is used only when its offset is set and all n values fit; otherwise the font's own
      // advances apply.
      if (offDx && std::uint64_t(offDx) + std::uint64_t(n) * 4 <= std::uint64_t(FRecord.size())) {
        for (std::uint32_t i = 0; i < n; ++i)
          dx.push_back(LenX(I(offDx + 4 * i)));
      }
      const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
      FDc.ExtTextOutW(X(x), Y(y), options, hasRect ? &rect : nullptr, text,
                      dx.empty() ? nullptr : dx.data());
      break;
    }
    case 37:
      // Stock indices resolve directly, so a file may select stock objects it never created.
      if (HGDIOBJ h = Handle(U(8))) FDc.SelectObject(h);
      break;
    case 40: {
      const std::uint32_t index = U(8);
      // Stock indices and unknown indices are ignored.
      if (HGDIOBJ h = Handle(index); h && !(index & 0x80000000u)) {
        Forget(h);
        FObjects.erase(index);
      }
      break;
    }
    case 38: { // CREATEPEN: index, LOGPEN
      // The index is at byte 8, the style at 12, the width's x at 16 (scaled as a length) and the
      // colour at 24; the width's y at 20 is not read.
      LOGPEN pen{U(12), TPoint{LenX(I(16)), 0}, U(24)};
      Put(U(8), CreatePenIndirect(pen));
      break;
    }
    case 39: { // CREATEBRUSHINDIRECT: index, LOGBRUSH32
      LOGBRUSH brush{U(12), U(16), U(20)};
      // As in Windows metafiles, styles other than solid, null and hatched become a solid 0x808080
      // brush.
      if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_NULL && brush.lbStyle != BS_HATCHED)
        brush = LOGBRUSH{BS_SOLID, 0x808080, 0};
      Put(U(8), CreateBrushIndirect(brush));
      break;
    }
    case 82: { // EXTCREATEFONTINDIRECTW: index, LOGFONTW (and more)
      // The record must hold the whole 92-byte LOGFONTW after the index; bytes after it are not
      // read.
      Need(12 + 92);
      LOGFONTW f = LogFontFromBytes(FRecord.sliced(12, 92));
      // A zero height or width keeps its default meaning; otherwise the height's sign is kept and
      // its size scaled through the file's mapping and the frame.
      if (f.lfHeight) f.lfHeight = f.lfHeight < 0 ? -LenY(-f.lfHeight) : LenY(f.lfHeight);
      if (f.lfWidth) f.lfWidth = LenX(std::abs(f.lfWidth));
      Put(U(8), CreateFontIndirectW(f));
      break;
    }
    case 30:
    case 29: {
      const int l = X(I(8)), t = Y(I(12)), r = X(I(16)), b = Y(I(20));
      if (Type == 30)
        FDc.IntersectClipRect(l, t, r, b);
      else
        FDc.ExcludeClipRect(l, t, r, b);
      break;
    }
    case 81: { // STRETCHDIBITS
      // Fields sit at fixed offsets after the 16-byte bounds: destination and source positions,
      // source size, the info and bits offsets and sizes, the raster operation at 68 and the
      // destination size at 72.
      const int xDest = I(24), yDest = I(28), xSrc = I(32), ySrc = I(36);
      const int cxSrc = I(40), cySrc = I(44);
      const std::uint32_t offBmi = U(48), cbBmi = U(52), offBits = U(56), cbBits = U(60);
      const std::uint32_t rop = U(68);
      const int cxDest = I(72), cyDest = I(76);
      // Both blocks must lie in the record; the sums are taken in 64 bits so any 32-bit offset and
      // size are tested without wrapping.
      if (std::uint64_t(offBmi) + cbBmi > std::uint64_t(FRecord.size()) ||
          std::uint64_t(offBits) + cbBits > std::uint64_t(FRecord.size()))
        Fail(QStringLiteral("bitmap of record 81 at byte %1 lies outside it").arg(FRecordAt));
      const QByteArrayView info = FRecord.sliced(offBmi, cbBmi);
      const TDibInfo dib = ReadDibInfo(info);
      const QImage image = DibToImage(info, FRecord.sliced(offBits, cbBits));
      // The file's values are any 32-bit numbers: the sums are made in 64 bits and held in range.
      const std::int64_t top =
          dib.TopDown ? ySrc : std::int64_t(dib.Height) - std::int64_t(ySrc) - cySrc;
      const TRect src{Clamped(xSrc), Clamped(top), Clamped(std::int64_t(xSrc) + cxSrc),
                      Clamped(top + cySrc)};
      // The far destination corner is summed in double so a 32-bit origin plus extent cannot
      // overflow before the frame map clamps it.
      FDc.StretchImage(
          TRect{X(xDest), Y(yDest), X(double(xDest) + cxDest), Y(double(yDest) + cyDest)}, image,
          &src, rop);
      break;
    }
    default:
      break; // records the player does not know are skipped
    }
  }

  QByteArrayView FData;
  QByteArrayView FRecord;
  qsizetype FRecordAt = 0;
  TFrameMap FMap;
  TMapping FM;
  std::vector<TMapping> FMappings;
  // Objects by the file's index; Handle answers indices with the high bit from the stock objects
  // instead of this map.
  std::map<std::uint32_t, HGDIOBJ> FObjects;
};

} // namespace

bool IsPlaceableMetafile(QByteArrayView Data) {
  // The first four bytes are compared, little-endian, with PlaceableMetafileKey.
  return Data.size() >= 4 && U32(Data, 0) == PlaceableMetafileKey;
}

bool IsEnhancedMetafile(QByteArrayView Data) {
  // 44 bytes reach the signature at byte 40; the first record's type must also be the header type
  // 1.
  return Data.size() >= 44 && U32(Data, 0) == EmrHeader && U32(Data, 40) == EmfSignature;
}

void PlayWmf(TDeviceContext& Dc, QByteArrayView Data, const TRect& Target) {
  // If Play throws, the player's destructor still restores the context and deletes what the file
  // created before the error reaches the caller.
  TWmfPlayer player(Dc, Data, Target);
  player.Play();
}

void PlayEmf(TDeviceContext& Dc, QByteArrayView Data, const TRect& Target) {
  TEmfPlayer player(Dc, Data, Target);
  player.Play();
}

void PlayMetafile(TDeviceContext& Dc, QByteArrayView Data, const TRect& Target) {
  // The enhanced test comes first; a plain Windows metafile is recognised by the same header test
  // Play applies (type 1 or 2, a header of 9 words).
  if (IsEnhancedMetafile(Data)) return PlayEmf(Dc, Data, Target);
  if (IsPlaceableMetafile(Data) || (Data.size() >= WmfHeaderSize &&
                                    (U16(Data, 0) == 1 || U16(Data, 0) == 2) && U16(Data, 2) == 9))
    return PlayWmf(Dc, Data, Target);
  throw EGdiError(
      QStringLiteral("Metafile: the data is neither a Windows nor an enhanced metafile"));
}

} // namespace platform
