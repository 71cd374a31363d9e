// Pictures: the abstract TGraphic and its kinds. TBitmap holds a device-independent bitmap (its
// DIB bytes as loaded, and the pixels as a QImage for its canvas) and draws through
// StretchDIBits, so a page that records the call replays it identically. TIcon reads icon files
// and draws their best image; TMetafile keeps placeable Windows metafiles and enhanced metafiles
// as bytes and plays them into the target rectangle; TRasterImage reads the formats of Qt's image
// readers (PNG, GIF, JPEG...), with TPngImage, TGIFImage and TJPEGImage accepting one format each
// and TWICImage any of them.
//
// Icon file layout (little-endian): ICONDIR (6 bytes: reserved u16 = 0, type u16 = 1, count u16),
// count ICONDIRENTRY of 16 bytes (width u8 (0 = 256), height u8 (0 = 256), colour count u8,
// reserved u8, planes u16, bit count u16, bytes u32, offset u32 from the file start); each image
// is a PNG file or a DIB whose header height counts the colour rows and the 1-bit mask rows
// (twice the icon's height), the mask (1 = transparent, rows padded to 4 bytes) after the colour
// rows.
//
// Metafile headers read here: the placeable header (22 bytes: key u32 0x9AC6CDD7, hmf u16,
// bounding box left/top/right/bottom i16, units per inch u16, reserved u32, checksum u16 = XOR of
// the ten preceding u16 words) followed by the 18-byte metafile header (size in 16-bit words u32
// at offset 6); the enhanced header (type u32 = 1, size u32, bounds 4 x i32 (device pixels),
// frame 4 x i32 (0.01 mm), signature u32 " EMF" at 40, version u32, file size u32 at 48).
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Persistent.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

namespace platform {

class TCanvas;
class TStream;

class TGraphic : public TPersistent {
  RYX_CLASS(TGraphic, TPersistent)
public:
  TGraphic() = default;
  ~TGraphic() override;

  // Natural size in pixels (0 when empty).
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int Value);
  virtual void SetHeight(int Value);
  virtual bool Empty() const = 0;
  // Bytes of memory the picture holds: its decoded pixels and the file bytes it keeps.
  virtual std::int64_t MemoryBytes() const { return 0; }
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);

  // Draws the picture stretched into Rect (logical units of the canvas's context).
  virtual void Draw(TCanvas* Canvas, const TRect& Rect) = 0;

  // Reads the picture from the stream's position to its end (LoadFromBytes of those bytes).
  virtual void LoadFromStream(TStream& Stream);
  // Reads the picture from its file's bytes; malformed data raises EInvalidGraphic naming the
  // format and the problem, and leaves the graphic unchanged.
  virtual void LoadFromBytes(QByteArrayView Bytes) = 0;
  // Writes the picture in its file format at the stream's position.
  virtual void SaveToStream(TStream& Stream) = 0;
  void LoadFromFile(const QString& FileName);
  void SaveToFile(const QString& FileName);

  // Fired after the picture changed.
  TNotifyEvent OnChange;

protected:
  friend class TPicture;
  // The picture's value in a form file (after its class name): the file's bytes; bitmaps and
  // metafiles put their length (u32) in front, see their overrides.
  virtual void ReadData(TStream& Stream);
  virtual void WriteData(TStream& Stream);
  void Changed();
  bool FTransparent = false;
};

RYX_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit,
         pfCustom)

class TBitmapCanvas;

// A bitmap. Loaded from a BMP file it keeps the file's DIB (header, colour table and pixel rows)
// untouched and draws exactly those bytes; drawing on its Canvas turns it into a new DIB of its
// PixelFormat when it is next drawn or saved.
class TBitmap : public TGraphic {
  RYX_CLASS(TBitmap, TGraphic)
public:
  TBitmap();
  ~TBitmap() override;

  void Assign(TPersistent* Source) override;

  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  // New pixels are white; the DIB is made afresh.
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  void SetSize(int Width, int Height);
  bool Empty() const override { return FImage.isNull(); }
  std::int64_t MemoryBytes() const override {
    return FImage.sizeInBytes() + FDibInfo.size() + FDibBits.size();
  }
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value);
  bool Monochrome() const { return FPixelFormat == pf1bit; }
  void SetMonochrome(bool Value);
  // The colour drawn transparent when Transparent is set: the bottom-left pixel's colour unless
  // set (clDefault).
  TColor TransparentColor() const;
  void SetTransparentColor(TColor Value);

  // A canvas painting on the pixels (created on first use, owned by the bitmap).
  TCanvas* Canvas();
  // The pixels (top-down).
  const QImage& Image() const;
  // Replaces the pixels (the pixel format follows the image's depth).
  void SetImage(const QImage& Image);
  // The DIB drawn and saved: header with colour table, and the pixel rows.
  QByteArray DibInfo() const;
  QByteArray DibBits() const;

  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  // A BMP file: BITMAPFILEHEADER then the DIB (see platform/gdi/Dib.h).
  void LoadFromBytes(QByteArrayView Bytes) override;
  void SaveToStream(TStream& Stream) override;

protected:
  // u32 length of the BMP file, then the file.
  void ReadData(TStream& Stream) override;
  void WriteData(TStream& Stream) override;

private:
  friend class TBitmapCanvas;
  void ReleaseCanvasHandle() const;
  void PixelsChanging();
  void EnsureDib() const;
  void Resize(int Width, int Height);

  mutable QImage FImage;
  TPixelFormat FPixelFormat = pfDevice;
  TColor FTransparentColor = clDefault;
  // The DIB as loaded or as last made from the pixels; empty when the pixels changed since.
  mutable QByteArray FDibInfo;
  mutable QByteArray FDibBits;
  std::unique_ptr<TBitmapCanvas> FCanvas;
};

// An icon: the file's bytes, drawn with its best image (the largest, then the deepest).
class TIcon : public TGraphic {
  RYX_CLASS(TIcon, TGraphic)
public:
  TIcon();
  ~TIcon() override;

  void Assign(TPersistent* Source) override;

  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  bool Empty() const override { return FImage.isNull(); }
  std::int64_t MemoryBytes() const override { return FImage.sizeInBytes() + FData.size(); }
  // The image drawn (ARGB, top-down).
  const QImage& Image() const { return FImage; }
  // Number of images in the file.
  int ImageCount() const { return FImageCount; }

  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  void LoadFromBytes(QByteArrayView Bytes) override;
  void SaveToStream(TStream& Stream) override;

private:
  QByteArray FData;
  QImage FImage;
  int FImageCount = 0;
};

// A metafile: a placeable Windows metafile or an enhanced metafile, kept as its bytes.
class TMetafile : public TGraphic {
  RYX_CLASS(TMetafile, TGraphic)
public:
  TMetafile();
  ~TMetafile() override;

  void Assign(TPersistent* Source) override;

  // Pixels at the screen's resolution: MulDiv(MMWidth, ScreenPixelsPerInch(), 2540).
  int Width() const override;
  int Height() const override;
  std::int64_t MemoryBytes() const override { return FData.size(); }
  bool Empty() const override { return FData.isEmpty(); }
  // The picture's frame in 0.01 mm.
  int MMWidth() const { return FMMWidth; }
  int MMHeight() const { return FMMHeight; }
  bool Enhanced() const { return FEnhanced; }
  // Placeable metafiles: units per inch of the bounding box (0 for enhanced ones).
  int Inch() const { return FInch; }
  const QByteArray& Data() const { return FData; }

  // Plays the metafile stretched into Rect on the canvas's context.
  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  void LoadFromBytes(QByteArrayView Bytes) override;
  void SaveToStream(TStream& Stream) override;

protected:
  // u32 length counting itself and the metafile, then the metafile.
  void ReadData(TStream& Stream) override;
  void WriteData(TStream& Stream) override;

private:
  QByteArray FData;
  bool FEnhanced = false;
  int FMMWidth = 0;
  int FMMHeight = 0;
  int FInch = 0;
};

// A picture read by Qt's image readers. It keeps the file's bytes (saved unchanged) and the
// decoded image (drawn stretched, alpha blended).
class TRasterImage : public TGraphic {
  RYX_CLASS(TRasterImage, TGraphic)
public:
  TRasterImage();
  ~TRasterImage() override;

  void Assign(TPersistent* Source) override;

  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  bool Empty() const override { return FImage.isNull(); }
  std::int64_t MemoryBytes() const override { return FImage.sizeInBytes() + FData.size(); }
  const QImage& Image() const { return FImage; }
  // Replaces the picture (it is saved in the kind's format, PNG for the general kind).
  void SetImage(const QImage& Image);
  // The format read ("PNG", "GIF", "JPEG"...), upper case; empty when nothing is loaded.
  QString Format() const { return FFormat; }

  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  void LoadFromBytes(QByteArrayView Bytes) override;
  void SaveToStream(TStream& Stream) override;

protected:
  // The one format this kind accepts (upper case), empty for any format Qt reads.
  virtual QString RequiredFormat() const { return QString(); }

private:
  QByteArray FData;
  QImage FImage;
  QString FFormat;
};

class TPngImage : public TRasterImage {
  RYX_CLASS(TPngImage, TRasterImage)
protected:
  QString RequiredFormat() const override { return QStringLiteral("PNG"); }
};

class TGIFImage : public TRasterImage {
  RYX_CLASS(TGIFImage, TRasterImage)
protected:
  QString RequiredFormat() const override { return QStringLiteral("GIF"); }
};

class TJPEGImage : public TRasterImage {
  RYX_CLASS(TJPEGImage, TRasterImage)
protected:
  QString RequiredFormat() const override { return QStringLiteral("JPEG"); }
};

// Any format Qt's image readers recognise (BMP, ICO, PNG, GIF, JPEG...).
class TWICImage : public TRasterImage {
  RYX_CLASS(TWICImage, TRasterImage)
};

// The graphic kind whose files begin with these bytes: "BM" a bitmap, an enhanced-metafile
// header (type 1, " EMF" at offset 40) or the placeable-metafile key a metafile, an icon
// directory (0, 1) an icon, PNG, GIF and JPEG signatures their kinds; null for anything else.
TClass GraphicClassOf(QByteArrayView Data);

} // namespace platform
