// TRyxPrinterSetup: the printer settings of a report run, of a page file and of each of its pages
// (orientation, paper, scale, copies, bin, quality, colour, duplex, resolution, TrueType option,
// collation, form name), each with a flag that says whether the value was chosen or is only a
// placeholder, plus the widths of the printer's unprintable margins as last read. It carries the
// settings to the printer (through its TRyxPrinterSettings) and back, and owns the encoding of
// the printer-setup block of the page file. Lengths are inches in memory and tenths of a
// millimetre (inches x 254) in the block and towards the printer.
//
// Printer-setup block (little-endian, packed):
//
//   offset  width            content
//   0       16 bits          record code 101 (65 00)
//   2       32 bits, signed  L: number of bytes of items that follow
//   6       L bytes          items in ascending id order, each a 16-bit id and its value
//
//   id  setting          value                                                   written
//   0   orientation      16 bits (low half of the integer)                      always
//   1   paper size       16 bits                                                always
//   2   length           32 bits signed, tenths of a mm (inches x 254, rounded) flag 2 raised
//   3   width            as id 2                                                flag 3 raised
//   4   scale            16 bits                                                flag 4 raised
//   5   copies           16 bits                                                flag 5 raised
//   6   source (bin)     16 bits                                                always
//   7   print quality    16 bits                                                flag 7 raised
//   8   colour           16 bits                                                flag 8 raised
//   9   duplex           16 bits                                                always
//   10  y resolution     16 bits                                                flag 10 raised
//   11  TrueType option  16 bits                                                flag 11 raised
//   12  collation        1 byte, 0 or 1                                         flag 12 raised
//   13  form name        16 bits n, then n bytes of UTF-16LE text               flag 13 raised
//
// A fresh setup writes 22 bytes:
//   65 00 | 10 00 00 00 | 00 00 01 00 | 01 00 01 00 | 06 00 01 00 | 09 00 01 00
//
// The form name's n is the number of bytes that follow, twice the number of UTF-16 units (at
// most FormNameMaxChars units are written, and the reader keeps at most that many). Earlier
// writers stored the number of characters as n and then only n bytes, so their blocks hold the
// first n div 2 characters of the name (for an odd n plus the low byte of the next one). Both
// layouts read by the same rule, which needs no way to tell them apart: read n bytes and take
// n div 2 UTF-16 units, ending early at a NUL unit (an odd last byte is skipped). Old blocks thus
// give the shortened name they hold; readers of the old layout read new blocks whole.
//
// The job settings (copies, bin, duplex, colour) are written as they were asked for, not as the
// printer at hand took them: a page file is printed later on a printer of its own, which decides.
// A bin or duplex left to the printer is written as 0 (UseCurrentSetting), which no printer
// takes as a bin or a side setting; the printer that prints keeps its own default for it.
//
// Reading (the record code already consumed): L of 0 or less reads nothing more, changes nothing
// and answers false. Otherwise the items are read while they lie inside the block; a 16-bit value
// is taken as signed and passed to its setter (which raises the flag only on a change), lengths
// are divided by 254; collation and form-name items raise their flags whatever they hold. An
// unknown id or an item that does not fit into the block ends the items, and the reader always
// continues at the block's end; a block that runs past the end of the stream ends there.
#pragma once

#include "ryxcore/output/RyxPSet.h"

#include "platform/rtl/Object.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class TStream;
}

namespace ryx {

struct TRyxFilePrinterInfo;
class TRyxFile;

class TRyxPrinterSetup : public platform::TObject {
  RYX_CLASS(TRyxPrinterSetup, platform::TObject)
public:
  // The record code that opens the printer-setup block.
  static constexpr std::uint16_t RecordCode = 101;
  // The most UTF-16 units of a form name that a block holds (510 bytes).
  static constexpr int FormNameMaxChars = 255;
  // The bin or duplex value of a setting left to the printer that prints.
  static constexpr int UseCurrentSetting = 0;

  // Letter portrait, 11 x 8.5 inches, scale 100, one copy, upper bin, high quality, colour,
  // simplex, TrueType downloaded, collated, no form name; no flag raised.
  TRyxPrinterSetup();
  ~TRyxPrinterSetup() override;

  // From another setup: every setting, the flags and the printer settings object; the margins
  // are not copied. Anything else is ignored.
  virtual void Assign(platform::TObject* Source);
  // Takes every setting of the record (16-bit values widened without sign, the print quality
  // with sign) and raises all 14 flags; the form name is kept as it is.
  void SetPrintInfo(const TRyxFilePrinterInfo& pinfo);
  // Fills the record; each integer setting is cut to its low 16 bits.
  void GetPrintInfo(TRyxFilePrinterInfo& pinfo) const;
  // Lowers all flags; the values stay.
  void ClearSettings();
  // Raises all flags; the values stay. Applied then, the setup gives the printer every one of
  // its values (settings read back from the printer carry no flags of their own).
  void FlagAllSettings();
  // Raises one flag; the value stays. A setting chosen on purpose is flagged also when it equals
  // what the setup held, so that it reaches the printer instead of the printer's own default.
  void FlagSetting(TRyxPrintSettings Index);

  // Each setter stores the value and raises its flag only when it differs from the current one
  // (lengths exactly, the form name case-sensitively). The setters of the job settings (copies,
  // source, duplex, colour) also note the value as asked for, whether or not it changed.
  void SetOrientation(int Value);
  void SetPaperSize(int Value);
  void SetLength(double Value); // inches
  void SetWidth(double Value);  // inches
  void SetScale(int Value);
  void SetCopies(int Value);
  void SetSource(int Value);
  void SetPrintQuality(int Value);
  void SetColor(int Value);
  void SetDuplex(int Value);
  void SetYResolution(int Value);
  void SetTTOption(int Value);
  void SetCollatedCopies(bool Value);
  void SetFormName(const QString& Value);

  int Orientation() const { return FOrientation; } // 1 portrait, 2 landscape
  int PaperSize() const { return FPaperSize; }     // paper code, 256 user-defined
  double Length() const { return FLength; }        // inches
  double Width() const { return FWidth; }          // inches
  int Scale() const { return FScale; }             // percent
  int Copies() const { return FCopies; }
  int Source() const { return FSource; }             // bin code
  int PrintQuality() const { return FPrintQuality; } // -4 .. -1, or dots per inch
  int Color() const { return FColor; }               // 1 monochrome, 2 colour
  int Duplex() const { return FDuplex; }             // 1 simplex, 2 long edge, 3 short edge
  int YResolution() const { return FYResolution; }   // dots per inch
  int TTOption() const { return FTTOption; }
  bool CollatedCopies() const { return FCollatedCopies; }
  const QString& FormName() const { return FFormName; }
  // Unprintable margins in inches, as last read from the printer.
  double LeftPrintArea() const { return FLeftPrintArea; }
  double RightPrintArea() const { return FRightPrintArea; }
  double TopPrintArea() const { return FTopPrintArea; }
  double BottomPrintArea() const { return FBottomPrintArea; }
  bool PrintSet(TRyxPrintSettings Index) const { return FPrintSet[Index]; }
  // A job setting (copies, source, duplex, colour) as it was asked for: reading the printer back
  // does not change it, so it outlasts a printer that cannot take it (one copy, one side, no
  // such bin). Without a request, the value the setup holds.
  int Asked(TRyxPrintSettings Index) const;
  // Leaves the source or the duplex to the printer that prints (asked: UseCurrentSetting).
  void LeaveToPrinter(TRyxPrintSettings Index);
  TRyxPrinterSettings& PrinterSettings() const { return *FPrinterSettings; }

  // All settings equal (flags and margins do not count).
  bool IsEqual(const TRyxPrinterSetup& ps) const;
  // Orientation, paper size, length, width, copies, source, duplex, collation and form name
  // equal: the settings that make a printer be reconfigured between pages.
  bool IsRunningEqual(const TRyxPrinterSetup& ps) const;

  // Hands every flagged setting except collation to the printer settings object (lengths in
  // tenths of a millimetre).
  void CopyToPrinterSettings();
  // Takes the printer settings object's values (not collation) without touching a flag; a
  // length or width of 0 or less gives 11 x 8.5 inches.
  void CopyFromPrinterSettings();
  // Writes the flagged settings into the printer's device mode (with printers installed) and
  // reads back what the printer took; SetDataReset first resets the printer to its defaults.
  void SetData();
  void SetDataReset();
  void SetDataWithFlag(bool Reset);
  // Reads the printer's device mode and its unprintable margins; nothing without printers.
  void GetData();
  // The number of printers, 0 when there is no default printer.
  int GetPrinterCount() const;
  // Pixels per inch of the current printer.
  int GetXPixels() const;
  int GetYPixels() const;

  // Writes the whole block, record code included, at the stream's position.
  void WriteToStream(platform::TStream& Stream) const;
  // Reads a block whose record code was consumed already; false when its L is 0 or less.
  bool ReadFromStream(platform::TStream& Stream);
  // The same on the record stream of a page file (which must have one: it is being recorded or
  // was loaded); the reader runs after the player consumed the record code.
  void WriteToRyxFile(TRyxFile& af) const;
  bool ReadFromRyxFile(TRyxFile& af);

private:
  int FOrientation = 1;
  int FPaperSize = 1;
  double FLength = 11.0;
  double FWidth = 8.5;
  int FScale = 100;
  int FCopies = 1;
  int FSource = 1;
  int FPrintQuality = -4;
  int FColor = 2;
  int FDuplex = 1;
  int FYResolution = 0;
  int FTTOption = 2;
  bool FCollatedCopies = true;
  QString FFormName;
  double FLeftPrintArea = 0;
  double FRightPrintArea = 0;
  double FTopPrintArea = 0;
  double FBottomPrintArea = 0;
  std::unique_ptr<TRyxPrinterSettings> FPrinterSettings;
  std::array<bool, RyxPrintSettingCount> FPrintSet{};
  // The job settings as asked for, by index; none where nothing was asked.
  std::array<std::optional<int>, RyxPSPropertyCount> FAsked{};

  void NoteAsked(TRyxPrintSettings Index, int Value);
};

} // namespace ryx
