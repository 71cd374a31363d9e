// Helpers of the page-file tests and of the fixture writer: a little-endian byte builder for
// hand-made files (older versions, damaged files), saving a page file to bytes, and a sample
// document that uses every drawing record.
#pragma once

#include "ryxcore/output/RyxFile.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/Streams.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <initializer_list>

#include <QStringList>
#include <ostream>

// Readable gtest output for Qt strings.
inline void PrintTo(const QString& Text, std::ostream* Os) {
  *Os << '"' << Text.toStdString() << '"';
}
inline void PrintTo(const QStringList& List, std::ostream* Os) {
  *Os << "{\n";
  for (const QString& line : List)
    *Os << "  \"" << line.toStdString() << "\"\n";
  *Os << "}";
}

namespace pagefile_test {

// Appends little-endian values.
struct TBytes {
  QByteArray Data;

  template <class T> TBytes& Put(T Value) {
    Data.append(reinterpret_cast<const char*>(&Value), sizeof Value);
    return *this;
  }
  TBytes& U8(int V) { return Put(std::uint8_t(V)); }
  TBytes& U16(int V) { return Put(std::uint16_t(V)); }
  TBytes& I16(int V) { return Put(std::int16_t(V)); }
  TBytes& I32(std::int32_t V) { return Put(V); }
  TBytes& F32(float V) { return Put(V); }
  TBytes& F64(double V) { return Put(V); }
  TBytes& Raw(const QByteArray& B) {
    Data.append(B);
    return *this;
  }
  TBytes& Zeros(int N) {
    Data.append(QByteArray(N, '\0'));
    return *this;
  }
  // A fixed-size single-byte text field, NUL-padded.
  TBytes& AnsiField(const QString& Text, int Size) {
    QByteArray b = platform::UnicodeToAnsi(Text).left(Size - 1);
    b.append(QByteArray(Size - b.size(), '\0'));
    return Raw(b);
  }
  TBytes& Utf16(const QString& Text) {
    return Raw(QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2));
  }
};

// The header and file info of a file below version 5 (116 + 10 bytes).
inline TBytes AnsiHead(float Version, int Pages, int Objects, int PpiX, int PpiY,
                       const QString& Description = QString()) {
  TBytes b;
  b.Raw("RYX").I32(ryx::RyxFileKey).F32(Version).I32(0).AnsiField(Description, 101);
  b.I32(Pages).U16(Objects).U16(PpiX).U16(PpiY);
  return b;
}

// A TRyxFilePrinterInfo: letter portrait, the given copies.
inline TBytes& PrinterInfo(TBytes& b, int Copies, bool WithCollation = true) {
  b.U16(1).U16(1).F64(11.0).F64(8.5).U16(100).U16(Copies).U16(7).I16(-4).U16(2).U16(1).U16(0).U16(
      2);
  if (WithCollation) b.U8(0);
  return b;
}

// An old font entry (kind 1, 50 bytes).
inline TBytes& AnsiFont(TBytes& b, const QString& Name, int Size, int Color = 0) {
  b.U16(ryx::RyxDiskFont).I32(Color).U16(Size).U8(0).U8(0).U8(0).U16(0).U16(400);
  b.U8(0).U8(0).U8(0).U8(0).U8(0).AnsiField(Name, 32);
  return b;
}

inline QByteArray SaveBytes(ryx::TRyxRyxFile& File) {
  platform::TMemoryStream out;
  File.SaveToStream(out);
  return QByteArray(static_cast<const char*>(out.Memory()), out.Size());
}

inline void LoadBytes(ryx::TRyxRyxFile& File, const QByteArray& Bytes) {
  platform::TMemoryStream in;
  in.WriteBuffer(Bytes.constData(), Bytes.size());
  File.LoadFromStream(in);
}

// A 2 x 2 pixel 24-bit bitmap file without a resolution of its own.
inline QByteArray TinyBmp() {
  TBytes b;
  const int rowBytes = 8; // 2 pixels x 3 bytes, padded to 4
  b.Raw("BM").I32(14 + 40 + rowBytes * 2).I32(0).I32(14 + 40);
  b.I32(40).I32(2).I32(2).U16(1).U16(24).I32(0).I32(rowBytes * 2).I32(0).I32(0).I32(0).I32(0);
  for (int row = 0; row < 2; ++row)
    b.U8(0).U8(0).U8(255).U8(255).U8(255).U8(255).U16(0);
  return b.Data;
}

// Records a three-page document at 300 pixels per inch that uses every drawing record.
inline void RecordSampleDocument(ryx::TRyxRyxFile& F) {
  F.SetPixelsPerInchX(300);
  F.SetPixelsPerInchY(300);
  F.SetDescription(QStringLiteral("Sample report"));
  F.BeginDoc();
  platform::TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetSize(12);
  platform::TPen pen;
  pen.SetWidth(3);
  pen.SetColor(platform::clNavy);
  platform::TBrush brush;
  brush.SetColor(platform::clYellow);
  F.SetFont(&font);
  F.SetPen(&pen);
  F.SetBrush(&brush);
  F.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  F.Textout(300, 300, QStringLiteral("Hello"));
  F.MoveTo(300, 600);
  F.LineTo(900, 600);
  F.PTextout(300, 900, u"Counted");
  F.ExtTextout(300, 1200, platform::ETO_CLIPPED, platform::Rect(300, 1200, 900, 1260), u"Extended");
  F.TextRect(platform::Rect(300, 1500, 900, 1560), 300, 1500, QStringLiteral("Clipped"));
  F.FillRect(platform::Rect(300, 1800, 600, 1900));
  F.Rectangle(300, 2100, 900, 2400);
  F.RoundRect(300, 2700, 900, 3000, 60, 60);
  F.NewPage();
  F.Ellipse(300, 300, 900, 600);
  F.ShadeRect(platform::Rect(300, 900, 600, 1200), ryx::spMedium);
  F.SetBkColor(platform::clBtnFace);
  F.TextJustify(platform::Rect(300, 1500, 1200, 1560), 300, 1500, QStringLiteral("a b c"), false,
                platform::Rect(300, 1500, 1200, 1560));
  platform::TMemoryStream bmp;
  const QByteArray tiny = TinyBmp();
  bmp.WriteBuffer(tiny.constData(), tiny.size());
  F.DrawBitmap(300, 1800, bmp);
  F.StretchDrawBitmap(platform::Rect(600, 1800, 900, 2100), bmp);
  F.DrawCheckBox(platform::Rect(300, 2400, 360, 2460), ryx::rcsCheck, platform::clRed, 3);
  F.NewPage();
  F.DrawShapeType(ryx::dtPie, 300, 300, 900, 900, 900, 600, 600, 300);
  const platform::TPoint points[] = {{300, 1200}, {600, 1500}, {900, 1200}};
  F.PolyDrawType(ryx::ptPolygon, points, 3);
  F.Print3of9Barcode(300, 1800, 900, 150, 10, 25, true, false, QStringLiteral("RYX123"));
  F.Print2of5Barcode(300, 2100, 900, 150, 3, 8, false, false, QStringLiteral("123456"));
  platform::TMemoryStream rtf;
  const QByteArray text = "{\\rtf1 Hello}";
  rtf.WriteBuffer(text.constData(), text.size());
  F.RtfDraw(platform::Rect(300, 2400, 900, 2700), rtf, 0, -1, true);
  F.EndDoc();
}

} // namespace pagefile_test
