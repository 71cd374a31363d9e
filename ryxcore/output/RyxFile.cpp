// The page file: recorder, writer, loader and player (layout in RyxTypes.h), and the page-target
// base TRyxFile.
#include "ryxcore/output/RyxFile.h"

#include "ryxcore/output/RyxCtrl.h"
#include "ryxcore/output/RyxImg.h"
#include "ryxcore/output/RyxRtfP.h"
#include "ryxcore/output/RyxUtil.h"
#include "ryxcore/output/RyxXport.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/FontService.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Ansi.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace ryx {

using platform::HDC;
using platform::TRect;

namespace {

// The largest value CheckedLongInt lets through, the bound of a 32-bit signed field.
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
// Bytes moved per step when the record stream is copied into a saved file.
constexpr std::int64_t CopyChunk = 64 * 1024;
// A record buffer larger than this is released after its record is written.
constexpr size_t KeptRecordBuffer = 1 << 20;
// Degrees of a full turn, in tenths.
constexpr int FullTurn = 3600;
// Bar-code widths in inches are thousandths of an inch.
constexpr int MilsPerInch = 1000;

// Messages raised by LoadFromStream: the first when the key does not match, the second for a
// version newer than this code writes.
const char* const NotAPageFile = "ERROR: not an RYX file";
const char* const VersionNotSupported = "This RYX File Version is not supported";

// Every checked conversion ends here; the message names what was stored, its value and the field
// it missed, as in "x = 40000 does not fit into a 16-bit signed field".
[[noreturn]] void RangeError(const char* What, std::int64_t Value, const char* Field) {
  throw ERyxFileRange(QStringLiteral("Page file: %1 = %2 does not fit into %3")
                          .arg(QLatin1String(What))
                          .arg(Value)
                          .arg(QLatin1String(Field)));
}

// Accepts -32768 to 32767: 40000 raises, -5 passes.
std::int16_t CheckedSmallInt(std::int64_t Value, const char* What) {
  if (Value < std::numeric_limits<std::int16_t>::min() ||
      Value > std::numeric_limits<std::int16_t>::max())
    RangeError(What, Value, "a 16-bit signed field");
  return static_cast<std::int16_t>(Value);
}

// Accepts 0 to 65535: 40000 passes, -1 raises.
std::uint16_t CheckedWord(std::int64_t Value, const char* What) {
  if (Value < 0 || Value > std::numeric_limits<std::uint16_t>::max())
    RangeError(What, Value, "a 16-bit unsigned field");
  return static_cast<std::uint16_t>(Value);
}

// The 32-bit check; 64-bit sizes and offsets pass through here before they are stored.
std::int32_t CheckedLongInt(std::int64_t Value, const char* What) {
  if (Value < std::numeric_limits<std::int32_t>::min() || Value > Int32Max)
    RangeError(What, Value, "a 32-bit field");
  return static_cast<std::int32_t>(Value);
}

// Offset is where the broken piece starts in the stream, so the message points at the field, not
// at where reading stopped.
[[noreturn]] void ReadError(std::int64_t Offset, const QString& Text) {
  throw platform::EReadError(QStringLiteral("Page file: at offset %1: %2").arg(Offset).arg(Text));
}

// Reads exactly Count bytes of the file being loaded, or raises naming What.
void LoadExact(platform::TStream& S, void* Buffer, std::int64_t Count, const char* What) {
  // The position is taken before the read, so the message names the start of the short piece.
  const std::int64_t at = S.Position();
  if (S.Read(Buffer, Count) != Count)
    ReadError(at, QStringLiteral("the file ends inside %1 (%2 bytes needed)")
                      .arg(QLatin1String(What))
                      .arg(Count));
}

// Zero, never negative, when the position lies at or past the end.
std::int64_t LoadRemaining(platform::TStream& S) {
  return std::max<std::int64_t>(0, S.Size() - S.Position());
}

// Raises unless Count bytes (a length read from the file) remain.
void CheckLength(platform::TStream& S, std::int64_t Count, const char* What) {
  // A negative length read from the file fails too, not only one that runs past the end.
  const std::int64_t left = LoadRemaining(S);
  if (Count < 0 || Count > left)
    ReadError(S.Position(), QStringLiteral("%1 of %2 bytes does not fit into the %3 bytes left")
                                .arg(QLatin1String(What))
                                .arg(Count)
                                .arg(left));
}

// The text of a NUL-terminated field of Size single-byte characters (Windows-1252). Fields of
// the packed records may lie at any address, so they are only copied with memcpy.
QString AnsiUpToNul(const void* Field, int Size) {
  // Stops at the first zero byte or after Size bytes, whichever comes first, so a field without a
  // terminator still ends.
  const char* p = static_cast<const char*>(Field);
  int n = 0;
  while (n < Size && p[n] != 0)
    ++n;
  return platform::AnsiToUnicode(QByteArrayView(p, n));
}

// The text of a NUL-terminated field of Size UTF-16 code units.
QString Utf16UpToNul(const void* Field, int Size) {
  // The field is copied into an aligned vector before its units are compared or used.
  std::vector<char16_t> units(static_cast<size_t>(Size));
  std::memcpy(units.data(), Field, units.size() * sizeof(char16_t));
  int n = 0;
  while (n < Size && units[static_cast<size_t>(n)] != 0)
    ++n;
  return QString(reinterpret_cast<const QChar*>(units.data()), n);
}

// Stores at most MaxChars code units of Text into a field of Size UTF-16 units, the rest zero.
void StoreName(void* Field, int Size, const QString& Text, int MaxChars) {
  // Text longer than MaxChars is cut; when MaxChars is below Size the field always ends in at
  // least one zero unit.
  std::vector<char16_t> units(static_cast<size_t>(Size), u'\0');
  const int n = std::min<int>(static_cast<int>(Text.size()), MaxChars);
  std::memcpy(units.data(), Text.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
  std::memcpy(Field, units.data(), units.size() * sizeof(char16_t));
}

// A stream writing into a file device (sequential; the file is committed by its owner).
class TSaveFileStream : public platform::TStream {
public:
  explicit TSaveFileStream(QFileDevice& File) : FFile(File) {}
  // Write only: every read answers zero bytes.
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  // A short write is followed by another, so that a failing one leaves its reason in the file.
  std::int64_t Write(const void* Buffer, std::int64_t Count) override {
    std::int64_t done = 0;
    while (done < Count) {
      // A partial write is retried with the rest; the loop stops at the first write that moves
      // nothing, so the count returned falls short of Count and the device keeps its error.
      const qint64 n = FFile.write(static_cast<const char*>(Buffer) + done, Count - done);
      if (n <= 0) break;
      done += n;
    }
    return done;
  }
  // Reports the current position without moving; the saved file is only written front to back.
  std::int64_t Seek(std::int64_t, platform::TSeekOrigin) override { return FFile.pos(); }

private:
  QFileDevice& FFile;
};

// The path of an open descriptor of this process ("/proc/self/fd/N"). It may name a file that has
// no name in any folder (a caller's unnamed scratch file), so it has no folder to make a
// replacement in: such a file is written in place.
bool IsDescriptorPath(const QString& FileName) {
  // Only the prefix is tested; WriteFileToDisk then writes such a file directly instead of through
  // QSaveFile.
  return FileName.startsWith(QLatin1String("/proc/self/fd/"));
}

// ---------------------------------------------------------------------------------------------
// Registered record types

struct TRyxRecType {
  // One registered handler: a record code the built-in players do not handle, and the function
  // that plays it.
  std::int16_t RecordType = 0;
  TRyxRecordPrintEvent RecordPrintEvent = nullptr;
};

// A function-local static, so registration can run from any start-up code before first use.
std::vector<TRyxRecType>& RecordTypes() {
  static std::vector<TRyxRecType> types;
  return types;
}

} // namespace

// Duplicates are appended, not replaced; PlayRegistered takes the first match, so the earliest
// registration of a code wins.
void RyxAddRecordType(std::int16_t RecordType, TRyxRecordPrintEvent RecordPrintEvent) {
  RecordTypes().push_back({RecordType, RecordPrintEvent});
}

void RyxClearRecordTypes() {
  RecordTypes().clear();
}

// ---------------------------------------------------------------------------------------------
// TRyxFile

TRyxFile::TRyxFile() : FRyxPrinterSetup(std::make_unique<TRyxPrinterSetup>()) {}

// Qualified so that the base's own Clear runs; in a destructor the derived override would not be
// reached anyway.
TRyxFile::~TRyxFile() {
  TRyxFile::Clear();
}

// The base declares the whole target interface; each operation here raises the abstract-method
// error, so a kind must override every operation it is used for.
void TRyxFile::LoadRyxFile(TRyxFile*) {
  platform::AbstractError();
}
void TRyxFile::LoadPage(TRyxFile*, int) {
  platform::AbstractError();
}
void TRyxFile::LoadPages(TRyxFile*, int, int) {
  platform::AbstractError();
}
void TRyxFile::LoadFromFile(const QString&) {
  platform::AbstractError();
}
void TRyxFile::LoadFromStream(platform::TStream&) {
  platform::AbstractError();
}
void TRyxFile::Send(TRyxFile*) {
  platform::AbstractError();
}
void TRyxFile::SendPage(TRyxFile*, int) {
  platform::AbstractError();
}
void TRyxFile::SendPages(TRyxFile*, int, int) {
  platform::AbstractError();
}
void TRyxFile::SaveToFile(const QString&) {
  platform::AbstractError();
}
void TRyxFile::SaveToStream(platform::TStream&) {
  platform::AbstractError();
}
void TRyxFile::PlayPage(HDC, int) {
  platform::AbstractError();
}

// Drops the record stream and the page index; the printer setup stays.
void TRyxFile::Clear() {
  FStream.reset();
  FPages.clear();
}

void TRyxFile::SetRyxPrinterSetup(const TRyxPrinterSetup& Value) {
  // Assign takes a non-const pointer; Value is only read from.
  FRyxPrinterSetup->Assign(const_cast<TRyxPrinterSetup*>(&Value));
}

// ---------------------------------------------------------------------------------------------
// TRyxRyxFileObject

TRyxRyxFileObject::TRyxRyxFileObject() = default;

TRyxRyxFileObject::~TRyxRyxFileObject() {
  // Releases any realised GDI handles and the cached font, pen and brush.
  DeleteObject();
}

// Points become a negative pixel height, the GDI form for character height: 10 points at 96 pixels
// per inch give MulDiv(10, 96, 72), about 13, so -13.
platform::LOGFONTW TRyxRyxFileObject::DeviceLogFont(int PixelsPerInchY) const {
  platform::LOGFONTW lf;
  lf.lfHeight = -platform::MulDiv(LogFont.Size, PixelsPerInchY, 72);
  lf.lfEscapement = LogFont.Escapement;
  lf.lfOrientation = 0;
  lf.lfWeight = LogFont.Weight;
  lf.lfItalic = LogFont.Italic;
  lf.lfUnderline = LogFont.Underline;
  lf.lfStrikeOut = LogFont.StrikeOut;
  lf.lfCharSet = LogFont.CharSet;
  lf.lfOutPrecision = LogFont.OutPrecision;
  lf.lfClipPrecision = LogFont.ClipPrecision;
  lf.lfQuality = LogFont.Quality;
  lf.lfPitchAndFamily = LogFont.PitchAndFamily;
  lf.SetFaceName(Utf16UpToNul(LogFont.Name, RyxFontNameMaxChars));
  return lf;
}

// A handle is made only when none exists, so a font realised at one resolution keeps it until
// DeleteObject; PlayPage deletes every handle when a page ends, so each page realises its objects
// at its own device resolution. The font's resolution is remembered for Font().
void TRyxRyxFileObject::CreateObject(int PixelsPerInchY) {
  switch (ObjectType) {
  case rotFont:
    if (!SelectFont) {
      SelectFont = platform::CreateFontIndirectW(DeviceLogFont(PixelsPerInchY));
      FPixelsPerInchY = PixelsPerInchY;
    }
    break;
  case rotPen:
    if (!SelectPen) SelectPen = platform::CreatePenIndirect(Pen()->LogPen());
    break;
  case rotBrush:
    if (!SelectBrush) SelectBrush = platform::CreateBrushIndirect(Brush()->LogBrush());
    break;
  case rotNone:
    break;
  }
}

void TRyxRyxFileObject::DeleteObject() {
  // Each handle is deleted and zeroed, so a second call leaves them alone and the next
  // CreateObject makes new ones.
  for (platform::HGDIOBJ* handle : {&SelectFont, &SelectPen, &SelectBrush}) {
    if (*handle) platform::DeleteObject(*handle);
    *handle = 0;
  }
  FFont.reset();
  FPen.reset();
  FBrush.reset();
}

// Built once from the stored description; its pixel height uses the resolution of the last
// realisation, or the screen's when the font was never realised.
platform::TFont* TRyxRyxFileObject::Font() {
  if (ObjectType != rotFont) return nullptr;
  if (!FFont) {
    FFont = std::make_unique<platform::TFont>();
    const int ppi = FPixelsPerInchY > 0 ? FPixelsPerInchY : platform::ScreenPixelsPerInch();
    FFont->SetName(Utf16UpToNul(LogFont.Name, RyxFontNameMaxChars));
    FFont->SetPixelsPerInch(ppi);
    FFont->SetColor(LogFont.Color);
    FFont->SetHeight(-platform::MulDiv(LogFont.Size, ppi, 72));
    FFont->SetCharset(LogFont.CharSet);
    FFont->SetOrientation(LogFont.Escapement);
    platform::TFontStyles style;
    // Bold comes from the weight alone: 700 and above are bold, a weight of 600 is not.
    if (LogFont.Weight >= platform::FW_BOLD) style.Include(platform::fsBold);
    if (LogFont.Italic) style.Include(platform::fsItalic);
    if (LogFont.Underline) style.Include(platform::fsUnderline);
    if (LogFont.StrikeOut) style.Include(platform::fsStrikeOut);
    FFont->SetStyle(style);
  }
  return FFont.get();
}

platform::TPen* TRyxRyxFileObject::Pen() {
  // Answers null for an entry of another kind; Font and Brush do the same.
  if (ObjectType != rotPen) return nullptr;
  if (!FPen) {
    FPen = std::make_unique<platform::TPen>();
    FPen->SetColor(LogPen.Color);
    FPen->SetWidth(LogPen.Width);
    // Ordinals the platform does not know fall back to the defaults.
    FPen->SetMode(LogPen.Mode <= platform::pmNotXor ? platform::TPenMode(LogPen.Mode)
                                                    : platform::pmCopy);
    FPen->SetStyle(LogPen.Style <= platform::psInsideFrame ? platform::TPenStyle(LogPen.Style)
                                                           : platform::psSolid);
  }
  return FPen.get();
}

platform::TBrush* TRyxRyxFileObject::Brush() {
  if (ObjectType != rotBrush) return nullptr;
  if (!FBrush) {
    FBrush = std::make_unique<platform::TBrush>();
    FBrush->SetColor(LogBrush.Color);
    FBrush->SetStyle(LogBrush.Style <= platform::bsDiagCross ? platform::TBrushStyle(LogBrush.Style)
                                                             : platform::bsSolid);
  }
  return FBrush.get();
}

// The fields before the name are compared as bytes, the names only up to their first zero, so what
// lies after a terminator never makes two fonts differ; the names are copied into arrays first
// because packed fields may be misaligned.
bool TRyxRyxFileObject::FontSame(const TRyxLogFont& lf) const {
  if (ObjectType != rotFont) return false;
  if (std::memcmp(&LogFont, &lf, offsetof(TRyxLogFont, Name)) != 0) return false;
  char16_t mine[32];
  char16_t theirs[32];
  std::memcpy(mine, LogFont.Name, sizeof mine);
  std::memcpy(theirs, lf.Name, sizeof theirs);
  for (int i = 0; i < 32; ++i) {
    if (mine[i] != theirs[i]) return false;
    if (mine[i] == 0) return true;
  }
  return true;
}

bool TRyxRyxFileObject::PenSame(const TRyxLogPen& lp) const {
  // A byte comparison of the whole description, the form in which the pool stores it.
  return ObjectType == rotPen && std::memcmp(&LogPen, &lp, sizeof lp) == 0;
}

bool TRyxRyxFileObject::BrushSame(const TRyxLogBrush& lb) const {
  return ObjectType == rotBrush && std::memcmp(&LogBrush, &lb, sizeof lb) == 0;
}

// Each entry is its kind code followed by its raw description, the layout LoadFromStream reads
// back.
void TRyxRyxFileObject::Write(platform::TStream& Str) const {
  switch (ObjectType) {
  case rotFont:
    Str.WriteData(RyxDiskFont);
    Str.WriteBuffer(&LogFont, sizeof LogFont);
    break;
  case rotPen:
    Str.WriteData(RyxDiskPen);
    Str.WriteBuffer(&LogPen, sizeof LogPen);
    break;
  case rotBrush:
    Str.WriteData(RyxDiskBrush);
    Str.WriteBuffer(&LogBrush, sizeof LogBrush);
    break;
  case rotNone:
    // An entry of a kind the reader did not know (from a loaded file) keeps its place in the
    // pool as a kind code without a description, so the indexes after it stay right.
    Str.WriteData(std::uint16_t{0});
    break;
  }
}

// ---------------------------------------------------------------------------------------------
// Records under construction

// Builds one record in the file's buffer, checking every value against its field, and writes
// it to the record stream in one piece: a value that does not fit leaves the stream untouched.
class TRyxRyxFile::TRecord {
public:
  // CheckRecording runs before the shared buffer is cleared, so a record outside recording raises
  // without touching anything; the record's code goes first.
  TRecord(TRyxRyxFile& File, std::uint16_t Code) : FFile(File), FBuf(File.FRecordBuffer) {
    FFile.CheckRecording();
    FBuf.clear();
    Put(Code);
  }

  // Raw bytes in host order, as the reader's fixed-size reads expect them.
  template <class T> TRecord& Put(const T& Value) {
    const char* p = reinterpret_cast<const char*>(&Value);
    FBuf.insert(FBuf.end(), p, p + sizeof(T));
    return *this;
  }
  TRecord& Bytes(const void* Data, std::int64_t Count) {
    const char* p = static_cast<const char*>(Data);
    FBuf.insert(FBuf.end(), p, p + Count);
    return *this;
  }
  TRecord& SmallInt(std::int64_t V, const char* What) { return Put(CheckedSmallInt(V, What)); }
  TRecord& Word(std::int64_t V, const char* What) { return Put(CheckedWord(V, What)); }
  TRecord& LongInt(std::int64_t V, const char* What) { return Put(CheckedLongInt(V, What)); }
  TRecord& Boolean(bool V) { return Put(std::uint8_t(V ? 1 : 0)); }
  TRecord& Rect(const TRect& R, const char* What) {
    return SmallInt(R.Left, What)
        .SmallInt(R.Top, What)
        .SmallInt(R.Right, What)
        .SmallInt(R.Bottom, What);
  }
  // LongInt byte count, then the UTF-16 units.
  TRecord& Utf16(QStringView S, const char* What) {
    // The length is in bytes, twice the unit count: "Ab" is stored as 4 followed by four bytes.
    LongInt(std::int64_t(S.size()) * 2, What);
    return Bytes(S.utf16(), S.size() * 2);
  }
  // The whole stream is stored from its start, whatever its position was; its size is checked
  // before any byte is copied.
  TRecord& Stream(platform::TStream& S, const char* What) {
    const std::int64_t size = S.Size();
    LongInt(size, What);
    const size_t at = FBuf.size();
    FBuf.resize(at + static_cast<size_t>(size));
    S.Seek(0, platform::soBeginning);
    S.ReadBuffer(FBuf.data() + at, size);
    return *this;
  }
  void Commit() {
    // Only here does the record stream grow; every checked value came before, so a failing check
    // writes nothing.
    FFile.FStream->WriteBuffer(FBuf.data(), static_cast<std::int64_t>(FBuf.size()));
    // A buffer grown beyond 1 MiB by a large picture or text is released; smaller ones are kept
    // for the next record.
    if (FBuf.capacity() > KeptRecordBuffer) std::vector<char>().swap(FBuf);
  }

private:
  TRyxRyxFile& FFile;
  std::vector<char>& FBuf;
};

// ---------------------------------------------------------------------------------------------
// TRyxRyxFile: life cycle

TRyxRyxFile::TRyxRyxFile() : FUserStream(std::make_unique<platform::TMemoryStream>()) {
  // The file's resolution starts as the screen's; SetPixelsPerInchX and SetPixelsPerInchY change
  // it before recording.
  const int ppi = platform::ScreenPixelsPerInch();
  RyxFileInfo.PixelsPerInchX = static_cast<std::uint16_t>(ppi);
  RyxFileInfo.PixelsPerInchY = static_cast<std::uint16_t>(ppi);
}

TRyxRyxFile::~TRyxRyxFile() {
  TRyxRyxFile::Clear();
}

// Besides what the base clears, resets the pool and the current and last selections to none (-1),
// and empties the user data.
void TRyxRyxFile::Clear() {
  TRyxFile::Clear();
  FLastFont = FLastPen = FLastBrush = -1;
  FCurrFont = FCurrPen = FCurrBrush = -1;
  FObjects.clear();
  FObjects.shrink_to_fit();
  FUserStream->Clear();
  FRunning = false;
}

void TRyxRyxFile::CheckRecording() const {
  // Records need both a running document and its stream; after EndDoc, Clear or a load every
  // writer raises here.
  if (!FRunning || !FStream)
    throw platform::EInvalidOperation(
        QStringLiteral("Page file: records can only be written while a document is recorded"));
}

void TRyxRyxFile::SetPixelsPerInchX(int Value) {
  // Accepts 1 to 65535; zero and negatives raise before the 16-bit check.
  if (Value < 1) RangeError("PixelsPerInchX", Value, "a resolution of 1 or more");
  RyxFileInfo.PixelsPerInchX = CheckedWord(Value, "PixelsPerInchX");
}

void TRyxRyxFile::SetPixelsPerInchY(int Value) {
  if (Value < 1) RangeError("PixelsPerInchY", Value, "a resolution of 1 or more");
  RyxFileInfo.PixelsPerInchY = CheckedWord(Value, "PixelsPerInchY");
}

int TRyxRyxFile::PageWidth() const {
  // The setup's width is taken as inches: 8.5 at 96 pixels per inch gives 816.
  return static_cast<int>(platform::Round(PixelsPerInchX() * FRyxPrinterSetup->Width()));
}

int TRyxRyxFile::PageHeight() const {
  return static_cast<int>(platform::Round(PixelsPerInchY() * FRyxPrinterSetup->Length()));
}

void TRyxRyxFile::SetUserStream(platform::TStream& Value) {
  // Copies only what lies between the source's current position and its end; a source already at
  // its end leaves the user data empty.
  FUserStream->Clear();
  const std::int64_t count = Value.Size() - Value.Position();
  if (count > 0) FUserStream->CopyFrom(Value, count);
}

TRyxRyxFileObject& TRyxRyxFile::Objects(int Index) const {
  // Raises the list-index error for any index outside the pool, which also guards indexes read
  // from files.
  if (Index < 0 || Index >= ObjectCount()) platform::ListIndexError(Index);
  return *FObjects[static_cast<size_t>(Index)];
}

// The order matters: the setup is copied as the start settings before anything is recorded, the
// first page starts at offset 0 with a setup block, and FRunning is set before the first record
// because every record checks it.
void TRyxRyxFile::BeginDoc() {
  FPercentDone = 0;
  RyxFileHeader = TRyxFileHeader();
  Clear();
  FStream = std::make_unique<TRyxStream>();
  FRyxStartPrinterSetup = std::make_unique<TRyxPrinterSetup>();
  FRyxStartPrinterSetup->Assign(FRyxPrinterSetup.get());
  FPages.push_back({0});
  FRyxPrinterSetup->WriteToStream(*FStream);
  FRunning = true;
  TRecord(*this, RyxRecPageStart).Commit();
}

void TRyxRyxFile::NewPage() {
  // Closes the page; the new page's offset is where its setup block begins, the place
  // GetPagePrinterInfo reads from.
  TRecord(*this, RyxRecPageEnd).Commit();
  const std::int64_t offset = FStream->Position();
  FPages.push_back({CheckedLongInt(offset, "the offset of a new page")});
  FRyxPrinterSetup->WriteToStream(*FStream);
  TRecord(*this, RyxRecPageStart).Commit();
  // The current font, pen and brush are selected again at the top of every page, because PlayPage
  // starts each page with nothing selected and a page must play on its own.
  for (const int index : {FCurrFont, FCurrPen, FCurrBrush})
    if (index != -1) TRecord(*this, RyxRecSelectObject).SmallInt(index, "pool index").Commit();
}

void TRyxRyxFile::FillHeaderDescription() {
  // The description goes into a 101-unit field, cut to its maximum length.
  StoreName(RyxFileHeader.Description, 101, FDescription, RyxDescriptionMaxChars);
}

void TRyxRyxFile::EndDoc() {
  TRecord(*this, RyxRecPageEnd).Commit();
  // Page and object counts are only final here, when every page and pool entry is known.
  RyxFileInfo.Pages = PageCount();
  RyxFileInfo.Objects = static_cast<std::uint16_t>(FObjects.size());
  FillHeaderDescription();
  // The document is complete from here on, also when writing it to disk fails below: it can
  // still be saved, played or printed.
  const std::unique_ptr<TRyxPrinterSetup> start = std::move(FRyxStartPrinterSetup);
  FRunning = false;
  FPercentDone = 100;
  // Without a file to write, the setup returns to the settings recording began with.
  if (!FCreateFile || FFileName.isEmpty()) {
    FRyxPrinterSetup->Assign(start.get());
    return;
  }
  try {
    // The file on disk carries the start settings, the ones recording began with, in its head.
    WriteFileToDisk(FFileName, *start);
  } catch (...) {
    // A later SaveToFile writes the file as this write would have: with its start settings.
    FRyxPrinterSetup->Assign(start.get());
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// TRyxRyxFile: writing the complete file

void TRyxRyxFile::CheckSavable() const {
  // A running document's record stream is still growing, so it cannot be copied out.
  if (FRunning)
    throw platform::EInvalidOperation(
        QStringLiteral("Cannot save a page file while it is being recorded"));
  // Written files are always of the current version; a loaded older file, whose texts are
  // single-byte, cannot be saved, and the negated test also refuses a version that is not a
  // number.
  if (!(RyxFileHeader.Version >= RyxFileVersion))
    throw platform::EInvalidOperation(
        QStringLiteral("Cannot save a page file of version %1: only version-5 files are written")
            .arg(RyxFileHeader.Version));
}

// The file is the header, the info, the start setup, the user data with its size, one 32-bit
// offset per page, the pool and at last the record stream; page offsets count from the start of
// the record stream. The head is built in memory because its length is known only when it is
// complete.
void TRyxRyxFile::WriteFile(platform::TStream& Out, const TRyxPrinterSetup& StartSetup) {
  RyxFileInfo.Pages = PageCount();
  RyxFileInfo.Objects = static_cast<std::uint16_t>(FObjects.size());
  platform::TMemoryStream head;
  head.WriteBuffer(&RyxFileHeader, sizeof RyxFileHeader);
  head.WriteBuffer(&RyxFileInfo, sizeof RyxFileInfo);
  StartSetup.WriteToStream(head);
  head.WriteData(CheckedLongInt(FUserStream->Size(), "the size of the user data"));
  FUserStream->SaveToStream(head);
  for (const TRyxPagePosition& page : FPages)
    head.WriteData(page.Pos);
  for (const auto& object : FObjects)
    object->Write(head);
  RyxFileHeader.HeaderLen = CheckedLongInt(head.Size(), "the header length");
  // The length is patched into the buffer at the header field's offset, so the header copy already
  // written there holds it as well.
  std::memcpy(static_cast<char*>(head.Memory()) + offsetof(TRyxFileHeader, HeaderLen),
              &RyxFileHeader.HeaderLen, sizeof RyxFileHeader.HeaderLen);
  Out.WriteBuffer(head.Memory(), head.Size());
  // Without a record stream only the head is written.
  if (!FStream) return;
  const std::int64_t position = FStream->Position();
  FStream->Seek(0, platform::soBeginning);
  // One chunk buffer of at most 64 KiB serves every step; a smaller stream gets a buffer of its
  // own size.
  std::vector<char> chunk(static_cast<size_t>(std::min(CopyChunk, FStream->Size())));
  try {
    for (std::int64_t left = FStream->Size(); left > 0;) {
      const std::int64_t n = std::min<std::int64_t>(left, CopyChunk);
      FStream->ReadBuffer(chunk.data(), n);
      Out.WriteBuffer(chunk.data(), n);
      left -= n;
    }
  } catch (...) {
    // The stream's position is restored on failure as on success, so a later play or save starts
    // where it was.
    FStream->Seek(position, platform::soBeginning);
    throw;
  }
  FStream->Seek(position, platform::soBeginning);
}

void TRyxRyxFile::WriteFileToDisk(const QString& FileName, const TRyxPrinterSetup& StartSetup) {
  // The full path only goes into error messages.
  const QString fullName = QFileInfo(FileName).absoluteFilePath();
  // Elsewhere the file is written under a temporary name and takes its own only when complete.
  std::unique_ptr<QFileDevice> file;
  if (IsDescriptorPath(FileName))
    file = std::make_unique<QFile>(FileName);
  else
    file = std::make_unique<QSaveFile>(FileName);
  // Unbuffered, so that a failing write is seen by the write itself and fails the commit.
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    throw platform::EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(fullName, file->errorString()));
  TSaveFileStream out(*file);
  // Names the file and the device's own error text; built only after a failure, when that text is
  // set.
  const auto failed = [&] {
    return platform::EWriteError(
        QStringLiteral("Cannot write file \"%1\". %2").arg(fullName, file->errorString()));
  };
  try {
    WriteFile(out, StartSetup);
  } catch (const platform::EWriteError&) {
    // A write to the file failed (a full disk): its name and the system's reason, not only
    // that a stream could not be written. A failing read of the pages' own stream passes as is.
    if (file->error() != QFileDevice::NoError) throw failed();
    throw;
  }
  // QSaveFile replaces the named file only on a successful commit; a descriptor file is closed
  // instead and its error checked.
  if (auto* saved = dynamic_cast<QSaveFile*>(file.get())) {
    if (!saved->commit()) throw failed();
  } else {
    file->close();
    if (file->error() != QFileDevice::NoError) throw failed();
  }
}

void TRyxRyxFile::SaveToStream(platform::TStream& SaveStream) {
  // SaveToStream and SaveToFile write the current setup, where EndDoc's write uses the start
  // settings.
  CheckSavable();
  FillHeaderDescription();
  WriteFile(SaveStream, *FRyxPrinterSetup);
}

void TRyxRyxFile::SaveToFile(const QString& FileName) {
  CheckSavable();
  FillHeaderDescription();
  WriteFileToDisk(FileName, *FRyxPrinterSetup);
}

// ---------------------------------------------------------------------------------------------
// TRyxRyxFile: the pool

int TRyxRyxFile::SelectPooled(TRyxRyxFileObjectTypes Type,
                              const std::function<bool(const TRyxRyxFileObject&)>& Same,
                              const std::function<void(TRyxRyxFileObject&)>& Fill) {
  // A linear search takes the first equal entry; when there is none a new one is appended. Either
  // way a select record is written, so the page selects the object at this point. The limit keeps
  // every index within 0 to 32767: with 32768 entries present a new one would need 32768 and
  // raises.
  int index = -1;
  for (size_t i = 0; i < FObjects.size() && index < 0; ++i)
    if (Same(*FObjects[i])) index = static_cast<int>(i);
  if (index < 0) {
    // Records 4 select with a SmallInt.
    if (FObjects.size() > size_t(std::numeric_limits<std::int16_t>::max()))
      RangeError("the number of pooled fonts, pens and brushes", std::int64_t(FObjects.size()) + 1,
                 "the pool of 32767 entries");
    auto object = std::make_unique<TRyxRyxFileObject>();
    object->ObjectType = Type;
    Fill(*object);
    FObjects.push_back(std::move(object));
    index = static_cast<int>(FObjects.size()) - 1;
  }
  TRecord(*this, RyxRecSelectObject).SmallInt(index, "pool index").Commit();
  return index;
}

// Takes the font's own description, as SetLogFont does for a given one.
void TRyxRyxFile::SetFont(platform::TFont* Font) {
  SetLogFont(Font, Font->LogFont());
}

// The colour and point size come from Font, all else from LogFont; a negative size raises. The
// escapement is taken modulo a full turn, so 3700 is stored as 100.
void TRyxRyxFile::SetLogFont(platform::TFont* Font, const platform::LOGFONTW& LogFont) {
  CheckRecording();
  TRyxLogFont lf;
  lf.Color = Font->Color();
  lf.Size = CheckedWord(Font->Size(), "the font size in points");
  lf.Italic = LogFont.lfItalic;
  lf.Underline = LogFont.lfUnderline;
  lf.StrikeOut = LogFont.lfStrikeOut;
  // An angle is stored as 0 to 3599 tenths of a degree: -900 is 2700.
  lf.Escapement =
      static_cast<std::uint16_t>(((LogFont.lfEscapement % FullTurn) + FullTurn) % FullTurn);
  lf.Weight = CheckedWord(LogFont.lfWeight, "the font weight");
  lf.CharSet = LogFont.lfCharSet;
  lf.OutPrecision = LogFont.lfOutPrecision;
  lf.ClipPrecision = LogFont.lfClipPrecision;
  lf.Quality = LogFont.lfQuality;
  lf.PitchAndFamily = LogFont.lfPitchAndFamily;
  StoreName(lf.Name, 32, Font->Name(), RyxFontNameMaxChars);
  // FCurrFont remembers the index, so NewPage can select the font again on the next page.
  FCurrFont = SelectPooled(
      rotFont, [&](const TRyxRyxFileObject& o) { return o.FontSame(lf); },
      [&](TRyxRyxFileObject& o) { o.LogFont = lf; });
}

// Style and mode are stored as ordinals in a byte each; the pool's Pen() maps ordinals it does not
// know back to defaults.
void TRyxRyxFile::SetPen(platform::TPen* Pen) {
  CheckRecording();
  TRyxLogPen lp;
  lp.Color = Pen->Color();
  lp.Style = static_cast<std::uint8_t>(Pen->Style());
  lp.Width = CheckedWord(Pen->Width(), "the pen width");
  lp.Mode = static_cast<std::uint8_t>(Pen->Mode());
  FCurrPen = SelectPooled(
      rotPen, [&](const TRyxRyxFileObject& o) { return o.PenSame(lp); },
      [&](TRyxRyxFileObject& o) { o.LogPen = lp; });
}

// Brushes pool like pens: equal colour and style share one entry.
void TRyxRyxFile::SetBrush(platform::TBrush* Brush) {
  CheckRecording();
  TRyxLogBrush lb;
  lb.Color = Brush->Color();
  lb.Style = static_cast<std::uint8_t>(Brush->Style());
  FCurrBrush = SelectPooled(
      rotBrush, [&](const TRyxRyxFileObject& o) { return o.BrushSame(lb); },
      [&](TRyxRyxFileObject& o) { o.LogBrush = lb; });
}

// ---------------------------------------------------------------------------------------------
// TRyxRyxFile: drawing writers

void TRyxRyxFile::SetTextAlign(std::uint16_t Flags) {
  // Alignment flags are stored unchecked as 16 bits.
  TRecord(*this, RyxRecTextAlign).Put(Flags).Commit();
}

// Coordinates are 16-bit and raise outside -32768 to 32767; the text follows with its byte length.
void TRyxRyxFile::Textout(int X, int Y, const QString& Text) {
  TRecord(*this, RyxRecTextOut).SmallInt(X, "x").SmallInt(Y, "y").Utf16(Text, "text").Commit();
}

void TRyxRyxFile::MoveTo(int X, int Y) {
  TRecord(*this, RyxRecMoveTo).SmallInt(X, "x").SmallInt(Y, "y").Commit();
}

void TRyxRyxFile::LineTo(int X, int Y) {
  TRecord(*this, RyxRecLineTo).SmallInt(X, "x").SmallInt(Y, "y").Commit();
}

void TRyxRyxFile::PTextout(int X, int Y, QStringView Text) {
  TRecord(*this, RyxRecPTextOut).SmallInt(X, "x").SmallInt(Y, "y").Utf16(Text, "text").Commit();
}

void TRyxRyxFile::ExtTextout(int X, int Y, std::uint16_t Options, const TRect& Rect,
                             QStringView Text) {
  // The options are stored unchecked; the rectangle's four sides follow as 16-bit values.
  TRecord(*this, RyxRecExtTextOut)
      .SmallInt(X, "x")
      .SmallInt(Y, "y")
      .Put(Options)
      .Rect(Rect, "rectangle")
      .Utf16(Text, "text")
      .Commit();
}

void TRyxRyxFile::TextRect(const TRect& Rect, int X, int Y, const QString& Text) {
  TRecord(*this, RyxRecTextRect)
      .Rect(Rect, "rectangle")
      .SmallInt(X, "x")
      .SmallInt(Y, "y")
      .Utf16(Text, "text")
      .Commit();
}

void TRyxRyxFile::FillRect(const TRect& Rect) {
  TRecord(*this, RyxRecFillRect).Rect(Rect, "rectangle").Commit();
}

void TRyxRyxFile::Rectangle(int X1, int Y1, int X2, int Y2) {
  TRecord(*this, RyxRecRectangle)
      .SmallInt(X1, "x1")
      .SmallInt(Y1, "y1")
      .SmallInt(X2, "x2")
      .SmallInt(Y2, "y2")
      .Commit();
}

void TRyxRyxFile::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  TRecord(*this, RyxRecRoundRect)
      .SmallInt(X1, "x1")
      .SmallInt(Y1, "y1")
      .SmallInt(X2, "x2")
      .SmallInt(Y2, "y2")
      .SmallInt(X3, "x3")
      .SmallInt(Y3, "y3")
      .Commit();
}

void TRyxRyxFile::Ellipse(int X1, int Y1, int X2, int Y2) {
  TRecord(*this, RyxRecEllipse)
      .SmallInt(X1, "x1")
      .SmallInt(Y1, "y1")
      .SmallInt(X2, "x2")
      .SmallInt(Y2, "y2")
      .Commit();
}

// Nothing is recorded for a null graphic or one that saves to no bytes. The kind is the first
// class that matches, bitmap before icon before metafile, else other; a Rect makes the stretched
// layout, otherwise the point is stored.
void TRyxRyxFile::WritePicture(std::uint16_t Code, const TRect* Rect, int X, int Y,
                               platform::TGraphic* Graphic) {
  // The check comes first, so a null graphic outside recording still raises.
  CheckRecording();
  if (!Graphic) return;
  platform::TMemoryStream saved;
  Graphic->SaveToStream(saved);
  if (saved.Size() == 0) return;
  std::uint16_t kind = RyxPictureOther;
  if (Graphic->ClassType()->InheritsFrom(platform::TBitmap::StaticClass()))
    kind = RyxPictureBitmap;
  else if (Graphic->ClassType()->InheritsFrom(platform::TIcon::StaticClass()))
    kind = RyxPictureIcon;
  else if (Graphic->ClassType()->InheritsFrom(platform::TMetafile::StaticClass()))
    kind = RyxPictureMetafile;
  TRecord record(*this, Code);
  if (Rect)
    record.Rect(*Rect, "rectangle");
  else
    record.SmallInt(X, "x").SmallInt(Y, "y");
  record.Put(kind).Stream(saved, "picture size").Commit();
}

void TRyxRyxFile::Draw(int X, int Y, platform::TGraphic* Graphic) {
  WritePicture(RyxRecDraw, nullptr, X, Y, Graphic);
}

void TRyxRyxFile::StretchDraw(const TRect& Rect, platform::TGraphic* Graphic) {
  WritePicture(RyxRecStretchDraw, &Rect, 0, 0, Graphic);
}

// The shade's ordinal is stored as a 16-bit value.
void TRyxRyxFile::ShadeRect(const TRect& Rect, TRyxShadePercent Shade) {
  TRecord(*this, RyxRecShadeRect)
      .Rect(Rect, "rectangle")
      .SmallInt(static_cast<int>(Shade), "shade")
      .Commit();
}

void TRyxRyxFile::SetBkColor(int bkColor) {
  // The colour is stored as its raw 32 bits.
  TRecord(*this, RyxRecBkColor).Put(std::int32_t(bkColor)).Commit();
}

// The end-of-paragraph flag is a byte; the full rectangle follows the text.
void TRyxRyxFile::TextJustify(const TRect& Rect, int X, int Y, const QString& Text,
                              bool EndParagraph, const TRect& FullRect) {
  TRecord(*this, RyxRecTextJustify)
      .Rect(Rect, "rectangle")
      .SmallInt(X, "x")
      .SmallInt(Y, "y")
      .Utf16(Text, "text")
      .Boolean(EndParagraph)
      .Rect(FullRect, "full rectangle")
      .Commit();
}

// The bitmap stream is stored whole, from its start, after its 32-bit size.
void TRyxRyxFile::DrawBitmap(int X, int Y, platform::TStream& Stream) {
  TRecord(*this, RyxRecDrawBitmap)
      .SmallInt(X, "x")
      .SmallInt(Y, "y")
      .Stream(Stream, "bitmap size")
      .Commit();
}

void TRyxRyxFile::StretchDrawBitmap(const TRect& Rect, platform::TStream& Stream) {
  TRecord(*this, RyxRecStretchDrawBitmap)
      .Rect(Rect, "rectangle")
      .Stream(Stream, "bitmap size")
      .Commit();
}

// A 1000-byte stream gives a leading length of 1025.
void TRyxRyxFile::RtfDraw(const TRect& Rect, platform::TStream& Stream, int StartPos, int EndPos,
                          bool SetDefFont) {
  // The leading length counts itself (4), the rectangle (8), the flag (1), both positions (8)
  // and the stream's own size field (4).
  constexpr std::int64_t fixedPart = 25;
  TRecord(*this, RyxRecRtfDraw)
      .LongInt(Stream.Size() + fixedPart, "rich-text record length")
      .Rect(Rect, "rectangle")
      .Boolean(SetDefFont)
      .Put(std::int32_t(StartPos))
      .Put(std::int32_t(EndPos))
      .Stream(Stream, "rich-text size")
      .Commit();
}

// The colour is stored raw; style and thickness as 16-bit values.
void TRyxRyxFile::DrawCheckBox(const TRect& Rect, TRyxCheckStyle CheckStyle, platform::TColor Color,
                               int Thickness) {
  TRecord(*this, RyxRecCheckBox)
      .Rect(Rect, "rectangle")
      .SmallInt(static_cast<int>(CheckStyle), "check style")
      .Put(std::int32_t(Color))
      .SmallInt(Thickness, "thickness")
      .Commit();
}

void TRyxRyxFile::DrawShapeType(TRyxDrawType dt, int X1, int Y1, int X2, int Y2, int X3, int Y3,
                                int X4, int Y4) {
  // All four x come first, then the four y; the players pair them back as (x1, y1) to (x4, y4).
  TRecord record(*this, RyxRecShapeType);
  record.SmallInt(static_cast<int>(dt), "shape");
  for (const int x : {X1, X2, X3, X4})
    record.Put(std::int32_t(x));
  for (const int y : {Y1, Y2, Y3, Y4})
    record.Put(std::int32_t(y));
  record.Commit();
}

void TRyxRyxFile::PolyDrawType(TRyxPolyType pt, const platform::TPoint* Points, int Count) {
  TRecord record(*this, RyxRecPolyDrawType);
  // The count must fit 16 bits; each point follows as its X then its Y.
  record.SmallInt(static_cast<int>(pt), "polygon kind").SmallInt(Count, "the number of points");
  for (int i = 0; i < Count; ++i)
    record.Put(Points[i].X).Put(Points[i].Y);
  record.Commit();
}

// Widths are stored as given, pixels or thousandths of an inch, and the flag tells the player
// which.
void TRyxRyxFile::Print3of9Barcode(int Left, int Top, int Width, int Height, int NarrowWidth,
                                   int WideWidth, bool Inches, bool Vertical,
                                   const QString& BarData) {
  TRecord(*this, RyxRec3of9Barcode)
      .SmallInt(Left, "left")
      .SmallInt(Top, "top")
      .SmallInt(Width, "width")
      .SmallInt(Height, "height")
      .SmallInt(NarrowWidth, "narrow bar width")
      .SmallInt(WideWidth, "wide bar width")
      .Boolean(Inches)
      .Boolean(Vertical)
      .Utf16(BarData, "bar-code data")
      .Commit();
}

void TRyxRyxFile::Print2of5Barcode(int Left, int Top, int Width, int Height, int NarrowWidth,
                                   int WideWidth, bool Inches, bool Vertical,
                                   const QString& BarData) {
  TRecord(*this, RyxRec2of5Barcode)
      .SmallInt(Left, "left")
      .SmallInt(Top, "top")
      .SmallInt(Width, "width")
      .SmallInt(Height, "height")
      .SmallInt(NarrowWidth, "narrow bar width")
      .SmallInt(WideWidth, "wide bar width")
      .Boolean(Inches)
      .Boolean(Vertical)
      .Utf16(BarData, "bar-code data")
      .Commit();
}

// ---------------------------------------------------------------------------------------------
// TRyxRyxFile: primitives

void TRyxRyxFile::WriteType(std::uint16_t Code) {
  // A record that is only its code, or the code of one whose payload the caller adds with the
  // primitives below.
  TRecord(*this, Code).Commit();
}

// The primitives write straight to the stream, without the record buffer: a value that fails its
// check raises before its own bytes are written, though bytes of the same record written before
// stay.
void TRyxRyxFile::WriteWord(int Value) {
  CheckRecording();
  FStream->WriteData(CheckedWord(Value, "a Word"));
}

void TRyxRyxFile::WriteSmallInt(int Value) {
  CheckRecording();
  FStream->WriteData(CheckedSmallInt(Value, "a SmallInt"));
}

void TRyxRyxFile::WriteLongInt(std::int32_t Value) {
  CheckRecording();
  FStream->WriteData(Value);
}

void TRyxRyxFile::WriteBoolean(bool Value) {
  CheckRecording();
  FStream->WriteData(std::uint8_t(Value ? 1 : 0));
}

void TRyxRyxFile::WriteRect(const TRect& Rect) {
  CheckRecording();
  const std::int16_t r[4] = {
      CheckedSmallInt(Rect.Left, "Rect.Left"), CheckedSmallInt(Rect.Top, "Rect.Top"),
      CheckedSmallInt(Rect.Right, "Rect.Right"), CheckedSmallInt(Rect.Bottom, "Rect.Bottom")};
  FStream->WriteBuffer(r, sizeof r);
}

void TRyxRyxFile::WriteString(const QString& S) {
  WritePChar(reinterpret_cast<const char16_t*>(S.utf16()), int(S.size()));
}

void TRyxRyxFile::WritePChar(const char16_t* S, int Len) {
  CheckRecording();
  // A negative length counts as zero: only the byte count, 0, is written.
  const std::int32_t n = CheckedLongInt(std::int64_t(std::max(Len, 0)) * 2, "a text length");
  FStream->WriteData(n);
  FStream->WriteBuffer(S, n);
}

// Like a record's stream: its size first, then the whole source from its start.
void TRyxRyxFile::WriteStream(platform::TStream& S) {
  CheckRecording();
  FStream->WriteData(CheckedLongInt(S.Size(), "a stream size"));
  S.Seek(0, platform::soBeginning);
  if (S.Size() > 0) FStream->CopyFrom(S, S.Size());
}

void TRyxRyxFile::WritePrinterInfo(const TRyxFilePrinterInfo& pi) {
  // The printer information is stored as its raw fixed-size block.
  TRecord(*this, RyxRecPrinterInfo).Put(pi).Commit();
}

std::int64_t TRyxRyxFile::Remaining() {
  // The bytes between the position and the end, never negative.
  return std::max<std::int64_t>(0, FStream->Size() - FStream->Position());
}

void TRyxRyxFile::ReadExact(void* Buffer, std::int64_t Count, const char* What) {
  // Reading needs a record stream; a file cleared and never loaded or recorded has none.
  if (!FStream)
    throw platform::EInvalidOperation(QStringLiteral("Page file: there is no record stream"));
  const std::int64_t at = FStream->Position();
  if (FStream->Read(Buffer, Count) != Count)
    ReadError(at, QStringLiteral("the record stream ends inside %1 (%2 bytes needed)")
                      .arg(QLatin1String(What))
                      .arg(Count));
}

// The length is checked against what remains before any memory is taken, so a corrupt length
// cannot cause a huge allocation.
QByteArray TRyxRyxFile::ReadBytes(std::int64_t Count, const char* What) {
  if (!FStream)
    throw platform::EInvalidOperation(QStringLiteral("Page file: there is no record stream"));
  const std::int64_t left = Remaining();
  if (Count < 0 || Count > left)
    ReadError(FStream->Position(),
              QStringLiteral("%1 of %2 bytes does not fit into the %3 bytes left")
                  .arg(QLatin1String(What))
                  .arg(Count)
                  .arg(left));
  QByteArray bytes(static_cast<qsizetype>(Count), Qt::Uninitialized);
  ReadExact(bytes.data(), Count, What);
  return bytes;
}

std::uint16_t TRyxRyxFile::ReadType(const char* What) {
  // A record code is a plain 16-bit word.
  return ReadWord(What);
}

std::uint16_t TRyxRyxFile::ReadWord(const char* What) {
  std::uint16_t v;
  ReadExact(&v, sizeof v, What);
  return v;
}

std::int16_t TRyxRyxFile::ReadSmallInt(const char* What) {
  std::int16_t v;
  ReadExact(&v, sizeof v, What);
  return v;
}

std::int32_t TRyxRyxFile::ReadLongInt(const char* What) {
  std::int32_t v;
  ReadExact(&v, sizeof v, What);
  return v;
}

bool TRyxRyxFile::ReadBoolean(const char* What) {
  std::uint8_t v;
  ReadExact(&v, sizeof v, What);
  // Any non-zero byte reads as true.
  return v != 0;
}

TRect TRyxRyxFile::ReadRect(const char* What) {
  std::int16_t r[4];
  ReadExact(r, sizeof r, What);
  // Four 16-bit sides in the order the writers store them: left, top, right, bottom.
  return TRect{r[0], r[1], r[2], r[3]};
}

// The version decides the layout: before 4 the length is 16-bit, before the current version the
// bytes are single-byte text, else UTF-16; a length of 10 gives 5 characters in a version-5 file
// and 10 in a version-3 one. A length of zero or below answers empty and reads nothing more.
QString TRyxRyxFile::ReadString(const char* What) {
  const float version = RyxFileHeader.Version;
  const std::int64_t n = version < 4.0f ? ReadSmallInt(What) : ReadLongInt(What);
  if (n <= 0) return QString();
  const QByteArray bytes = ReadBytes(n, What);
  if (version < RyxFileVersion) return platform::AnsiToUnicode(bytes);
  return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

// Always a 32-bit byte count and UTF-16 units, whatever the version; an odd count drops its last
// byte.
QString TRyxRyxFile::ReadPChar(const char* What) {
  const std::int32_t n = ReadLongInt(What);
  if (n < 0)
    ReadError(FStream->Position() - 4,
              QStringLiteral("%1 has a negative length (%2)").arg(QLatin1String(What)).arg(n));
  const QByteArray bytes = ReadBytes(n, What);
  return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

void TRyxRyxFile::ReadStream(platform::TStream& Dest, const char* What) {
  // A negative size is refused by ReadBytes.
  const std::int32_t n = ReadLongInt(What);
  const QByteArray bytes = ReadBytes(n, What);
  Dest.WriteBuffer(bytes.constData(), bytes.size());
}

void TRyxRyxFile::ReadPrinterInfo() {
  // Reads into the file's own printer information.
  ReadExact(&RyxFilePrinterInfo, sizeof RyxFilePrinterInfo, "printer information");
}

// ---------------------------------------------------------------------------------------------
// TRyxRyxFile: loading

void TRyxRyxFile::LoadFromFile(const QString& FileName) {
  // The file is only read here: its whole content is copied into memory, so it is closed when the
  // call returns.
  platform::TFileStream file(FileName, platform::fmOpenRead);
  LoadFromStream(file);
}

void TRyxRyxFile::LoadFromStream(platform::TStream& LoadStream) {
  // Loading replaces everything: the old document is cleared first, also when the load then fails.
  // Each part is read in file order and every length is checked against the bytes left before it
  // is used.
  Clear();
  FStream = std::make_unique<TRyxStream>();
  LoadStream.Seek(0, platform::soBeginning);

  // Header: the key and version decide which header follows.
  TRyxFileHeader header;
  // Zeroed first, so fields beyond a short read are zero.
  std::memset(static_cast<void*>(&header), 0, sizeof header);
  const std::int64_t got = LoadStream.Read(&header, sizeof header);
  // The key must be present and match before anything else is believed; a file shorter than the
  // version field counts as not a page file.
  if (got < std::int64_t(offsetof(TRyxFileHeader, Version)) || header.Key != RyxFileKey)
    throw platform::Exception(QString::fromLatin1(NotAPageFile));
  if (got < std::int64_t(offsetof(TRyxFileHeader, HeaderLen)) ||
      !(header.Version <= RyxFileVersion))
    throw platform::Exception(QString::fromLatin1(VersionNotSupported));
  RyxFileHeader = header;
  // An older header is the shorter single-byte layout: its description is converted into the
  // UTF-16 field and reading continues right after it.
  if (header.Version < RyxFileVersion) {
    if (got < std::int64_t(sizeof(TRyxAnsiFileHeader)))
      ReadError(got, QStringLiteral("the file ends inside the header (116 bytes needed)"));
    TRyxAnsiFileHeader ansi;
    std::memcpy(static_cast<void*>(&ansi), &header, sizeof ansi);
    StoreName(RyxFileHeader.Description, 101, AnsiUpToNul(ansi.Description, 101),
              RyxDescriptionMaxChars);
    LoadStream.Seek(sizeof ansi, platform::soBeginning);
  } else {
    if (got < std::int64_t(sizeof header))
      ReadError(got, QStringLiteral("the file ends inside the header (217 bytes needed)"));
    // The last unit of the description is forced to zero, so a field without a terminator still
    // gives a bounded text.
    RyxFileHeader.Description[RyxDescriptionMaxChars] = 0;
  }
  const float version = RyxFileHeader.Version;
  FDescription = Utf16UpToNul(RyxFileHeader.Description, 101);

  LoadExact(LoadStream, &RyxFileInfo, sizeof RyxFileInfo, "the file info");

  // Start printer settings.
  if (version < 4.0f) {
    // Before version 4 the setup is a fixed printer-information block; before version 3 that block
    // is one byte shorter, and its last byte keeps the value set before the read.
    TRyxFilePrinterInfo info;
    info.CollatedCopies = 1;
    const std::int64_t size = version < 3.0f ? sizeof info - 1 : sizeof info;
    LoadExact(LoadStream, &info, size, "the printer information");
    FRyxPrinterSetup->SetPrintInfo(info);
  } else {
    // From version 4 the block is a code, a 32-bit length and the settings; the length is checked,
    // the setup reads from the length on, and loading resumes after the block whatever the setup
    // consumed: a length of 200 read at offset 300 resumes at 504.
    std::uint16_t code;
    std::int32_t length;
    LoadExact(LoadStream, &code, sizeof code, "the printer settings");
    const std::int64_t at = LoadStream.Position();
    LoadExact(LoadStream, &length, sizeof length, "the printer settings");
    if (length > 0) CheckLength(LoadStream, length, "the printer settings block");
    LoadStream.Seek(at, platform::soBeginning);
    FRyxPrinterSetup->ReadFromStream(LoadStream);
    LoadStream.Seek(at + sizeof length + std::max(length, 0), platform::soBeginning);
  }

  // User data.
  std::int32_t userSize;
  // User data is copied only for a positive size and left at its start for the caller.
  LoadExact(LoadStream, &userSize, sizeof userSize, "the user data size");
  if (userSize > 0) {
    CheckLength(LoadStream, userSize, "the user data");
    FUserStream->CopyFrom(LoadStream, userSize);
    FUserStream->Seek(0, platform::soBeginning);
  }

  // Page index.
  if (RyxFileInfo.Pages < 0)
    ReadError(LoadStream.Position(),
              QStringLiteral("the page count %1 is negative").arg(RyxFileInfo.Pages));
  // One 32-bit offset per page; the whole index is checked against the bytes left before the
  // vector grows.
  CheckLength(LoadStream, std::int64_t(RyxFileInfo.Pages) * 4, "the page index");
  FPages.resize(static_cast<size_t>(RyxFileInfo.Pages));
  if (!FPages.empty())
    LoadExact(LoadStream, FPages.data(), std::int64_t(FPages.size()) * 4, "the page index");

  // Object pool.
  CheckLength(LoadStream, std::int64_t(RyxFileInfo.Objects) * 2, "the object pool");
  // Each entry takes at least its 2-byte kind, which the check before bounds against the bytes
  // left.
  FObjects.reserve(RyxFileInfo.Objects);
  for (int i = 0; i < RyxFileInfo.Objects; ++i) {
    auto object = std::make_unique<TRyxRyxFileObject>();
    std::uint16_t kind;
    LoadExact(LoadStream, &kind, sizeof kind, "a pool entry");
    // An unknown kind keeps rotNone and reads no description, so the indexes after it stay right
    // and Write stores it back as kind 0.
    switch (kind) {
    case RyxDiskFont:
      object->ObjectType = rotFont;
      // Older files store the name as single bytes: the fields before it are copied as they are,
      // the name is converted to UTF-16.
      if (version < RyxFileVersion) {
        TRyxAnsiLogFont ansi;
        LoadExact(LoadStream, &ansi, sizeof ansi, "a font description");
        std::memcpy(static_cast<void*>(&object->LogFont), &ansi, offsetof(TRyxAnsiLogFont, Name));
        StoreName(object->LogFont.Name, 32, AnsiUpToNul(ansi.Name, 32), RyxFontNameMaxChars);
      } else {
        LoadExact(LoadStream, &object->LogFont, sizeof object->LogFont, "a font description");
        // The last unit of the name is forced to zero, as with the description.
        object->LogFont.Name[RyxFontNameMaxChars] = 0;
      }
      break;
    case RyxDiskPen:
      object->ObjectType = rotPen;
      LoadExact(LoadStream, &object->LogPen, sizeof object->LogPen, "a pen description");
      break;
    case RyxDiskBrush:
      object->ObjectType = rotBrush;
      LoadExact(LoadStream, &object->LogBrush, sizeof object->LogBrush, "a brush description");
      break;
    default:
      break;
    }
    FObjects.push_back(std::move(object));
  }

  // Record stream: the rest of the file.
  const std::int64_t records = LoadRemaining(LoadStream);
  // The records are the rest of the file, copied whole; playing and reading start from their
  // beginning.
  if (records > 0) FStream->CopyFrom(LoadStream, records);
  FStream->Seek(0, platform::soBeginning);
  // A page outside the records makes the whole load fail, after the copy.
  for (size_t i = 0; i < FPages.size(); ++i)
    // A last page may be empty and start where the records end.
    if (FPages[i].Pos < 0 || FPages[i].Pos > records)
      ReadError(LoadStream.Position(),
                QStringLiteral("page %1 starts at %2, outside the record stream of %3 bytes")
                    .arg(i + 1)
                    .arg(FPages[i].Pos)
                    .arg(records));
  // A loaded document counts as complete.
  FPercentDone = 100;
}

void TRyxRyxFile::SetExportFilter(TRyxExportFilter* Value) {
  FExportFilter = Value;
}

// ---------------------------------------------------------------------------------------------
// TRyxRyxFile: playing

// Scaling from file pixels to device pixels for one played page.
struct TRyxRyxFile::TScale {
  // Defaults of 96 on both sides scale one to one.
  int DevX = 96;
  int DevY = 96;
  int FileX = 96;
  int FileY = 96;

  // The value is clamped to int range before scaling; with a file at 96 and a device at 600, 96
  // becomes 600 and 48 becomes 300.
  int Sx(std::int64_t V) const { return platform::MulDiv(Clamp(V), DevX, FileX); }
  int Sy(std::int64_t V) const { return platform::MulDiv(Clamp(V), DevY, FileY); }
  // Left and top are scaled as positions, width and height as lengths, so rectangles of equal size
  // come out of equal size wherever they lie.
  TRect R(const TRect& Rect) const {
    TRect r;
    r.Left = Sx(Rect.Left);
    r.Top = Sy(Rect.Top);
    r.Right = r.Left + Sx(std::int64_t(Rect.Right) - Rect.Left);
    r.Bottom = r.Top + Sy(std::int64_t(Rect.Bottom) - Rect.Top);
    return r;
  }
  // A rectangle that includes its right and bottom edges keeps its width and height (Right -
  // Left + 1) scaled, so that rich text is laid out as wide (in twips) as it was measured.
  TRect RInclusive(const TRect& Rect) const {
    TRect r;
    r.Left = Sx(Rect.Left);
    r.Top = Sy(Rect.Top);
    r.Right = r.Left + Sx(std::int64_t(Rect.Right) - Rect.Left + 1) - 1;
    r.Bottom = r.Top + Sy(std::int64_t(Rect.Bottom) - Rect.Top + 1) - 1;
    return r;
  }
  // Keeps 64-bit sums such as Right - Left within int before MulDiv.
  static int Clamp(std::int64_t V) {
    return static_cast<int>(std::clamp<std::int64_t>(V, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
  }
};

// Only an export filter that is not a graphic export takes the records; otherwise they go to the
// device context.
bool TRyxRyxFile::Filtering() const {
  return FExporting && FExportFilter && !FExportFilter->IsGraphicExport();
}

// -1 means nothing selected and answers null; any other index is realised at the given resolution,
// and one outside the pool raises.
TRyxRyxFileObject* TRyxRyxFile::Realized(int Index, int PixelsPerInchY) {
  if (Index < 0) return nullptr;
  TRyxRyxFileObject& object = Objects(Index);
  object.CreateObject(PixelsPerInchY);
  return &object;
}

// Page is 1-based. While recording, the last page is still being written, so only pages 1 to count
// - 1 play: with 3 entries, pages 1 and 2. A page out of range plays nothing.
void TRyxRyxFile::PlayPage(HDC DC, int Page) {
  const int count = PageCount();
  if (count == 0 || !FStream) return;
  if (FRunning && (count < 2 || Page < 1 || Page > count - 1)) return;
  if (Page < 1 || Page > count) return;

  TScale scale;
  scale.FileX = PixelsPerInchX();
  scale.FileY = PixelsPerInchY();
  // Without a DC the file's own resolution is used, so values reach a filter unscaled apart from
  // zoom.
  scale.DevX = DC ? DC->GetDeviceCaps(platform::LOGPIXELSX) : scale.FileX;
  scale.DevY = DC ? DC->GetDeviceCaps(platform::LOGPIXELSY) : scale.FileY;
  // Zoom percentages scale the device side: 96 at 150 % gives 144.
  if (FHorzScale != 100) scale.DevX = platform::MulDiv(scale.DevX, FHorzScale, 100);
  if (FVertScale != 100) scale.DevY = platform::MulDiv(scale.DevY, FVertScale, 100);

  // Each page starts with nothing selected, so it looks the same whatever was played before.
  FLastFont = FLastPen = FLastBrush = -1;
  if (DC) {
    DC->SelectObject(platform::GetStockObject(platform::SYSTEM_FONT));
    DC->SelectObject(platform::GetStockObject(platform::NULL_BRUSH));
    DC->SelectObject(platform::GetStockObject(platform::BLACK_PEN));
  }

  // The stream's position is saved, so playing a page leaves a running recording where it was.
  const std::int64_t position = FStream->Position();
  // Whatever happens, the page ends with the stock objects selected, the pool unrealised and
  // the stream where it was.
  struct TPageEnd {
    TRyxRyxFile& File;
    HDC Dc;
    std::int64_t Position;
    ~TPageEnd() {
      if (Dc) {
        Dc->SelectObject(platform::GetStockObject(platform::SYSTEM_FONT));
        Dc->SelectObject(platform::GetStockObject(platform::NULL_BRUSH));
        Dc->SelectObject(platform::GetStockObject(platform::BLACK_PEN));
      }
      for (auto& object : File.FObjects)
        object->DeleteObject();
      File.FStream->Seek(Position, platform::soBeginning);
    }
  } pageEnd{*this, DC, position};

  // The page index is 0-based, pages 1-based.
  FStream->Seek(FPages[static_cast<size_t>(Page - 1)].Pos, platform::soBeginning);
  const std::int64_t size = FStream->Size();
  // Every record starts with a 2-byte code; fewer bytes left end the page.
  while (FStream->Position() + 2 <= size) {
    const std::uint16_t code = ReadType();
    // A code in the last two bytes has no payload to play: the page ends there.
    if (code == RyxRecPageEnd || FStream->Position() >= size) break;
    // With neither a filter nor a DC there is nowhere to draw, so the page stops at its first
    // record.
    if (Filtering())
      PlayToFilter(code, DC, scale);
    else if (DC)
      PlayToDC(code, DC, scale);
    else
      break;
  }
}

// Plays one record whose code the caller has read, from the stream's current position, with the
// scaling PlayPage uses; unlike PlayPage it neither resets selections nor restores anything.
void TRyxRyxFile::PlayRecord(std::uint16_t RecType, HDC DC) {
  TScale scale;
  scale.FileX = PixelsPerInchX();
  scale.FileY = PixelsPerInchY();
  scale.DevX = DC ? DC->GetDeviceCaps(platform::LOGPIXELSX) : scale.FileX;
  scale.DevY = DC ? DC->GetDeviceCaps(platform::LOGPIXELSY) : scale.FileY;
  if (FHorzScale != 100) scale.DevX = platform::MulDiv(scale.DevX, FHorzScale, 100);
  if (FVertScale != 100) scale.DevY = platform::MulDiv(scale.DevY, FVertScale, 100);
  if (Filtering())
    PlayToFilter(RecType, DC, scale);
  else if (DC)
    PlayToDC(RecType, DC, scale);
}

namespace {

// Calls the first registered handler of Code; false when there is none.
bool PlayRegistered(std::uint16_t Code, HDC DC, TRyxRyxFile* File) {
  // Codes are compared as 16-bit unsigned, so a registered -1 matches the code 65535.
  for (const TRyxRecType& type : RecordTypes())
    if (std::uint16_t(type.RecordType) == Code) {
      type.RecordPrintEvent(DC, File);
      return true;
    }
  return false;
}

// The resolution a printout lays text out at (the built-in PDF printer's): whole pixels there
// are a 600th of an inch, so its text is as wide as the font's design says.
constexpr int PrintoutPixelsPerInch = 600;

// On a display, text is placed as a printout places it: each character's advance is taken from
// the font at PrintoutPixelsPerInch and scaled to the display, so a display's whole pixels never
// add up along a text, nor does its font height rounded to a whole pixel. Answers the advances
// (display pixels, one per UTF-16 unit of Text), or nothing for another device, for a text that
// needs the text layout (which keeps the display's own) and without a font.
std::vector<int> PrintoutAdvances(HDC DC, const TRyxRyxFileObject* Font, int DevX,
                                  QStringView Text) {
  // No advances for another device, an empty text, no font, or a display of 600 pixels per inch or
  // more.
  if (!Font || Text.isEmpty() || !RyxIsScreen(DC) || DevX >= PrintoutPixelsPerInch) return {};
  const std::shared_ptr<const platform::TRealizedFont> printout = platform::FontService().Realize(
      Font->DeviceLogFont(PrintoutPixelsPerInch), PrintoutPixelsPerInch);
  // Texts that need the layout engine keep the display's own placement.
  if (!printout || printout->NeedsLayout(Text)) return {};
  std::vector<int> advances(std::size_t(Text.size()));
  printout->Advances(Text, advances.data());
  int sum = 0;
  int placed = 0;
  // Each advance is the difference of two scaled running sums, so every character sits where the
  // printout's total up to it, scaled once, puts it, and rounding never adds up along the line.
  for (int& advance : advances) {
    sum += advance;
    const int next = platform::MulDiv(sum, DevX, PrintoutPixelsPerInch);
    advance = next - placed;
    placed = next;
  }
  return advances;
}

} // namespace

// Reads each record's payload in the order its writer stored it and draws it on DC; every read is
// checked, so a truncated record raises instead of drawing from garbage.
void TRyxRyxFile::PlayToDC(std::uint16_t RecType, HDC DC, const TScale& S) {
  auto point = [&](const char* what) {
    const int x = S.Sx(ReadSmallInt(what));
    const int y = S.Sy(ReadSmallInt(what));
    return platform::TPoint{x, y};
  };
  auto rect = [&](const char* what) { return S.R(ReadRect(what)); };
  // Shapes draw with the selected pen, its width scaled to the device.
  auto withScaledPen = [&](auto&& draw) {
    // Without a selected pen the shape draws with whatever pen the DC holds.
    TRyxRyxFileObject* pen = Realized(FLastPen, S.DevY);
    if (!pen || !pen->SelectPen) {
      draw();
      return;
    }
    // The pen's width is scaled horizontally into a temporary pen; the pool's pen is selected
    // again before the temporary one is deleted, also when drawing raises.
    platform::LOGPEN lp;
    platform::GetLogPen(pen->SelectPen, lp);
    lp.lopnWidth.X = S.Sx(lp.lopnWidth.X);
    const platform::HPEN temporary = platform::CreatePenIndirect(lp);
    DC->SelectObject(temporary);
    try {
      draw();
    } catch (...) {
      DC->SelectObject(pen->SelectPen);
      platform::DeleteObject(temporary);
      throw;
    }
    DC->SelectObject(pen->SelectPen);
    platform::DeleteObject(temporary);
  };
  auto brush = [&]() { return Realized(FLastBrush, S.DevY); };
  // Text at P, placed on a display as a printout places it.
  auto printText = [&](platform::TPoint P, std::uint32_t Options, const TRect* R,
                       const QString& Text) {
    // TextOutW only when there are neither advances nor a rectangle; otherwise ExtTextOutW takes
    // both.
    const std::vector<int> dx = PrintoutAdvances(DC, Realized(FLastFont, S.DevY), S.DevX, Text);
    if (dx.empty() && !R)
      DC->TextOutW(P.X, P.Y, Text);
    else
      DC->ExtTextOutW(P.X, P.Y, Options, R, Text, dx.empty() ? nullptr : dx.data());
  };

  switch (RecType) {
  // Selecting also sets DC state: a brush sets the background colour, opaque only for a solid
  // brush, and a font sets the text colour; the index is kept so later records know what is
  // selected.
  case RyxRecSelectObject: {
    const int index = ReadSmallInt("a pool index");
    TRyxRyxFileObject& object = Objects(index);
    object.CreateObject(S.DevY);
    switch (object.ObjectType) {
    case rotBrush:
      DC->SelectObject(object.SelectBrush);
      DC->SetBkColor(platform::ColorToRGB(object.LogBrush.Color));
      DC->SetBkMode(object.LogBrush.Style == platform::bsSolid ? platform::OPAQUE
                                                               : platform::TRANSPARENT);
      FLastBrush = index;
      break;
    case rotFont:
      DC->SelectObject(object.SelectFont);
      DC->SetTextColor(platform::ColorToRGB(object.LogFont.Color));
      FLastFont = index;
      break;
    case rotPen:
      DC->SelectObject(object.SelectPen);
      FLastPen = index;
      break;
    case rotNone:
      break;
    }
    break;
  }
  case RyxRecPageStart:
  case RyxRecPageEnd:
    break;
  case RyxRecTextAlign:
    // The flags are passed to the DC as read.
    DC->SetTextAlign(ReadWord("text alignment"));
    break;
  case RyxRecTextOut: {
    const platform::TPoint p = point("text position");
    printText(p, 0, nullptr, ReadString("text"));
    break;
  }
  case RyxRecMoveTo: {
    const platform::TPoint p = point("move-to position");
    DC->MoveToEx(p.X, p.Y);
    break;
  }
  case RyxRecLineTo: {
    const platform::TPoint p = point("line-to position");
    DC->LineTo(p.X, p.Y);
    break;
  }
  case RyxRecPTextOut: {
    const platform::TPoint p = point("text position");
    printText(p, 0, nullptr, ReadPChar("counted text"));
    break;
  }
  case RyxRecExtTextOut: {
    const platform::TPoint p = point("text position");
    const std::uint16_t options = ReadWord("text options");
    const TRect r = rect("text rectangle");
    printText(p, options, &r, ReadPChar("extended text"));
    break;
  }
  case RyxRecTextRect: {
    const TRect r = rect("text rectangle");
    const platform::TPoint p = point("text position");
    const QString text = ReadString("text");
    // Clipped to its rectangle, and filled behind the text only with a selected brush that is not
    // clear.
    std::uint32_t options = platform::ETO_CLIPPED;
    if (TRyxRyxFileObject* b = brush(); b && b->LogBrush.Style != platform::bsClear)
      options |= platform::ETO_OPAQUE;
    printText(p, options, &r, text);
    break;
  }
  case RyxRecFillRect: {
    TRect r = rect("fill rectangle");
    // On a screen an empty rectangle grows to one pixel, so a thin rule that scales to zero width
    // still shows; printers get the scaled rectangle as it is.
    if (RyxIsScreen(DC)) {
      if (r.Left >= r.Right) r.Right = r.Left + 1;
      if (r.Top >= r.Bottom) r.Bottom = r.Top + 1;
    }
    // Filled only when a brush was selected on this page.
    if (TRyxRyxFileObject* b = brush()) DC->FillRect(r, b->SelectBrush);
    break;
  }
  case RyxRecRectangle: {
    // The corner points are scaled one by one, unlike rect(), which scales a width.
    const platform::TPoint a = point("rectangle"), b = point("rectangle");
    withScaledPen([&] { DC->Rectangle(a.X, a.Y, b.X, b.Y); });
    break;
  }
  case RyxRecRoundRect: {
    const platform::TPoint a = point("rounded rectangle"), b = point("rounded rectangle"),
                           c = point("corner size");
    withScaledPen([&] { DC->RoundRect(a.X, a.Y, b.X, b.Y, c.X, c.Y); });
    break;
  }
  case RyxRecEllipse: {
    const platform::TPoint a = point("ellipse"), b = point("ellipse");
    withScaledPen([&] { DC->Ellipse(a.X, a.Y, b.X, b.Y); });
    break;
  }
  case RyxRecDraw:
  case RyxRecStretchDraw: {
    TRect r;
    platform::TPoint p;
    if (RecType == RyxRecDraw)
      p = point("picture position");
    else
      r = rect("picture rectangle");
    // The stored kind is skipped: RyxGetGraphic finds the type from the data itself.
    ReadWord("picture kind");
    platform::TMemoryStream picture;
    ReadStream(picture, "the picture");
    picture.Seek(0, platform::soBeginning);
    if (const auto graphic = RyxGetGraphic(picture)) {
      // A plain draw keeps the picture's own size, scaled from file to device pixels.
      if (RecType == RyxRecDraw)
        r = TRect{p.X, p.Y, p.X + S.Sx(graphic->Width()), p.Y + S.Sy(graphic->Height())};
      RyxStretchDrawBitMap(DC, r, graphic.get());
    }
    break;
  }
  case RyxRecShadeRect: {
    const TRect r = rect("shade rectangle");
    // Only the low byte of the stored shade is used.
    RyxShadeRect(DC, r, TRyxShadePercent(ReadSmallInt("shade") & 0xFF));
    break;
  }
  case RyxRecBkColor:
    DC->SetBkColor(platform::ColorToRGB(ReadLongInt("background colour")));
    break;
  case RyxRecTextJustify: {
    const TRect r = rect("justified-text rectangle");
    const platform::TPoint p = point("text position");
    const QString text = ReadString("justified text");
    const bool endParagraph = ReadBoolean("end-of-paragraph flag");
    // Version-1 files store no full rectangle; the text rectangle stands in for it.
    const TRect full = RyxFileHeader.Version > 1.0f ? rect("full rectangle") : r;
    // Without a selected font the record is read but nothing is drawn.
    if (FLastFont != -1) RyxTextJustify(DC, r, p.X, p.Y, text, endParagraph, full);
    break;
  }
  case RyxRecDrawBitmap: {
    const platform::TPoint p = point("bitmap position");
    platform::TMemoryStream stream;
    ReadStream(stream, "the bitmap");
    stream.Seek(0, platform::soBeginning);
    TRyxBitmap bitmap;
    bitmap.LoadFromStream(&stream);
    // A bitmap without a resolution of its own has the file's, each axis scaled by its own
    // resolution and zoom.
    bitmap.PixelsPerInch = platform::MulDiv(S.FileX, 100, FHorzScale);
    // For example a file of 96 pixels per inch at a zoom of 200 gives the bitmap 48 per inch for
    // its width.
    const int width = bitmap.GetWidth(DC);
    bitmap.PixelsPerInch = platform::MulDiv(S.FileY, 100, FVertScale);
    const int height = bitmap.GetHeight(DC);
    bitmap.StretchDraw(DC, TRect{p.X, p.Y, p.X + width, p.Y + height});
    break;
  }
  case RyxRecStretchDrawBitmap: {
    const TRect r = rect("bitmap rectangle");
    platform::TMemoryStream stream;
    ReadStream(stream, "the bitmap");
    stream.Seek(0, platform::soBeginning);
    TRyxBitmap bitmap;
    // The file's resolution is set before loading, and the bitmap is stretched into the scaled
    // rectangle.
    bitmap.PixelsPerInch = S.FileX;
    bitmap.LoadFromStream(&stream);
    bitmap.StretchDraw(DC, r);
    break;
  }
  case RyxRecRtfDraw: {
    // The record's length is not needed: every field is read in turn.
    ReadLongInt("rich-text record length");
    const TRect fileRect = ReadRect("rich-text rectangle");
    const bool setDefFont = ReadBoolean("default-font flag");
    const int start = ReadLongInt("rich-text start");
    const int end = ReadLongInt("rich-text end");
    platform::TMemoryStream rtf;
    ReadStream(rtf, "the rich text");
    // The rich text's default font is the last selected font; before any font is selected the
    // renderer keeps its own default font.
    TRyxRtfDraw draw;
    if (TRyxRyxFileObject* font = Realized(FLastFont, S.DevY)) draw.SetFont(font->Font());
    draw.SetDefaultFont = setDefFont;
    draw.SetHandle(DC);
    draw.RangeStart = start;
    draw.RangeEnd = end;
    draw.PixelsPerInchX = S.DevX;
    draw.PixelsPerInchY = S.DevY;
    // The output rectangle includes its right and bottom edges, scaled as RInclusive does.
    draw.OutRect = S.RInclusive(fileRect);
    // Laid out in the twips it was measured in, not in the device's rounded pixels.
    draw.OutRectTwips = TRyxRtfDraw::RectToTwips(fileRect, S.FileX, S.FileY);
    draw.LoadFromStream(rtf);
    draw.Print();
    break;
  }
  case RyxRecCheckBox: {
    const TRect r = rect("check-box rectangle");
    // Only the low byte of the style is used; the thickness scales horizontally.
    const int style = ReadSmallInt("check style") & 0xFF;
    const platform::TColor color = ReadLongInt("check-box colour");
    const int thickness = S.Sx(ReadSmallInt("check-box thickness"));
    RyxDrawCheckBox(DC, r, TRyxCheckStyle(style), color, thickness);
    break;
  }
  case RyxRecShapeType: {
    const int shape = ReadSmallInt("shape") & 0xFF;
    int v[8];
    // x1 to x4 then y1 to y4, as stored, passed on as pairs.
    for (int i = 0; i < 4; ++i)
      v[i] = S.Sx(ReadLongInt("shape x"));
    for (int i = 4; i < 8; ++i)
      v[i] = S.Sy(ReadLongInt("shape y"));
    withScaledPen([&] {
      RyxDrawShapeType(DC, TRyxDrawType(shape), v[0], v[4], v[1], v[5], v[2], v[6], v[3], v[7]);
    });
    break;
  }
  case RyxRecPolyDrawType: {
    const int kind = ReadSmallInt("polygon kind") & 0xFF;
    const int n = ReadSmallInt("number of points");
    // The count is checked against the bytes left, 8 per point, before memory is taken; a negative
    // count raises.
    if (n < 0 || std::int64_t(n) * 8 > Remaining())
      ReadError(
          FStream->Position() - 2,
          QStringLiteral("%1 points do not fit into the %2 bytes left").arg(n).arg(Remaining()));
    std::vector<platform::TPoint> points(static_cast<size_t>(n));
    for (auto& pt : points) {
      pt.X = S.Sx(ReadLongInt("point x"));
      pt.Y = S.Sy(ReadLongInt("point y"));
    }
    withScaledPen([&] { RyxPolyDrawType(DC, TRyxPolyType(kind), points.data(), n); });
    break;
  }
  case RyxRec3of9Barcode:
  case RyxRec2of5Barcode: {
    const platform::TPoint p = point("bar-code position");
    std::unique_ptr<TRyxBarCode> code;
    if (RecType == RyxRec3of9Barcode)
      code = std::make_unique<TRyx3of9BarCode>();
    else
      code = std::make_unique<TRyx2of5BarCode>();
    // Bar lengths scale like coordinates; element widths are handled below by the inches flag.
    code->Width = S.Sx(ReadSmallInt("bar-code width"));
    code->Height = S.Sy(ReadSmallInt("bar-code height"));
    code->NarrowWidth = ReadSmallInt("narrow bar width");
    code->WideWidth = ReadSmallInt("wide bar width");
    code->WidthInInches_1000 = ReadBoolean("inches flag");
    code->Vertical = ReadBoolean("vertical flag");
    const QString data = ReadString("bar-code data");
    // Pixel widths follow the direction of advance: a vertical code's elements scale with the
    // vertical resolution, a horizontal one's with the horizontal.
    if (!code->WidthInInches_1000) {
      code->NarrowWidth = code->Vertical ? S.Sy(code->NarrowWidth) : S.Sx(code->NarrowWidth);
      code->WideWidth = code->Vertical ? S.Sy(code->WideWidth) : S.Sx(code->WideWidth);
    } else if (RyxIsScreen(DC)) {
      // Thousandths of an inch become pixels once, at the resolution and zoom of the display,
      // so the bars show at the width they print at (scaling them as pixels as well would
      // widen them by the zoom and the file's resolution a second time).
      const int resolution = code->Vertical ? S.DevY : S.DevX;
      code->NarrowWidth = platform::MulDiv(code->NarrowWidth, resolution, MilsPerInch);
      code->WideWidth = platform::MulDiv(code->WideWidth, resolution, MilsPerInch);
      code->WidthInInches_1000 = false;
    }
    // Painted only with a selected brush, which fills every bar.
    if (TRyxRyxFileObject* b = brush()) code->PrintDC(DC, b->SelectBrush, p.X, p.Y, data);
    break;
  }
  case RyxRecPrinterInfo:
    // Printer records update the file's state while playing and draw nothing.
    ReadPrinterInfo();
    break;
  case RyxRecPrinterSetup:
    FRyxPrinterSetup->ReadFromStream(*FStream);
    break;
  default:
    // Any other code goes to the registry; without a handler nothing is drawn.
    PlayRegistered(RecType, DC, this);
    break;
  }
}

// Reads each record as PlayToDC does and hands it to the export filter in device units; ordinals
// the filter does not know are mapped to a default or the record is dropped.
void TRyxRyxFile::PlayToFilter(std::uint16_t RecType, HDC DC, const TScale& S) {
  TRyxExportFilter& filter = *FExportFilter;
  auto point = [&](const char* what) {
    const int x = S.Sx(ReadSmallInt(what));
    const int y = S.Sy(ReadSmallInt(what));
    return platform::TPoint{x, y};
  };
  auto rect = [&](const char* what) { return S.R(ReadRect(what)); };

  switch (RecType) {
  case RyxRecSelectObject: {
    const int index = ReadSmallInt("a pool index");
    TRyxRyxFileObject& object = Objects(index);
    object.CreateObject(S.DevY);
    switch (object.ObjectType) {
    case rotBrush:
      // The filter gets the pool's platform objects, built from their descriptions on first use.
      filter.SetBrush(object.Brush());
      FLastBrush = index;
      break;
    case rotFont:
      filter.SetLogFont(object.Font(), object.LogFont);
      FLastFont = index;
      break;
    case rotPen:
      filter.SetPen(object.Pen());
      FLastPen = index;
      break;
    case rotNone:
      break;
    }
    break;
  }
  case RyxRecPageStart:
  case RyxRecPageEnd:
    break;
  case RyxRecTextAlign:
    filter.SetTextAlign(ReadWord("text alignment"));
    break;
  case RyxRecTextOut: {
    const platform::TPoint p = point("text position");
    filter.Textout(p.X, p.Y, ReadString("text"));
    break;
  }
  case RyxRecMoveTo: {
    const platform::TPoint p = point("move-to position");
    filter.MoveTo(p.X, p.Y);
    break;
  }
  case RyxRecLineTo: {
    const platform::TPoint p = point("line-to position");
    filter.LineTo(p.X, p.Y);
    break;
  }
  case RyxRecPTextOut: {
    const platform::TPoint p = point("text position");
    const QString text = ReadPChar("counted text");
    // The filter takes the text as a pointer and a length.
    filter.PTextout(p.X, p.Y, reinterpret_cast<const char16_t*>(text.utf16()), int(text.size()));
    break;
  }
  case RyxRecExtTextOut: {
    const platform::TPoint p = point("text position");
    const std::uint16_t options = ReadWord("text options");
    const TRect r = rect("text rectangle");
    const QString text = ReadPChar("extended text");
    filter.ExtTextout(p.X, p.Y, options, r, reinterpret_cast<const char16_t*>(text.utf16()),
                      int(text.size()));
    break;
  }
  case RyxRecTextRect: {
    const TRect r = rect("text rectangle");
    const platform::TPoint p = point("text position");
    filter.TextRect(r, p.X, p.Y, ReadString("text"));
    break;
  }
  case RyxRecFillRect: {
    const TRect r = rect("fill rectangle");
    // Filled only when a brush was selected on this page.
    if (FLastBrush != -1) filter.FillRect(r);
    break;
  }
  case RyxRecRectangle: {
    const platform::TPoint a = point("rectangle"), b = point("rectangle");
    filter.Rectangle(a.X, a.Y, b.X, b.Y);
    break;
  }
  case RyxRecRoundRect: {
    const platform::TPoint a = point("rounded rectangle"), b = point("rounded rectangle"),
                           c = point("corner size");
    filter.RoundRect(a.X, a.Y, b.X, b.Y, c.X, c.Y);
    break;
  }
  case RyxRecEllipse: {
    const platform::TPoint a = point("ellipse"), b = point("ellipse");
    filter.Ellipse(a.X, a.Y, b.X, b.Y);
    break;
  }
  case RyxRecDraw:
  case RyxRecStretchDraw: {
    TRect r;
    platform::TPoint p;
    if (RecType == RyxRecDraw)
      p = point("picture position");
    else
      r = rect("picture rectangle");
    ReadWord("picture kind");
    platform::TMemoryStream picture;
    ReadStream(picture, "the picture");
    picture.Seek(0, platform::soBeginning);
    if (const auto graphic = RyxGetGraphic(picture)) {
      if (RecType == RyxRecDraw)
        r = TRect{p.X, p.Y, p.X + S.Sx(graphic->Width()), p.Y + S.Sy(graphic->Height())};
      filter.StretchDraw(r, graphic.get());
    }
    break;
  }
  case RyxRecShadeRect: {
    const TRect r = rect("shade rectangle");
    const int shade = ReadSmallInt("shade");
    // A shade outside spNone to spLight becomes medium.
    filter.ShadeRect(r, shade >= spNone && shade <= spLight ? TRyxShadePercent(shade) : spMedium);
    break;
  }
  case RyxRecBkColor:
    filter.SetBkColor(ReadLongInt("background colour"));
    break;
  case RyxRecTextJustify: {
    const TRect r = rect("justified-text rectangle");
    const platform::TPoint p = point("text position");
    const QString text = ReadString("justified text");
    const bool endParagraph = ReadBoolean("end-of-paragraph flag");
    const TRect full = RyxFileHeader.Version > 1.0f ? rect("full rectangle") : r;
    if (FLastFont != -1) filter.TextJustify(r, p.X, p.Y, text, endParagraph, full);
    break;
  }
  case RyxRecDrawBitmap: {
    const platform::TPoint p = point("bitmap position");
    platform::TMemoryStream bitmap;
    ReadStream(bitmap, "the bitmap");
    bitmap.Seek(0, platform::soBeginning);
    filter.DrawBitmap(p.X, p.Y, bitmap);
    break;
  }
  case RyxRecStretchDrawBitmap: {
    const TRect r = rect("bitmap rectangle");
    platform::TMemoryStream bitmap;
    ReadStream(bitmap, "the bitmap");
    bitmap.Seek(0, platform::soBeginning);
    filter.StretchDrawBitmap(r, bitmap);
    break;
  }
  case RyxRecRtfDraw: {
    ReadLongInt("rich-text record length");
    const TRect r = rect("rich-text rectangle");
    const bool setDefFont = ReadBoolean("default-font flag");
    const int start = ReadLongInt("rich-text start");
    const int end = ReadLongInt("rich-text end");
    platform::TMemoryStream rtf;
    ReadStream(rtf, "the rich text");
    rtf.Seek(0, platform::soBeginning);
    filter.RtfDraw(r, rtf, start, end, setDefFont);
    break;
  }
  case RyxRecCheckBox: {
    const TRect r = rect("check-box rectangle");
    const int style = ReadSmallInt("check style") & 0xFF;
    const platform::TColor color = ReadLongInt("check-box colour");
    const int thickness = S.Sx(ReadSmallInt("check-box thickness"));
    // Any style but a check becomes a cross.
    filter.DrawCheckBox(r, style == rcsCheck ? rcsCheck : rcsCross, color, thickness);
    break;
  }
  case RyxRecShapeType: {
    const int shape = ReadSmallInt("shape") & 0xFF;
    int v[8];
    for (int i = 0; i < 4; ++i)
      v[i] = S.Sx(ReadLongInt("shape x"));
    for (int i = 4; i < 8; ++i)
      v[i] = S.Sy(ReadLongInt("shape y"));
    // Shapes past dtPie are read and dropped.
    if (shape <= dtPie)
      filter.DrawShapeType(TRyxDrawType(shape), v[0], v[4], v[1], v[5], v[2], v[6], v[3], v[7]);
    break;
  }
  case RyxRecPolyDrawType: {
    const int kind = ReadSmallInt("polygon kind") & 0xFF;
    const int n = ReadSmallInt("number of points");
    if (n < 0 || std::int64_t(n) * 8 > Remaining())
      ReadError(
          FStream->Position() - 2,
          QStringLiteral("%1 points do not fit into the %2 bytes left").arg(n).arg(Remaining()));
    std::vector<platform::TPoint> points(static_cast<size_t>(n));
    for (auto& pt : points) {
      pt.X = S.Sx(ReadLongInt("point x"));
      pt.Y = S.Sy(ReadLongInt("point y"));
    }
    // Kinds past ptPolyLine are read and dropped.
    if (kind <= ptPolyLine) filter.PolyDrawType(TRyxPolyType(kind), points.data(), n);
    break;
  }
  case RyxRec3of9Barcode:
  case RyxRec2of5Barcode: {
    const platform::TPoint p = point("bar-code position");
    const int width = S.Sx(ReadSmallInt("bar-code width"));
    const int height = S.Sy(ReadSmallInt("bar-code height"));
    int narrow = ReadSmallInt("narrow bar width");
    int wide = ReadSmallInt("wide bar width");
    const bool inches = ReadBoolean("inches flag");
    const bool vertical = ReadBoolean("vertical flag");
    const QString data = ReadString("bar-code data");
    // Widths in thousandths of an inch go to the filter unchanged with the inches flag; pixel
    // widths are scaled along the direction of advance.
    if (!inches) {
      narrow = vertical ? S.Sy(narrow) : S.Sx(narrow);
      wide = vertical ? S.Sy(wide) : S.Sx(wide);
    }
    // Without a selected brush the bar code is read but not exported.
    if (FLastBrush == -1) break;
    if (RecType == RyxRec3of9Barcode)
      filter.Print3of9Barcode(p.X, p.Y, width, height, narrow, wide, inches, vertical, data);
    else
      filter.Print2of5Barcode(p.X, p.Y, width, height, narrow, wide, inches, vertical, data);
    break;
  }
  case RyxRecPrinterInfo:
    ReadPrinterInfo();
    break;
  case RyxRecPrinterSetup:
    FRyxPrinterSetup->ReadFromStream(*FStream);
    break;
  default:
    // The application's own records draw on the context the page is played on.
    PlayRegistered(RecType, DC, this);
    break;
  }
}

// ---------------------------------------------------------------------------------------------
// TRyxRyxFile: page settings and sources

bool TRyxRyxFile::GetPagePrinterInfo(TRyxPrinterSetup& APS, int Page) {
  // Fills APS with the settings stored at the start of a page and answers whether any were found;
  // without a playable page APS gets the current setup and false. Page is clamped: 0 becomes 1, 9
  // with 3 pages becomes 3, and while recording the last page is left out.
  const int count = PageCount();
  if (count == 0 || !FStream || (FRunning && count < 2)) {
    APS.Assign(FRyxPrinterSetup.get());
    return false;
  }
  const std::int64_t position = FStream->Position();
  Page = std::max(Page, 1);
  if (FRunning && Page > count - 1) Page = count - 1;
  Page = std::min(Page, count);
  bool result = false;
  try {
    FStream->Seek(FPages[static_cast<size_t>(Page - 1)].Pos, platform::soBeginning);
    // The page's first word is read as a record code: printer information or printer settings fill
    // APS, any other code gives false.
    const std::uint16_t code = ReadType();
    if (code == RyxRecPrinterInfo) {
      TRyxFilePrinterInfo info;
      ReadExact(&info, sizeof info, "printer information");
      APS.SetPrintInfo(info);
      result = true;
    } else if (code == RyxRecPrinterSetup) {
      result = APS.ReadFromStream(*FStream);
    }
  } catch (...) {
    FStream->Seek(position, platform::soBeginning);
    throw;
  }
  // The position is restored, on success as on failure, so a running recording goes on where it
  // was.
  FStream->Seek(position, platform::soBeginning);
  return result;
}

// As a target the page file takes nothing: loads from another file are ignored.
void TRyxRyxFile::LoadRyxFile(TRyxFile*) {}
void TRyxRyxFile::LoadPage(TRyxFile*, int) {}
void TRyxRyxFile::LoadPages(TRyxFile*, int, int) {}
// The target's own load receives this file, so the target's kind decides what is done with it.
void TRyxRyxFile::Send(TRyxFile* Target) {
  Target->LoadRyxFile(this);
}
void TRyxRyxFile::SendPage(TRyxFile* Target, int Page) {
  Target->LoadPage(this, Page);
}
void TRyxRyxFile::SendPages(TRyxFile* Target, int StartPage, int EndPage) {
  Target->LoadPages(this, StartPage, EndPage);
}

} // namespace ryx
