// The layer between the printer settings of the output engine and the current printer
// (platform::Printer()): what the printer can do (TRyxPrinterInfo: bins, papers, resolutions,
// copies, duplex), what its device mode currently says, and how a set of chosen values is written
// into that device mode (TRyxPrinterSettings). One description per printer name is kept for the
// whole process, taken the first time that printer is used; the device-mode values read then are
// that printer's defaults for every value a caller leaves unset. Paper and bin names reported by
// the printer are matched against wanted names by an exact name first and then word by word
// (CompareStrings), so that a report designed for one printer finds the nearest form of another.
// Lengths are tenths of a millimetre; all other values are the device-mode codes (DMPAPER_*,
// DMBIN_*, DMRES_*...). GUI thread only.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/printers/DeviceMode.h"
#include "platform/rtl/Object.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ryx {

// The printer settings, in this order also the item ids of the printer-setup block and the
// property indexes of TRyxPrinterSettings.
enum TRyxPrintSettings {
  rpsOrientation,   // dmOrientation, DM_ORIENTATION
  rpsPaperSize,     // dmPaperSize, DM_PAPERSIZE
  rpsPaperLength,   // dmPaperLength (tenths of a millimetre), DM_PAPERLENGTH
  rpsPaperWidth,    // dmPaperWidth (tenths of a millimetre), DM_PAPERWIDTH
  rpsScale,         // dmScale, DM_SCALE
  rpsCopies,        // dmCopies, DM_COPIES
  rpsDefaultSource, // dmDefaultSource, DM_DEFAULTSOURCE
  rpsPrintQuality,  // dmPrintQuality, DM_PRINTQUALITY
  rpsColor,         // dmColor, DM_COLOR
  rpsDuplex,        // dmDuplex, DM_DUPLEX
  rpsYResolution,   // dmYResolution, DM_YRESOLUTION
  rpsTTOption,      // dmTTOption, DM_TTOPTION
  rpsCollate,       // dmCollate, DM_COLLATE
  rpsFormName       // dmFormName, DM_FORMNAME
};

// Number of settings (flags), and of those held as integers (all but the form name).
inline constexpr int RyxPrintSettingCount = rpsFormName + 1;
inline constexpr int RyxPSPropertyCount = rpsCollate + 1;

enum TRyxWinVersion { rwvWin31, rwvWin95, rwvWinNT };

// Makes the current printer go back to its driver's default device mode; nothing without
// printers or while the printer is printing.
void RyxResetPrinter();
// The platform family. Form names are always passed to the printer here, as on rwvWinNT.
TRyxWinVersion RyxWinVersion();
// The number of entries in the printer list.
int RyxGetPrinterCount();
// The copies of a job the current printer prints when Copies are asked: at most as many as its
// queue takes. More are cut to that, and the printer keeps a warning that says so for the user
// ("the printer "Office" takes at most 9999 copies; printing 9999 of the 40000 asked").
int RyxCopiesWithinLimit(int Copies);

class TRyxBinInfo : public platform::TObject {
  RYX_CLASS(TRyxBinInfo, platform::TObject)
public:
  QString binName;
  std::uint16_t binNumber = 0; // DMBIN_* code, or the printer's own code
};

class TRyxResolution : public platform::TObject {
  RYX_CLASS(TRyxResolution, platform::TObject)
public:
  int HorzRes = 0; // dots per inch
  int VertRes = 0;
};

class TRyxPaper : public platform::TObject {
  RYX_CLASS(TRyxPaper, platform::TObject)
public:
  QString PaperName;
  std::uint16_t PaperNum = 0; // DMPAPER_* code, 256 for a user-defined size
  platform::TPoint PaperSize; // X = width, Y = length, tenths of a millimetre, portrait
};

// A set of device-mode values, each with a flag that says it is set. Flags are raised by
// SetPSProperty, SetFormName and GetValues and lowered only by construction.
class TRyxPrinterSettings : public platform::TObject {
  RYX_CLASS(TRyxPrinterSettings, platform::TObject)
public:
  // All values 0, no flag raised, no form name.
  TRyxPrinterSettings() = default;
  // Copies values, flags, form name and the custom-paper state of another settings object;
  // anything else is ignored.
  virtual void Assign(platform::TObject* Source);

  // Index rpsOrientation .. rpsCollate.
  int GetPSProperty(TRyxPrintSettings Index) const;
  // Stores the value and raises its flag, also when the value does not change.
  void SetPSProperty(TRyxPrintSettings Index, int Value);
  const QString& FormName() const { return FFormName; }
  // Stores the form name and raises the rpsFormName flag.
  void SetFormName(const QString& Value);
  bool PrintSet(TRyxPrintSettings Index) const;
  int PropCount() const { return FPropCount; }
  // The device mode was last seen on a user-defined paper (code 256); once set it stays set.
  bool CustomPaperSize() const { return FCustomPaperSize; }

  // Reads the current printer's device mode into this object: each field the device mode
  // carries is stored with its flag; the paper length and width come from the paper found by
  // code or form name (oriented), or from the device mode for a user-defined paper.
  void GetValues();
  // Writes this object into the current printer's device mode. A value is this object's when
  // its flag is raised, else the printer's default when that is set, else left out; values the
  // printer cannot take (an unknown bin, a quality in dots per inch, a colour other than 1 or 2)
  // are left out. With Reset the printer first goes back to its driver's defaults.
  void SetValues(bool Reset);

private:
  std::array<int, RyxPSPropertyCount> FPSProperties{};
  QString FFormName;
  std::array<bool, RyxPrintSettingCount> FPrintSet{};
  int FPropCount = RyxPrintSettingCount;
  bool FCustomPaperSize = false;
};

// What the current printer can do, with its default settings. Constructing one fills it from the
// process-wide description of the current printer (taken and cached on first use of that
// printer name); while the cache builds an entry, further printer infos stay empty.
class TRyxPrinterInfo : public platform::TObject {
  RYX_CLASS(TRyxPrinterInfo, platform::TObject)
public:
  TRyxPrinterInfo();
  ~TRyxPrinterInfo() override;
  // Copies lists, copies, duplex, printer name, TrueType capability and the default settings of
  // another printer info; anything else is ignored. A held device mode is not copied.
  virtual void Assign(platform::TObject* Source);

  // Reads the current printer's capabilities.
  void Update();
  // Takes the current printer's name and device mode (with Reset its driver's defaults first).
  void GetPrinter(bool Reset);
  // Holds a copy of the current printer's device mode; nothing when one is held already or
  // there are no printers.
  void GetDeviceMode(bool Reset);
  void ReleaseDeviceMode();
  // The held device mode, or null.
  platform::TDeviceMode* DeviceMode() const { return FDeviceMode.get(); }
  // With printers present: the current printer is not the one described.
  bool PrinterChanged();

  // The first paper with that code, or null.
  TRyxPaper* GetPaperByNum(int Value) const;
  // The first paper with that name ignoring ASCII case, or null.
  TRyxPaper* GetPaperByName(const QString& FormName) const;
  // The first paper with exactly that name (ignoring ASCII case), else the first for which the
  // word rule holds, or null.
  TRyxPaper* FindPaperByName(const QString& FormName) const;
  // The standard name of a paper code ("Letter" for codes without one).
  static QString GetPaperName(int Value);
  // The standard name of a bin code ("Override Bin #<code>" for codes without one).
  static QString GetBinName(int Value);
  // The last resolution of the list that reaches both values, else the first; null for an empty
  // list.
  TRyxResolution* GetResolution(int HorzRes, int VertRes) const;
  TRyxBinInfo* GetBinByNum(int BinNum) const;
  // GetBinByNum, else FindBinByName with the standard name of the code.
  TRyxBinInfo* FindBinByNum(int BinNum) const;
  // The first bin with exactly that name (ignoring ASCII case), else the first for which the
  // word rule holds, or null.
  TRyxBinInfo* FindBinByName(const QString& BinName) const;
  // The word rule: Wanted is cut into words at each blank; every word must occur in Candidate
  // (ASCII letters compared without case). An empty word never occurs, so an empty Wanted, a
  // leading blank or two blanks in a row fail; a trailing blank does not.
  static bool CompareStrings(const QString& Wanted, const QString& Candidate);

  const std::vector<std::unique_ptr<TRyxBinInfo>>& BinList() const { return FBinList; }
  const std::vector<std::unique_ptr<TRyxResolution>>& Resolutions() const { return FResolutions; }
  const std::vector<std::unique_ptr<TRyxPaper>>& PaperList() const { return FPaperList; }
  int Copies() const { return FCopies; }
  bool Duplex() const { return FDuplex; }
  const QString& PrinterName() const { return FPrinterName; }
  // DC_TRUETYPE bits of the printer; 0 when it has none.
  int TrueType() const { return FTrueType; }
  // In a description taken from the cache: the printer's default values.
  TRyxPrinterSettings& PrinterSettings() const { return *FPrinterSettings; }

private:
  void TakeFromCache();

  std::vector<std::unique_ptr<TRyxBinInfo>> FBinList;
  int FCopies = 0;
  bool FDuplex = false;
  std::vector<std::unique_ptr<TRyxResolution>> FResolutions;
  std::vector<std::unique_ptr<TRyxPaper>> FPaperList;
  QString FPrinterName; // the key of the cache
  int FTrueType = 0;
  QString FDevice; // the printer whose device mode is held
  std::unique_ptr<platform::TDeviceMode> FDeviceMode;
  std::unique_ptr<TRyxPrinterSettings> FPrinterSettings = std::make_unique<TRyxPrinterSettings>();
};

} // namespace ryx
