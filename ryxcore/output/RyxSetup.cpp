// The printer setup record: flagged settings, their exchange with the printer, and the
// printer-setup block of the page file.
#include "ryxcore/output/RyxSetup.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxStr.h"
#include "ryxcore/output/RyxTypes.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/printers/Printer.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"

#include <QChar>
#include <algorithm>
#include <cassert>
#include <vector>

namespace ryx {

namespace {

// Tenths of a millimetre in an inch, the unit the printer settings and the page-file block use for
// paper length and width.
constexpr double TenthsMMPerInch = 254.0;
constexpr double DefaultLength = 11.0; // inches
constexpr double DefaultWidth = 8.5;

// Rounds to the nearest tenth of a millimetre: 8.5 inches gives 2159 and 11 inches gives 2794.
std::int32_t InchesToTenthsMM(double inches) {
  return static_cast<std::int32_t>(platform::Round(inches * TenthsMMPerInch));
}

// How the value of an item is stored.
enum class TItemKind { Word, Length, Byte, Text };

// Decides the size of an item's value in the printer-setup block: Length is a 32-bit integer, Byte
// is one byte, Text is a 16-bit byte count followed by that many bytes, and every other id is a
// 16-bit word.
constexpr TItemKind ItemKind(int id) {
  switch (id) {
  case rpsPaperLength:
  case rpsPaperWidth:
    return TItemKind::Length;
  case rpsCollate:
    return TItemKind::Byte;
  case rpsFormName:
    return TItemKind::Text;
  default:
    return TItemKind::Word;
  }
}

// The settings of the job rather than of the page's layout: a page file records them as they
// were asked for, whatever the printer at hand could take.
[[maybe_unused]] constexpr bool JobSetting(int id) {
  // Used only by the assertions in NoteAsked and Asked.
  return id == rpsCopies || id == rpsDefaultSource || id == rpsDuplex || id == rpsColor;
}

// Items written whether or not their flag is raised.
constexpr bool AlwaysWritten(int id) {
  return id == rpsOrientation || id == rpsPaperSize || id == rpsDefaultSource || id == rpsDuplex;
}

// The text of a form-name item: n div 2 UTF-16LE units, ending at a NUL unit, at most
// `maxUnits` of them (a surrogate pair is never cut).
QString DecodeFormName(const std::vector<unsigned char>& bytes, int maxUnits) {
  // Reads units two bytes at a time, low byte first, so an odd trailing byte is ignored. For
  // example, bytes 41 00 42 00 00 00 give "AB", and anything after the first NUL unit is dropped.
  QString text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    text.append(QChar(unit));
  }
  // When cutting to maxUnits leaves a lone high surrogate at the end, that unit is removed too, so
  // the result can be one unit shorter than maxUnits.
  if (text.size() > maxUnits) {
    text.truncate(maxUnits);
    if (text.back().isHighSurrogate()) text.chop(1);
  }
  return text;
}

} // namespace

// Each setup owns its own printer-settings object, which Assign copies into rather than shares.
TRyxPrinterSetup::TRyxPrinterSetup() : FPrinterSettings(std::make_unique<TRyxPrinterSettings>()) {}

TRyxPrinterSetup::~TRyxPrinterSetup() = default;

void TRyxPrinterSetup::Assign(platform::TObject* Source) {
  auto* source = dynamic_cast<TRyxPrinterSetup*>(Source);
  // Ignores a source of another class and assignment to itself. Otherwise it copies the fields,
  // the set flags and the asked values, then the owned printer settings.
  if (!source || source == this) return;
  FOrientation = source->FOrientation;
  FPaperSize = source->FPaperSize;
  FLength = source->FLength;
  FWidth = source->FWidth;
  FScale = source->FScale;
  FCopies = source->FCopies;
  FSource = source->FSource;
  FPrintQuality = source->FPrintQuality;
  FColor = source->FColor;
  FDuplex = source->FDuplex;
  FYResolution = source->FYResolution;
  FTTOption = source->FTTOption;
  FCollatedCopies = source->FCollatedCopies;
  FFormName = source->FFormName;
  FPrintSet = source->FPrintSet;
  FAsked = source->FAsked;
  FPrinterSettings->Assign(source->FPrinterSettings.get());
}

void TRyxPrinterSetup::SetPrintInfo(const TRyxFilePrinterInfo& pinfo) {
  FOrientation = pinfo.Orientation;
  FPaperSize = pinfo.PaperSize;
  FLength = pinfo.Length;
  FWidth = pinfo.Width;
  FScale = pinfo.Scale;
  FCopies = pinfo.Copies;
  FSource = pinfo.Source;
  FPrintQuality = pinfo.PrintQuality;
  FColor = pinfo.Color;
  FDuplex = pinfo.Duplex;
  FYResolution = pinfo.YResolution;
  FTTOption = pinfo.TTOption;
  FCollatedCopies = pinfo.CollatedCopies != 0;
  // A setup taken from a page file's info counts every setting as set. Resetting the asked values
  // of the four job settings makes Asked fall back to the values just loaded. FFormName is not
  // part of the info and keeps its value.
  FPrintSet.fill(true);
  for (const TRyxPrintSettings job : {rpsCopies, rpsDefaultSource, rpsDuplex, rpsColor})
    FAsked[job].reset();
}

// Each field is narrowed to the 16-bit width of the info record; only the low 16 bits of an int
// survive.
void TRyxPrinterSetup::GetPrintInfo(TRyxFilePrinterInfo& pinfo) const {
  pinfo.Orientation = static_cast<std::uint16_t>(FOrientation);
  pinfo.PaperSize = static_cast<std::uint16_t>(FPaperSize);
  pinfo.Length = FLength;
  pinfo.Width = FWidth;
  pinfo.Scale = static_cast<std::uint16_t>(FScale);
  pinfo.Copies = static_cast<std::uint16_t>(FCopies);
  pinfo.Source = static_cast<std::uint16_t>(FSource);
  pinfo.PrintQuality = static_cast<std::int16_t>(FPrintQuality);
  pinfo.Color = static_cast<std::uint16_t>(FColor);
  pinfo.Duplex = static_cast<std::uint16_t>(FDuplex);
  pinfo.YResolution = static_cast<std::uint16_t>(FYResolution);
  pinfo.TTOption = static_cast<std::uint16_t>(FTTOption);
  pinfo.CollatedCopies = FCollatedCopies ? 1 : 0;
}

// Only the flags are cleared; the values stay, and only flagged settings reach the printer in
// CopyToPrinterSettings or, apart from the always-written items, the page-file block.
void TRyxPrinterSetup::ClearSettings() {
  FPrintSet.fill(false);
}

void TRyxPrinterSetup::FlagAllSettings() {
  FPrintSet.fill(true);
}

// Raises the flag without changing the value, so CopyToPrinterSettings pushes the current value
// even when no setter changed it.
void TRyxPrinterSetup::FlagSetting(TRyxPrintSettings Index) {
  FPrintSet[static_cast<size_t>(Index)] = true;
}

// Records the value even when it equals the current field. A job setting therefore has an asked
// value whether or not its setter raises the flag.
void TRyxPrinterSetup::NoteAsked(TRyxPrintSettings Index, int Value) {
  assert(JobSetting(Index));
  FAsked[Index] = Value;
}

int TRyxPrinterSetup::Asked(TRyxPrintSettings Index) const {
  assert(JobSetting(Index));
  // An asked value, when present, wins. Otherwise the current field is returned, and the default
  // branch serves rpsColor, the only job setting left.
  if (FAsked[Index]) return *FAsked[Index];
  switch (Index) {
  case rpsCopies:
    return FCopies;
  case rpsDefaultSource:
    return FSource;
  case rpsDuplex:
    return FDuplex;
  default:
    return FColor;
  }
}

// Only the source and duplex settings can be left to the printer. Their field stays unchanged, but
// Asked, and so the page-file block, carries UseCurrentSetting instead.
void TRyxPrinterSetup::LeaveToPrinter(TRyxPrintSettings Index) {
  assert(Index == rpsDefaultSource || Index == rpsDuplex);
  FAsked[Index] = UseCurrentSetting;
}

// ---------------------------------------------------------------------------------------------
// Setters

namespace {

// The flag is raised only on a real change. Setting the value already held leaves the flag as it
// was, whether raised or not.
template <class T> void SetFlagged(T& field, const T& value, bool& flag) {
  if (field == value) return;
  field = value;
  flag = true;
}

} // namespace

void TRyxPrinterSetup::SetOrientation(int Value) {
  SetFlagged(FOrientation, Value, FPrintSet[rpsOrientation]);
}
void TRyxPrinterSetup::SetPaperSize(int Value) {
  SetFlagged(FPaperSize, Value, FPrintSet[rpsPaperSize]);
}
void TRyxPrinterSetup::SetLength(double Value) {
  SetFlagged(FLength, Value, FPrintSet[rpsPaperLength]);
}
void TRyxPrinterSetup::SetWidth(double Value) {
  SetFlagged(FWidth, Value, FPrintSet[rpsPaperWidth]);
}
void TRyxPrinterSetup::SetScale(int Value) {
  SetFlagged(FScale, Value, FPrintSet[rpsScale]);
}
// The asked value is noted before the comparison, so repeating the current copy count still
// records it as asked.
void TRyxPrinterSetup::SetCopies(int Value) {
  NoteAsked(rpsCopies, Value);
  SetFlagged(FCopies, Value, FPrintSet[rpsCopies]);
}
void TRyxPrinterSetup::SetSource(int Value) {
  NoteAsked(rpsDefaultSource, Value);
  SetFlagged(FSource, Value, FPrintSet[rpsDefaultSource]);
}
void TRyxPrinterSetup::SetPrintQuality(int Value) {
  SetFlagged(FPrintQuality, Value, FPrintSet[rpsPrintQuality]);
}
void TRyxPrinterSetup::SetColor(int Value) {
  NoteAsked(rpsColor, Value);
  SetFlagged(FColor, Value, FPrintSet[rpsColor]);
}
void TRyxPrinterSetup::SetDuplex(int Value) {
  NoteAsked(rpsDuplex, Value);
  SetFlagged(FDuplex, Value, FPrintSet[rpsDuplex]);
}
void TRyxPrinterSetup::SetYResolution(int Value) {
  SetFlagged(FYResolution, Value, FPrintSet[rpsYResolution]);
}
void TRyxPrinterSetup::SetTTOption(int Value) {
  SetFlagged(FTTOption, Value, FPrintSet[rpsTTOption]);
}
void TRyxPrinterSetup::SetCollatedCopies(bool Value) {
  SetFlagged(FCollatedCopies, Value, FPrintSet[rpsCollate]);
}
void TRyxPrinterSetup::SetFormName(const QString& Value) {
  SetFlagged(FFormName, Value, FPrintSet[rpsFormName]);
}

// ---------------------------------------------------------------------------------------------
// Comparison

bool TRyxPrinterSetup::IsRunningEqual(const TRyxPrinterSetup& ps) const {
  // The fields compared here are orientation, paper size and dimensions, copies, source, duplex,
  // collation and form name. Paper dimensions are doubles compared exactly.
  return FOrientation == ps.FOrientation && FPaperSize == ps.FPaperSize && FLength == ps.FLength &&
         FWidth == ps.FWidth && FCopies == ps.FCopies && FSource == ps.FSource &&
         FDuplex == ps.FDuplex && FCollatedCopies == ps.FCollatedCopies &&
         FFormName == ps.FFormName;
}

// Adds scale, print quality, colour, Y resolution and the TrueType option to the running
// comparison.
bool TRyxPrinterSetup::IsEqual(const TRyxPrinterSetup& ps) const {
  return IsRunningEqual(ps) && FScale == ps.FScale && FPrintQuality == ps.FPrintQuality &&
         FColor == ps.FColor && FYResolution == ps.FYResolution && FTTOption == ps.FTTOption;
}

// ---------------------------------------------------------------------------------------------
// Printer exchange

void TRyxPrinterSetup::CopyToPrinterSettings() {
  // Holds one value per setting from orientation to the TrueType option, in id order, with the
  // paper length and width already converted to tenths of a millimetre for the printer.
  const int values[RyxPSPropertyCount - 1] = {
      FOrientation,
      FPaperSize,
      InchesToTenthsMM(FLength),
      InchesToTenthsMM(FWidth),
      FScale,
      FCopies,
      FSource,
      FPrintQuality,
      FColor,
      FDuplex,
      FYResolution,
      FTTOption,
  };
  // Collation stays out: the page-file printer sends one copy at a time and collates itself.
  for (int i = rpsOrientation; i <= rpsTTOption; ++i) {
    const auto index = static_cast<TRyxPrintSettings>(i);
    // Only flagged settings are sent; an unflagged one keeps whatever the printer settings already
    // hold.
    if (FPrintSet[index]) FPrinterSettings->SetPSProperty(index, values[i]);
  }
  // The form name travels separately from the numeric properties and, like them, only when
  // flagged.
  if (FPrintSet[rpsFormName]) FPrinterSettings->SetFormName(FFormName);
}

void TRyxPrinterSetup::CopyFromPrinterSettings() {
  const TRyxPrinterSettings& p = *FPrinterSettings;
  FOrientation = p.GetPSProperty(rpsOrientation);
  FPaperSize = p.GetPSProperty(rpsPaperSize);
  FLength = p.GetPSProperty(rpsPaperLength) / TenthsMMPerInch;
  FWidth = p.GetPSProperty(rpsPaperWidth) / TenthsMMPerInch;
  // When either dimension is zero, negative or not a number, both fall back to US Letter portrait,
  // 11 by 8.5 inches. Collation, flags and asked values are not touched by this read-back.
  if (!(FLength > 0) || !(FWidth > 0)) {
    FLength = DefaultLength;
    FWidth = DefaultWidth;
  }
  FScale = p.GetPSProperty(rpsScale);
  FCopies = p.GetPSProperty(rpsCopies);
  FSource = p.GetPSProperty(rpsDefaultSource);
  FPrintQuality = p.GetPSProperty(rpsPrintQuality);
  FColor = p.GetPSProperty(rpsColor);
  FDuplex = p.GetPSProperty(rpsDuplex);
  FYResolution = p.GetPSProperty(rpsYResolution);
  FTTOption = p.GetPSProperty(rpsTTOption);
  FFormName = p.FormName();
}

// Pushes the flagged settings and reads the result back without asking for a reset; SetDataReset
// passes true instead.
void TRyxPrinterSetup::SetData() {
  SetDataWithFlag(false);
}

void TRyxPrinterSetup::SetDataReset() {
  SetDataWithFlag(true);
}

void TRyxPrinterSetup::SetDataWithFlag(bool Reset) {
  // The process-wide printer is one thread's at a time: its settings are set and read back
  // without another thread's in between.
  const std::scoped_lock lock(platform::PrinterMutex());
  // The order matters: flagged values go into the settings object first, then to the printer only
  // when one exists, and GetData then reads back what the printer actually took.
  CopyToPrinterSettings();
  if (RyxGetPrinterCount() > 0) FPrinterSettings->SetValues(Reset);
  GetData();
}

void TRyxPrinterSetup::GetData() {
  const std::scoped_lock lock(platform::PrinterMutex());
  // Without a printer, the fields and print-area margins keep their previous values.
  if (RyxGetPrinterCount() <= 0) return;
  FPrinterSettings->GetValues();
  CopyFromPrinterSettings();
  platform::TPrinter* printer = platform::Printer();
  const double pixelsX = printer->DeviceCaps(platform::LOGPIXELSX);
  const double pixelsY = printer->DeviceCaps(platform::LOGPIXELSY);
  const double offsetX = printer->DeviceCaps(platform::PHYSICALOFFSETX);
  const double offsetY = printer->DeviceCaps(platform::PHYSICALOFFSETY);
  // The margins are in inches. For example, a 100-pixel physical offset at 600 pixels per inch
  // gives 0.1667 inches.
  FLeftPrintArea = offsetX / pixelsX;
  FTopPrintArea = offsetY / pixelsY;
  // The right margin is what is left of the physical width after the left offset and the printable
  // width. For example, (5100 - 100 - 4800) / 600 gives 0.333 inches; the bottom margin is derived
  // the same way from the heights.
  FRightPrintArea = (printer->DeviceCaps(platform::PHYSICALWIDTH) - offsetX -
                     printer->DeviceCaps(platform::HORZRES)) /
                    pixelsX;
  FBottomPrintArea = (printer->DeviceCaps(platform::PHYSICALHEIGHT) - offsetY -
                      printer->DeviceCaps(platform::VERTRES)) /
                     pixelsY;
}

int TRyxPrinterSetup::GetPrinterCount() const {
  const std::scoped_lock lock(platform::PrinterMutex());
  platform::TPrinter* printer = platform::Printer();
  // Reports no printers when there is no default printer, even if the list is not empty.
  if (printer->DefaultPrinter().isEmpty()) return 0;
  return static_cast<int>(printer->Printers().size());
}

int TRyxPrinterSetup::GetXPixels() const {
  return platform::Printer()->DeviceCaps(platform::LOGPIXELSX);
}

int TRyxPrinterSetup::GetYPixels() const {
  return platform::Printer()->DeviceCaps(platform::LOGPIXELSY);
}

// ---------------------------------------------------------------------------------------------
// The printer-setup block

void TRyxPrinterSetup::WriteToStream(platform::TStream& Stream) const {
  // The job settings as asked for: the printer that prints the page file decides about them.
  const int words[RyxPSPropertyCount] = {
      FOrientation,
      FPaperSize,
      0,
      0,
      FScale,
      Asked(rpsCopies),
      Asked(rpsDefaultSource),
      FPrintQuality,
      Asked(rpsColor),
      Asked(rpsDuplex),
      FYResolution,
      FTTOption,
      0,
  };
  // The block is a record code, a 32-bit length, then the items. The length is written as 0 first
  // and patched once the item bytes are known.
  Stream.WriteData(RecordCode);
  const std::int64_t lengthPosition = Stream.Position();
  Stream.WriteData(std::int32_t{0});
  const std::int64_t itemsStart = Stream.Position();

  for (int id = rpsOrientation; id <= rpsFormName; ++id) {
    // Orientation, paper size, source and duplex are always written. The others are written only
    // when flagged, in ascending id order.
    if (!AlwaysWritten(id) && !FPrintSet[static_cast<size_t>(id)]) continue;
    Stream.WriteData(static_cast<std::uint16_t>(id));
    switch (ItemKind(id)) {
    case TItemKind::Word:
      Stream.WriteData(static_cast<std::uint16_t>(words[id])); // the low 16 bits
      break;
    case TItemKind::Length:
      Stream.WriteData(InchesToTenthsMM(id == rpsPaperLength ? FLength : FWidth));
      break;
    case TItemKind::Byte:
      Stream.WriteData(static_cast<std::uint8_t>(FCollatedCopies ? 1 : 0));
      break;
    case TItemKind::Text: {
      // The form name is cut to FormNameMaxChars UTF-16 units without splitting a surrogate pair,
      // the same limit that DecodeFormName applies on reading.
      QString name = FFormName.left(FormNameMaxChars);
      if (name.size() == FormNameMaxChars && name.back().isHighSurrogate()) name.chop(1);
      std::vector<unsigned char> bytes;
      bytes.reserve(static_cast<size_t>(name.size()) * 2);
      for (QChar c : name) {
        bytes.push_back(static_cast<unsigned char>(c.unicode() & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c.unicode() >> 8));
      }
      // The byte count is twice the unit count. An empty name still writes its count of 0 with no
      // bytes after it.
      Stream.WriteData(static_cast<std::uint16_t>(bytes.size()));
      if (!bytes.empty()) Stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      break;
    }
    }
  }

  const std::int64_t end = Stream.Position();
  Stream.SetPosition(lengthPosition);
  // The length counts only the item bytes after the length field. For example, two word items give
  // 2 × (2 + 2) = 8.
  Stream.WriteData(static_cast<std::int32_t>(end - itemsStart));
  Stream.SetPosition(end);
}

bool TRyxPrinterSetup::ReadFromStream(platform::TStream& Stream) {
  std::int32_t blockLength = 0;
  Stream.ReadData(blockLength);
  // A zero or negative length means no block, and false is returned with only the length field
  // consumed.
  if (blockLength <= 0) return false;
  const std::int64_t itemsStart = Stream.Position();
  // The end is clamped to the stream size, so a length that overstates the data stops reading at
  // the end of the stream.
  const std::int64_t blockEnd = std::min(itemsStart + blockLength, Stream.Size());
  // Every read is checked against the block end first. An item whose value would cross it ends the
  // loop through more.
  auto fits = [&](std::int64_t bytes) { return Stream.Position() + bytes <= blockEnd; };

  bool more = true;
  while (more && fits(sizeof(std::int16_t))) {
    std::int16_t id = 0;
    Stream.ReadData(id);
    // An id outside the known range stops parsing. The remaining bytes are skipped by the final
    // seek to blockEnd.
    if (id < rpsOrientation || id > rpsFormName) break;
    const auto index = static_cast<TRyxPrintSettings>(id);
    switch (ItemKind(id)) {
    case TItemKind::Word: {
      std::int16_t value = 0;
      // Values go through the setters, so a value that differs from the current one raises its
      // flag, and the job settings are also recorded as asked.
      if (!(more = fits(sizeof value))) break;
      Stream.ReadData(value);
      switch (index) {
      case rpsOrientation:
        SetOrientation(value);
        break;
      case rpsPaperSize:
        SetPaperSize(value);
        break;
      case rpsScale:
        SetScale(value);
        break;
      case rpsCopies:
        SetCopies(value);
        break;
      case rpsDefaultSource:
        SetSource(value);
        break;
      case rpsPrintQuality:
        SetPrintQuality(value);
        break;
      case rpsColor:
        SetColor(value);
        break;
      case rpsDuplex:
        SetDuplex(value);
        break;
      case rpsYResolution:
        SetYResolution(value);
        break;
      case rpsTTOption:
        SetTTOption(value);
        break;
      default:
        break;
      }
      break;
    }
    case TItemKind::Length: {
      std::int32_t tenths = 0;
      if (!(more = fits(sizeof tenths))) break;
      Stream.ReadData(tenths);
      // Tenths of a millimetre back to inches: 2159 gives exactly 8.5.
      const double inches = tenths / TenthsMMPerInch;
      if (index == rpsPaperLength)
        SetLength(inches);
      else
        SetWidth(inches);
      break;
    }
    case TItemKind::Byte: {
      std::uint8_t value = 0;
      if (!(more = fits(sizeof value))) break;
      Stream.ReadData(value);
      // Collation is set directly, so its flag is raised even when the value is unchanged.
      FCollatedCopies = value != 0;
      FPrintSet[rpsCollate] = true;
      break;
    }
    case TItemKind::Text: {
      std::uint16_t byteCount = 0;
      if (!(more = fits(sizeof byteCount))) break;
      Stream.ReadData(byteCount);
      // The declared byte count must fit in what is left of the block, or the form name is left as
      // it was.
      if (!(more = fits(byteCount))) break;
      std::vector<unsigned char> bytes(byteCount);
      if (byteCount > 0) Stream.ReadBuffer(bytes.data(), byteCount);
      FFormName = DecodeFormName(bytes, FormNameMaxChars);
      FPrintSet[rpsFormName] = true;
      break;
    }
    }
  }
  // The stream always ends up at the block end, whatever items were skipped or left unread, so the
  // next record starts in the right place.
  Stream.SetPosition(blockEnd);
  return true;
}

void TRyxPrinterSetup::WriteToRyxFile(TRyxFile& af) const {
  // The page file must have an open stream; the block is written at the stream's current position.
  assert(af.Stream() != nullptr);
  WriteToStream(*af.Stream());
}

bool TRyxPrinterSetup::ReadFromRyxFile(TRyxFile& af) {
  assert(af.Stream() != nullptr);
  // Reads from the current position of the page file's stream, which must be just past the record
  // code, since ReadFromStream starts with the length.
  return ReadFromStream(*af.Stream());
}

} // namespace ryx
