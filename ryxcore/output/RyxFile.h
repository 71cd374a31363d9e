// Sources and targets of pages. TRyxFile is the common base (record stream, page index, printer
// setup, playback scale); TRyxRyxFile is the page file: the recorder that the output canvas
// writes drawing records into, the writer of the ".ryx" file, its loader and the player that
// replays a page on a device context or hands its records to an export filter. The byte layout
// of the file is described in RyxTypes.h. The targets that print or show pages (TRyxPrinter,
// TRyxDeviceContext) and the holder TRyxFiler build on this unit in their own section below.
//
// Untrusted files: the loader and the player check every count, size and offset against the
// bytes that remain and raise platform::EReadError naming the offset and the value that does not
// fit; a file that is no page file raises "ERROR: not an RYX file", a newer version "This RYX
// File Version is not supported" (platform::Exception). Writers refuse values that do not fit
// their field with ERyxFileRange instead of writing a corrupt file.
#pragma once

#include "ryxcore/output/RyxSetup.h"
#include "ryxcore/output/RyxStr.h"
#include "ryxcore/output/RyxTypes.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TFont;
class TPen;
class TBrush;
class TGraphic;
class TStream;
class TMemoryStream;
} // namespace platform

namespace ryx {

class TRyxExportFilter;

// A value that does not fit its field of the page file (a coordinate beyond 16 bits, a pool of
// more than 32767 entries, a record stream beyond 2 GiB...).
class ERyxFileRange : public platform::ERangeError {
public:
  using ERangeError::ERangeError;
};

// ---------------------------------------------------------------------------------------------
// TRyxFile: the common base of page sources and targets

// The offset of a page's first record in the record stream.
struct TRyxPagePosition {
  std::int32_t Pos = 0;
};

class TRyxFile : public platform::TPersistent {
  RYX_CLASS(TRyxFile, platform::TPersistent)
public:
  // No record stream, no pages, a default printer setup, scales 100 %, origin 0.
  TRyxFile();
  ~TRyxFile() override;

  // A source's Send, SendPage and SendPages call these on their target. Abstract here.
  virtual void LoadRyxFile(TRyxFile* Source);
  virtual void LoadPage(TRyxFile* Source, int Page);
  virtual void LoadPages(TRyxFile* Source, int StartPage, int EndPage);
  virtual void LoadFromFile(const QString& FileName);
  virtual void LoadFromStream(platform::TStream& LoadStream);
  virtual void Send(TRyxFile* Target);
  virtual void SendPage(TRyxFile* Target, int Page);
  virtual void SendPages(TRyxFile* Target, int StartPage, int EndPage);
  virtual void SaveToFile(const QString& FileName);
  virtual void SaveToStream(platform::TStream& SaveStream);
  virtual void PlayPage(platform::HDC DC, int Page);
  // Frees the record stream and empties the page index.
  virtual void Clear();

  TRyxStream* Stream() const { return FStream.get(); }
  const std::vector<TRyxPagePosition>& Pages() const { return FPages; }
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TRyxPrinterSetup& RyxPrinterSetup() const { return *FRyxPrinterSetup; }
  // Copies Value into the owned setup.
  void SetRyxPrinterSetup(const TRyxPrinterSetup& Value);
  // Playback scale, percent.
  int HorzScale() const { return FHorzScale; }
  void SetHorzScale(int Value) { FHorzScale = Value; }
  int VertScale() const { return FVertScale; }
  void SetVertScale(int Value) { FVertScale = Value; }
  // Page origin a printer target stores for each printed page (file pixels); not used here.
  int OrgX() const { return FOrgX; }
  void SetOrgX(int Value) { FOrgX = Value; }
  int OrgY() const { return FOrgY; }
  void SetOrgY(int Value) { FOrgY = Value; }
  bool SetOrigin() const { return FSetOrigin; }
  void SetSetOrigin(bool Value) { FSetOrigin = Value; }
  bool IgnorePrinterSettings() const { return FIgnorePrinterSettings; }
  void SetIgnorePrinterSettings(bool Value) { FIgnorePrinterSettings = Value; }
  const QString& ExceptionText() const { return FExceptionText; }

protected:
  std::unique_ptr<TRyxStream> FStream;
  std::vector<TRyxPagePosition> FPages;
  std::unique_ptr<TRyxPrinterSetup> FRyxPrinterSetup;
  int FHorzScale = 100;
  int FVertScale = 100;
  int FOrgX = 0;
  int FOrgY = 0;
  bool FSetOrigin = false;
  bool FIgnorePrinterSettings = false;
  QString FExceptionText;
};

// ---------------------------------------------------------------------------------------------
// TRyxRyxFile: the page file

enum TRyxRyxFileObjectTypes : std::uint8_t { rotNone, rotBrush, rotFont, rotPen };

// One entry of the object pool: a font, pen or brush description, and for playback the device
// objects made from it (only while a page is played).
class TRyxRyxFileObject : public platform::TObject {
  RYX_CLASS(TRyxRyxFileObject, platform::TObject)
public:
  TRyxRyxFileObject();
  ~TRyxRyxFileObject() override;

  TRyxRyxFileObjectTypes ObjectType = rotNone;
  platform::HFONT SelectFont = 0;
  platform::HBRUSH SelectBrush = 0;
  platform::HPEN SelectPen = 0;
  TRyxLogPen LogPen;
  TRyxLogBrush LogBrush;
  TRyxLogFont LogFont;

  // Makes the entry's device object for a device of PixelsPerInchY (font heights) unless made.
  void CreateObject(int PixelsPerInchY);
  // The font description for a device of PixelsPerInchY (its height in that device's pixels).
  platform::LOGFONTW DeviceLogFont(int PixelsPerInchY) const;
  // Deletes the device object and the platform object, leaving both unmade.
  void DeleteObject();
  // The platform object of the entry (made on demand after CreateObject; null for another kind).
  platform::TFont* Font();
  platform::TPen* Pen();
  platform::TBrush* Brush();

  // Pool equality: fonts compare their first 18 bytes and their names up to the NUL (case
  // matters); pens all 8 bytes; brushes all 5.
  bool FontSame(const TRyxLogFont& lf) const;
  bool PenSame(const TRyxLogPen& lp) const;
  bool BrushSame(const TRyxLogBrush& lb) const;
  // Writes the stored kind code and the description (kind 0 alone for rotNone).
  void Write(platform::TStream& Str) const;

private:
  int FPixelsPerInchY = 0;
  std::unique_ptr<platform::TFont> FFont;
  std::unique_ptr<platform::TPen> FPen;
  std::unique_ptr<platform::TBrush> FBrush;
};

// A handler of an application's own record code: reads its payload with the file's Read
// operations and draws on Handle.
using TRyxRecordPrintEvent = void (*)(platform::HDC Handle, class TRyxRyxFile* RyxFile);

// Appends a record type; the first registration of a code wins.
void RyxAddRecordType(std::int16_t RecordType, TRyxRecordPrintEvent RecordPrintEvent);
// Forgets the registered record types (for tests and unloading).
void RyxClearRecordTypes();

class TRyxRyxFile : public TRyxFile {
  RYX_CLASS(TRyxRyxFile, TRyxFile)
public:
  TRyxRyxFile();
  ~TRyxRyxFile() override;

  // Discards record stream, pages, pool, user data and the selection indexes.
  void Clear() override;

  // ----- recording -------------------------------------------------------------------------

  // Starts a new document (discarding everything, user data included) with page 1 open.
  void BeginDoc();
  // Ends the open page and opens the next one, re-selecting the current font, pen and brush.
  void NewPage();
  // Ends the document; with CreateFile it writes the complete file to FileName (to a temporary
  // name first, then renamed over it, so a failed write keeps an old file). The document is
  // complete before the file is written: after a failure it is not lost and can still be saved
  // (with the settings it started with), played or printed.
  void EndDoc();

  // Write the complete file: SaveToStream from the stream's current position, SaveToFile to a
  // temporary name renamed over FileName when complete. Both raise EInvalidOperation while the
  // file is being recorded or when it was loaded from a version below 5 (its records cannot be
  // put into a version-5 file unchanged).
  void SaveToStream(platform::TStream& SaveStream) override;
  void SaveToFile(const QString& FileName) override;

  // Pool operations: each pools the description and writes a record 4 selecting it.
  void SetFont(platform::TFont* Font);
  void SetLogFont(platform::TFont* Font, const platform::LOGFONTW& LogFont);
  void SetPen(platform::TPen* Pen);
  void SetBrush(platform::TBrush* Brush);

  // Drawing writers, one record each, in file pixels.
  void SetTextAlign(std::uint16_t Flags);
  void Textout(int X, int Y, const QString& Text);
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  void PTextout(int X, int Y, QStringView Text);
  void ExtTextout(int X, int Y, std::uint16_t Options, const platform::TRect& Rect,
                  QStringView Text);
  void TextRect(const platform::TRect& Rect, int X, int Y, const QString& Text);
  void FillRect(const platform::TRect& Rect);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  // Pictures are saved in their own format; a graphic that saves no bytes writes no record.
  void Draw(int X, int Y, platform::TGraphic* Graphic);
  void StretchDraw(const platform::TRect& Rect, platform::TGraphic* Graphic);
  void ShadeRect(const platform::TRect& Rect, TRyxShadePercent Shade);
  void SetBkColor(int bkColor);
  void TextJustify(const platform::TRect& Rect, int X, int Y, const QString& Text,
                   bool EndParagraph, const platform::TRect& FullRect);
  // The stream is written whole from its start.
  void DrawBitmap(int X, int Y, platform::TStream& Stream);
  void StretchDrawBitmap(const platform::TRect& Rect, platform::TStream& Stream);
  void RtfDraw(const platform::TRect& Rect, platform::TStream& Stream, int StartPos, int EndPos,
               bool SetDefFont);
  void DrawCheckBox(const platform::TRect& Rect, TRyxCheckStyle CheckStyle, platform::TColor Color,
                    int Thickness);
  void DrawShapeType(TRyxDrawType dt, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4,
                     int Y4);
  void PolyDrawType(TRyxPolyType pt, const platform::TPoint* Points, int Count);
  void Print3of9Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth,
                        bool Inches, bool Vertical, const QString& BarData);
  void Print2of5Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth,
                        bool Inches, bool Vertical, const QString& BarData);

  // ----- primitives at the record stream's position ------------------------------------------
  // Writers refuse values outside their field (ERyxFileRange); readers raise EReadError naming
  // the offset and What when the record stream ends early or a length does not fit.

  void WriteType(std::uint16_t Code);
  void WriteWord(int Value);
  void WriteSmallInt(int Value);
  void WriteLongInt(std::int32_t Value);
  void WriteBoolean(bool Value);
  void WriteRect(const platform::TRect& Rect);
  // A version-5 string.
  void WriteString(const QString& S);
  // LongInt 2 x Len, then Len UTF-16 units of S.
  void WritePChar(const char16_t* S, int Len);
  // LongInt size, then the stream from its start.
  void WriteStream(platform::TStream& S);
  // A record 100 with the 37 bytes of pi.
  void WritePrinterInfo(const TRyxFilePrinterInfo& pi);

  std::uint16_t ReadType(const char* What = "a record code");
  std::uint16_t ReadWord(const char* What = "a Word");
  std::int16_t ReadSmallInt(const char* What = "a SmallInt");
  std::int32_t ReadLongInt(const char* What = "a LongInt");
  bool ReadBoolean(const char* What = "a Boolean");
  // Read sign-extended to 32 bits, not scaled.
  platform::TRect ReadRect(const char* What = "a rectangle");
  // A string by the file's version rules.
  QString ReadString(const char* What = "a string");
  // LongInt n, then n bytes of UTF-16LE (n div 2 units).
  QString ReadPChar(const char* What = "a counted text");
  // LongInt size, then that many bytes appended to Dest.
  void ReadStream(platform::TStream& Dest, const char* What = "a stream");
  // The 37 bytes of a record 100 (code already read) into RyxFilePrinterInfo.
  void ReadPrinterInfo();

  // ----- loading and playing -----------------------------------------------------------------

  // Replaces the content by the page file in LoadStream (from its position 0).
  void LoadFromStream(platform::TStream& LoadStream) override;
  void LoadFromFile(const QString& FileName) override;
  // Draws page Page (1-based) on DC, or hands its records to the export filter. Each page
  // starts with no font, pen or brush selected and leaves the stream position as it was.
  void PlayPage(platform::HDC DC, int Page) override;
  // Plays one record whose code has been read; the payload is read at the stream's position.
  void PlayRecord(std::uint16_t RecType, platform::HDC DC);
  // The printer settings of one page into APS; false when the page holds none.
  bool GetPagePrinterInfo(TRyxPrinterSetup& APS, int Page);

  // Sources hand pages to targets.
  void LoadRyxFile(TRyxFile* Source) override;
  void LoadPage(TRyxFile* Source, int Page) override;
  void LoadPages(TRyxFile* Source, int StartPage, int EndPage) override;
  void Send(TRyxFile* Target) override;
  void SendPage(TRyxFile* Target, int Page) override;
  void SendPages(TRyxFile* Target, int StartPage, int EndPage) override;

  // ----- properties --------------------------------------------------------------------------

  double PercentDone() const { return FPercentDone; }
  void SetPercentDone(double Value) { FPercentDone = static_cast<float>(Value); }
  // Pixels of the paper at the file's resolution.
  int PageWidth() const;
  int PageHeight() const;
  int PixelsPerInchX() const { return RyxFileInfo.PixelsPerInchX; }
  int PixelsPerInchY() const { return RyxFileInfo.PixelsPerInchY; }
  // 1 to 65535 pixels per inch; anything else raises ERyxFileRange.
  void SetPixelsPerInchX(int Value);
  void SetPixelsPerInchY(int Value);
  const QString& Description() const { return FDescription; }
  void SetDescription(const QString& Value) { FDescription = Value; }
  platform::TMemoryStream& UserStream() const { return *FUserStream; }
  // Empties the user stream and copies Value from its position to its end.
  void SetUserStream(platform::TStream& Value);
  bool Running() const { return FRunning; }
  bool CreateFile() const { return FCreateFile; }
  void SetCreateFile(bool Value) { FCreateFile = Value; }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  int ObjectCount() const { return static_cast<int>(FObjects.size()); }
  TRyxRyxFileObject& Objects(int Index) const;
  int LastFont() const { return FLastFont; }
  int LastPen() const { return FLastPen; }
  int LastBrush() const { return FLastBrush; }
  int CurrFont() const { return FCurrFont; }
  int CurrPen() const { return FCurrPen; }
  int CurrBrush() const { return FCurrBrush; }
  bool Exporting() const { return FExporting; }
  void SetExporting(bool Value) { FExporting = Value; }
  TRyxExportFilter* ExportFilter() const { return FExportFilter.Get(); }
  void SetExportFilter(TRyxExportFilter* Value);
  // The file's version (5.0 for recorded files; the loaded file's otherwise).
  float Version() const { return RyxFileHeader.Version; }

  TRyxFileHeader RyxFileHeader;
  TRyxFileInfo RyxFileInfo;
  TRyxFilePrinterInfo RyxFilePrinterInfo;

private:
  class TRecord;
  struct TScale;

  // Selects the pooled object that Same accepts, adding one made by Fill when there is none, and
  // records the selection; answers the pool index.
  int SelectPooled(TRyxRyxFileObjectTypes Type,
                   const std::function<bool(const TRyxRyxFileObject&)>& Same,
                   const std::function<void(TRyxRyxFileObject&)>& Fill);
  void SelectObject(int Index);
  void CheckRecording() const;
  void FillHeaderDescription();
  void WriteFile(platform::TStream& Out, const TRyxPrinterSetup& StartSetup);
  void WriteFileToDisk(const QString& FileName, const TRyxPrinterSetup& StartSetup);
  void CheckSavable() const;
  void ReadExact(void* Buffer, std::int64_t Count, const char* What);
  std::int64_t Remaining();
  QByteArray ReadBytes(std::int64_t Count, const char* What);
  void WritePicture(std::uint16_t Code, const platform::TRect* Rect, int X, int Y,
                    platform::TGraphic* Graphic);
  bool Filtering() const;
  void PlayToFilter(std::uint16_t RecType, platform::HDC DC, const TScale& S);
  void PlayToDC(std::uint16_t RecType, platform::HDC DC, const TScale& S);
  TRyxRyxFileObject* Realized(int Index, int PixelsPerInchY);

  std::vector<std::unique_ptr<TRyxRyxFileObject>> FObjects;
  QString FFileName;
  int FLastFont = -1;
  int FLastPen = -1;
  int FLastBrush = -1;
  int FCurrFont = -1;
  int FCurrPen = -1;
  int FCurrBrush = -1;
  bool FRunning = false;
  float FPercentDone = 0;
  QString FDescription;
  std::unique_ptr<platform::TMemoryStream> FUserStream;
  bool FCreateFile = false;
  std::unique_ptr<TRyxPrinterSetup> FRyxStartPrinterSetup;
  bool FExporting = false;
  // Cleared when the filter is freed, so playing never reaches a freed filter.
  platform::TComponentRef<TRyxExportFilter> FExportFilter;
  // The record being written: built here, then written to the record stream at once.
  std::vector<char> FRecordBuffer;
};

// ---------------------------------------------------------------------------------------------
// Page targets (the printer and device-context targets) and the file holder follow here.

} // namespace ryx
