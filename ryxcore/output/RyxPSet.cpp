// Printer capabilities, the process-wide cache of printer descriptions with their default
// settings, the standard paper and bin names, and the reading and writing of the current
// printer's device mode.
#include "ryxcore/output/RyxPSet.h"

#include "platform/printers/Capabilities.h"
#include "platform/printers/Printer.h"

#include <QLatin1StringView>
#include <cassert>
#include <optional>

namespace ryx {

using platform::TDeviceMode;

namespace {

// ---------------------------------------------------------------------------------------------
// Standard names

struct TCodeName {
  int Code;
  const char* Name;
};

// Names of the paper codes. Codes 2 to 26 have blanks between their words (the word rule splits
// at blanks), later ones underscores.
constexpr TCodeName PaperNames[] = {
    {1, "Letter"},
    {2, "LETTER SMALL"},
    {3, "TABLOID"},
    {4, "LEDGER"},
    {5, "Legal"},
    {6, "STATEMENT"},
    {7, "Executive"},
    {8, "A3"},
    {9, "A4"},
    {10, "A4 SMALL"},
    {11, "A5"},
    {12, "B4"},
    {13, "B5"},
    {14, "FOLIO"},
    {15, "QUARTO"},
    {16, "10 14"},
    {17, "11 17"},
    {18, "NOTE"},
    {19, "ENV 9"},
    {20, "ENV 10"},
    {21, "ENV 11"},
    {22, "ENV 12"},
    {23, "ENV 14"},
    {24, "C SHEET"},
    {25, "D SHEET"},
    {26, "E SHEET"},
    {27, "ENV_DL"},
    {28, "ENV_C5"},
    {29, "ENV_C3"},
    {30, "ENV_C4"},
    {31, "ENV_C6"},
    {32, "ENV_C65"},
    {33, "ENV_B4"},
    {34, "ENV_B5"},
    {35, "ENV_B6"},
    {36, "ENV_ITALY"},
    {37, "ENV_MONARCH"},
    {38, "ENV_PERSONAL"},
    {39, "FANFOLD_US"},
    {40, "FANFOLD_STD_GERMAN"},
    {41, "FANFOLD_LGL_GERMAN"},
    {42, "ISO_B4"},
    {43, "JAPANESE_POSTCARD"},
    {44, "9X11"},
    {45, "10X11"},
    {46, "15X11"},
    {47, "ENV_INVITE"},
    {50, "LETTER_EXTRA"},
    {51, "LEGAL_EXTRA"},
    {52, "TABLOID_EXTRA"},
    {53, "A4_EXTRA"},
    {54, "LETTER_TRANSVERSE"},
    {55, "A4_TRANSVERSE"},
    {56, "LETTER_EXTRA_TRANSVERSE"},
    {57, "A_PLUS"},
    {58, "B_PLUS"},
    {59, "LETTER_PLUS"},
    {60, "A4_PLUS"},
    {61, "A5_TRANSVERSE"},
    {62, "B5_TRANSVERSE"},
    {63, "A3_EXTRA"},
    {64, "A5_EXTRA"},
    {65, "B5_EXTRA"},
    {66, "A2"},
    {67, "A3_TRANSVERSE"},
    {68, "A3_EXTRA_TRANSVERSE"},
    {69, "DBL_JAPANESE_POSTCARD"},
    {70, "A6"},
    {75, "LETTER_ROTATED"},
    {76, "A3_ROTATED"},
    {77, "A4_ROTATED"},
    {78, "A5_ROTATED"},
    {79, "B4_JIS_ROTATED"},
    {80, "B5_JIS_ROTATED"},
    {81, "JAPANESE_POSTCARD_ROTATED"},
    {82, "DBL_JAPANESE_POSTCARD_ROTATED"},
    {83, "A6_ROTATED"},
    {88, "B6_JIS"},
    {89, "B6_JIS_ROTATED"},
    {90, "12X11"},
    {93, "P16K"},
    {94, "P32K"},
    {95, "P32KBIG"},
    {96, "PENV_1"},
    {97, "PENV_2"},
    {98, "PENV_3"},
    {99, "PENV_4"},
    {100, "PENV_5"},
    {101, "PENV_6"},
    {102, "PENV_7"},
    {103, "PENV_8"},
    {104, "PENV_9"},
    {105, "PENV_10"},
    {109, "PENV_1_ROTATED"},
    {110, "PENV_2_ROTATED"},
    {111, "PENV_3_ROTATED"},
    {112, "PENV_4_ROTATED"},
    {113, "PENV_5_ROTATED"},
    {114, "PENV_6_ROTATED"},
    {115, "PENV_7_ROTATED"},
    {116, "PENV_8_ROTATED"},
    {117, "PENV_9_ROTATED"},
    {118, "PENV_10_ROTATED"},
    {256, "Custom"},
};
// GetPaperName falls back on this name for any code missing from PaperNames, such as 48 or 200, so
// an unknown code is looked up as Letter.
constexpr const char* UnnamedPaperName = "Letter";

// Codes 12 and 13 have no entry, so GetBinName gives them the override form below.
constexpr TCodeName BinNames[] = {
    {1, "Upper"},         {2, "Lower"},           {3, "Middle"},
    {4, "Manual"},        {5, "Envelope"},        {6, "Envelope Manual"},
    {7, "Auto"},          {8, "Tractor"},         {9, "Small Format"},
    {10, "Large Format"}, {11, "Large Capacity"}, {14, "Cassette"},
    {15, "Form Source"},
};
// GetBinName appends the code to this prefix when the code has no standard name: 12 gives
// "Override Bin #12".
constexpr const char* OverrideBinPrefix = "Override Bin #";

// Scans [first, last) in order and returns the first name with the code, or nullptr so each caller
// picks its own fallback.
const char* FindName(const TCodeName* first, const TCodeName* last, int code) {
  for (; first != last; ++first)
    if (first->Code == code) return first->Name;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Text

QString AsciiUpper(const QString& s) {
  // Only the letters a to z are raised, each by the fixed distance between the two ranges. Every
  // other character, accented ones included, stays as it is, so the result does not depend on
  // locale.
  QString out = s;
  for (QChar& c : out)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
  return out;
}

bool SameAsciiText(const QString& a, const QString& b) {
  // Names are equal when they differ only in the case of ASCII letters: "a4" matches "A4", but "A4
  // " does not.
  return AsciiUpper(a) == AsciiUpper(b);
}

// A name slot of the printer's answer: the text up to its first NUL, at most `slot` units.
QString SlotText(const QString& s, int slot) {
  // Example: with a slot of 32, "A4" followed by NULs gives "A4", and text with no NUL is cut to
  // its first 32 units.
  QString out = s.left(slot);
  const qsizetype nul = out.indexOf(QChar(0));
  return nul < 0 ? out : out.left(nul);
}

// ---------------------------------------------------------------------------------------------
// Device-mode fields

struct TDeviceModeField {
  // Flag is the dmFields bit saying the device mode holds the field. Field points at the 16-bit
  // member, so one loop reads every listed field.
  std::uint32_t Flag;
  TRyxPrintSettings Index;
  std::int16_t TDeviceMode::*Field;
};

// The fields read by GetValues, in their order (the paper length and width come from the paper).
constexpr TDeviceModeField ReadFields[] = {
    {platform::DM_ORIENTATION, rpsOrientation, &TDeviceMode::dmOrientation},
    {platform::DM_PAPERSIZE, rpsPaperSize, &TDeviceMode::dmPaperSize},
    {platform::DM_SCALE, rpsScale, &TDeviceMode::dmScale},
    {platform::DM_COPIES, rpsCopies, &TDeviceMode::dmCopies},
    {platform::DM_DEFAULTSOURCE, rpsDefaultSource, &TDeviceMode::dmDefaultSource},
    {platform::DM_PRINTQUALITY, rpsPrintQuality, &TDeviceMode::dmPrintQuality},
    {platform::DM_COLOR, rpsColor, &TDeviceMode::dmColor},
    {platform::DM_DUPLEX, rpsDuplex, &TDeviceMode::dmDuplex},
    {platform::DM_YRESOLUTION, rpsYResolution, &TDeviceMode::dmYResolution},
    {platform::DM_TTOPTION, rpsTTOption, &TDeviceMode::dmTTOption},
    {platform::DM_COLLATE, rpsCollate, &TDeviceMode::dmCollate},
};

constexpr int PortraitOrientation = platform::DMORIENT_PORTRAIT;
constexpr int UserPaperCode = platform::DMPAPER_USER;

// ---------------------------------------------------------------------------------------------
// The cache of printer descriptions

std::vector<std::unique_ptr<TRyxPrinterInfo>>& PrinterCache() {
  // A function-local static, built on first use. Its entries, one per printer name, are kept for
  // the rest of the process, and nothing in this file removes one.
  static std::vector<std::unique_ptr<TRyxPrinterInfo>> cache;
  return cache;
}

// Set while the cache builds an entry: printer infos made meanwhile stay empty.
bool CacheBuilding = false;

// Raises CacheBuilding for one scope and lowers it on every exit, early returns included. It sets
// false rather than restoring the old value, so it is only made where the flag was false.
class TCacheBuildingGuard {
public:
  TCacheBuildingGuard() { CacheBuilding = true; }
  ~TCacheBuildingGuard() { CacheBuilding = false; }
  TCacheBuildingGuard(const TCacheBuildingGuard&) = delete;
  TCacheBuildingGuard& operator=(const TCacheBuildingGuard&) = delete;
};

// Releases a printer info's device mode when leaving a scope, whatever happens.
// The printer has a paper (not the user-defined one) of that width and length, tenths of a
// millimetre, upright or turned.
bool HasSheet(const TRyxPrinterInfo& Info, std::optional<int> Width, std::optional<int> Length) {
  // If either side is missing, the user gave no full size, so no sheet can match.
  if (!Width || !Length) return false;
  const platform::TPaperSize size{*Width, *Length};
  // The user-defined paper code is passed over, and a listed sheet matches in either orientation.
  for (const auto& p : Info.PaperList()) {
    const platform::TPaperSize sheet{p->PaperSize.X, p->PaperSize.Y};
    if (p->PaperNum != UserPaperCode &&
        (platform::SameSheet(sheet, size, false) || platform::SameSheet(sheet, size, true)))
      return true;
  }
  return false;
}

// Made right after GetDeviceMode, so every return of GetValues, SetValues and Update drops the
// held copy. Because GetDeviceMode keeps a copy it already holds, this is what lets the next call
// read the printer afresh.
class TDeviceModeGuard {
public:
  explicit TDeviceModeGuard(TRyxPrinterInfo& info) : FInfo(info) {}
  ~TDeviceModeGuard() { FInfo.ReleaseDeviceMode(); }
  TDeviceModeGuard(const TDeviceModeGuard&) = delete;
  TDeviceModeGuard& operator=(const TDeviceModeGuard&) = delete;

private:
  TRyxPrinterInfo& FInfo;
};

// A bin the printer lacks: the user is told which bin, and which one the printer takes instead
// (read from the device mode once it holds what it prints with).
void WarnMissingBin(int Bin) {
  // Called after SetDeviceMode, so the dmDefaultSource read here is the code the printer now
  // holds. A code absent from the capabilities is shown as "?".
  platform::TPrinter& printer = *platform::Printer();
  const platform::TBinInfo* used =
      printer.Capabilities().BinByCode(printer.GetDeviceMode().dmDefaultSource);
  printer.Warn(QStringLiteral("the printer \"%1\" has no %2 bin; the pages come from \"%3\"")
                   .arg(printer.PrinterName(), TRyxPrinterInfo::GetBinName(Bin),
                        used ? used->Name : QStringLiteral("?")));
}

// Two-sided printing asked of a printer that prints on one side only: the user is told, as for
// a bin.
void WarnOneSided() {
  // Goes through the printer's Warn, like the bin and copies warnings.
  platform::TPrinter& printer = *platform::Printer();
  printer.Warn(QStringLiteral("the printer \"%1\" prints on one side only; the pages print "
                              "one-sided")
                   .arg(printer.PrinterName()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Unit functions

void RyxResetPrinter() {
  platform::TPrinter* printer = platform::Printer();
  // Does nothing when no printer is installed or while a job prints, so a running job keeps its
  // device mode.
  if (printer->Printers().isEmpty() || printer->Printing()) return;
  printer->ResetToDefaults();
}

TRyxWinVersion RyxWinVersion() {
  // The value is fixed, so SetValues writes the form name whenever this object set one.
  return rwvWinNT;
}

int RyxGetPrinterCount() {
  return static_cast<int>(platform::Printer()->Printers().size());
}

// A limit of 0 or below from the capabilities counts as no limit. Example: 5 copies against a
// limit of 3 warns with 3 for %2 and 5 for %3, and returns 3.
int RyxCopiesWithinLimit(int Copies) {
  if (RyxGetPrinterCount() <= 0) return Copies;
  platform::TPrinter& printer = *platform::Printer();
  const int limit = printer.Capabilities().CopiesLimit;
  if (limit <= 0 || Copies <= limit) return Copies;
  printer.Warn(QStringLiteral("the printer \"%1\" takes at most %2 copies; printing %2 of the %3 "
                              "asked")
                   .arg(printer.PrinterName())
                   .arg(limit)
                   .arg(Copies));
  return limit;
}

// ---------------------------------------------------------------------------------------------
// TRyxPrinterSettings

void TRyxPrinterSettings::Assign(platform::TObject* Source) {
  auto* source = dynamic_cast<TRyxPrinterSettings*>(Source);
  // A source of any other type is ignored, and this object stays as it was.
  if (!source) return;
  // Values are copied together with their set marks, so the copy hands the printer exactly what
  // the source would.
  FPSProperties = source->FPSProperties;
  FFormName = source->FFormName;
  FPrintSet = source->FPrintSet;
  FCustomPaperSize = source->FCustomPaperSize;
}

int TRyxPrinterSettings::GetPSProperty(TRyxPrintSettings Index) const {
  assert(Index >= rpsOrientation && Index < RyxPSPropertyCount);
  return FPSProperties[Index];
}

void TRyxPrinterSettings::SetPSProperty(TRyxPrintSettings Index, int Value) {
  assert(Index >= rpsOrientation && Index < RyxPSPropertyCount);
  FPSProperties[Index] = Value;
  // Any value set here, even one equal to the printer's own, marks the setting as set, and
  // SetValues then hands it over instead of the default.
  FPrintSet[Index] = true;
}

void TRyxPrinterSettings::SetFormName(const QString& Value) {
  FFormName = Value;
  // The form name has its own set mark, apart from the numeric properties.
  FPrintSet[rpsFormName] = true;
}

bool TRyxPrinterSettings::PrintSet(TRyxPrintSettings Index) const {
  assert(Index >= rpsOrientation && Index < RyxPrintSettingCount);
  return FPrintSet[Index];
}

void TRyxPrinterSettings::GetValues() {
  // The info made here is filled from the cache unless the cache is building, in which case it
  // stays empty.
  TRyxPrinterInfo info;
  info.GetDeviceMode(false);
  TDeviceModeGuard release(info);
  const TDeviceMode* dm = info.DeviceMode();
  // With no printer, nothing is read and earlier values stay.
  if (!dm) return;

  // Each field the device mode flags is copied and marked set. Unflagged fields keep this object's
  // earlier value and mark.
  for (const auto& f : ReadFields)
    if (dm->Has(f.Flag)) SetPSProperty(f.Index, dm->*f.Field);

  const TRyxPaper* paper = nullptr;
  if (dm->Has(platform::DM_PAPERSIZE)) paper = info.GetPaperByNum(dm->dmPaperSize);
  // A flagged form name overrides the paper found by code. If that name matches no paper, paper
  // ends up null even when the code matched.
  if (dm->Has(platform::DM_FORMNAME)) {
    FFormName = dm->FormName();
    paper = info.GetPaperByName(FFormName);
  }
  // With no known paper, the length and width stay as they were.
  if (!paper) return;
  // The user paper's size is taken from the device mode itself.
  if (paper->PaperNum == UserPaperCode) {
    FCustomPaperSize = true;
    if (dm->Has(platform::DM_PAPERLENGTH)) SetPSProperty(rpsPaperLength, dm->dmPaperLength);
    if (dm->Has(platform::DM_PAPERWIDTH)) SetPSProperty(rpsPaperWidth, dm->dmPaperWidth);
  } else if (FPSProperties[rpsOrientation] == PortraitOrientation) {
    SetPSProperty(rpsPaperLength, paper->PaperSize.Y);
    SetPSProperty(rpsPaperWidth, paper->PaperSize.X);
  } else {
    SetPSProperty(rpsPaperLength, paper->PaperSize.X);
    SetPSProperty(rpsPaperWidth, paper->PaperSize.Y);
  }
}

void TRyxPrinterSettings::SetValues(bool Reset) {
  TRyxPrinterInfo info;
  // Reset lets GetPrinter reset the printer to its defaults first, unless a device mode is already
  // held.
  info.GetDeviceMode(Reset);
  TDeviceModeGuard release(info);
  const TDeviceMode* held = info.DeviceMode();
  if (!held) return;
  // The cached defaults of this printer, read from its device mode when its cache entry was built.
  const TRyxPrinterSettings& defaults = info.PrinterSettings();

  // This object's value when set, else the printer's default when set, else none.
  auto value = [&](TRyxPrintSettings index) -> std::optional<int> {
    if (FPrintSet[index]) return FPSProperties[index];
    if (defaults.PrintSet(index)) return defaults.GetPSProperty(index);
    return std::nullopt;
  };
  // Only the fields flagged here are handed to the printer; the others keep what it holds.
  TDeviceMode dm = *held;
  dm.dmFields = 0;
  // Values are cast to 16 bits, so 70000 would be stored as 4464.
  auto put = [&dm](std::uint32_t flag, std::int16_t TDeviceMode::*field, int v) {
    dm.*field = static_cast<std::int16_t>(v); // the low 16 bits
    dm.dmFields |= flag;
  };

  // Only the portrait and landscape codes pass; any other value leaves the orientation unflagged.
  if (auto v = value(rpsOrientation);
      v && (*v == platform::DMORIENT_PORTRAIT || *v == platform::DMORIENT_LANDSCAPE))
    put(platform::DM_ORIENTATION, &TDeviceMode::dmOrientation, *v);

  // Each side is handed over only when this object or the defaults have it; a missing side stays
  // unflagged.
  const auto putSize = [&] {
    if (auto v = value(rpsPaperLength))
      put(platform::DM_PAPERLENGTH, &TDeviceMode::dmPaperLength, *v);
    if (auto v = value(rpsPaperWidth)) put(platform::DM_PAPERWIDTH, &TDeviceMode::dmPaperWidth, *v);
  };
  // The paper is touched only when this object itself set a form name or paper size; defaults
  // alone never change the printer's paper.
  if (FPrintSet[rpsFormName] || FPrintSet[rpsPaperSize]) {
    QString name;
    const TRyxPaper* paper = nullptr;
    if (FPrintSet[rpsFormName]) {
      name = FFormName;
      // A set but empty form name looks nothing up here and falls through to the paper code.
      if (!name.isEmpty()) paper = info.GetPaperByName(name);
    } else {
      // Without a form name of its own, the default form name is the last resort below.
      name = defaults.FormName();
    }
    const std::optional<int> code = value(rpsPaperSize);
    if (!paper && code) paper = info.GetPaperByNum(*code);
    // Example: code 9, missing from the printer's list, gives "A4", which the word rule can match
    // to a paper named "A4 210 x 297 mm".
    if (!paper && code) paper = info.FindPaperByName(TRyxPrinterInfo::GetPaperName(*code));
    // A size of the user's that the printer has as a paper of its own, upright or turned,
    // though it takes no other sizes: the printer feeds that paper, never its default one.
    const bool userSheet = !paper && code == UserPaperCode &&
                           HasSheet(info, value(rpsPaperWidth), value(rpsPaperLength));
    // The form name, set or default, is tried last, by exact match apart from ASCII case.
    if (!paper && !userSheet && !name.isEmpty()) paper = info.GetPaperByName(name);
    if (paper) {
      // The form name is written only when this object set one, and it is the found paper's own
      // name.
      if (FPrintSet[rpsFormName] && RyxWinVersion() == rwvWinNT) {
        dm.SetFormName(paper->PaperName); // bounded to the device mode's slot
        dm.dmFields |= platform::DM_FORMNAME;
      }
      put(platform::DM_PAPERSIZE, &TDeviceMode::dmPaperSize, paper->PaperNum);
      // A listed paper gets a length and width only if it is the user paper, or if GetValues read
      // these settings from a custom size.
      if (paper->PaperNum == UserPaperCode || FCustomPaperSize) putSize();
    } else if (userSheet) {
      // No listed paper answered, so the user code goes with the user's own size.
      put(platform::DM_PAPERSIZE, &TDeviceMode::dmPaperSize, UserPaperCode);
      putSize();
    }
  }

  if (auto v = value(rpsScale)) put(platform::DM_SCALE, &TDeviceMode::dmScale, *v);
  if (auto v = value(rpsCopies)) put(platform::DM_COPIES, &TDeviceMode::dmCopies, *v);
  // A bin the printer lacks, or one left to it (0), takes the printer's own default bin, never
  // the one an earlier page of the job put into the device mode. Without a default of its own the
  // code is handed over all the same, and the printer takes its own choice.
  int missingBin = 0;
  if (auto v = value(rpsDefaultSource)) {
    // A code of 0 or below skips the lookup. A positive code is looked up by number, then by its
    // standard name.
    const TRyxBinInfo* bin = *v > 0 ? info.FindBinByNum(*v) : nullptr;
    if (!bin) {
      // The fallback is the printer's default bin, found by exact code only.
      if (defaults.PrintSet(rpsDefaultSource))
        bin = info.GetBinByNum(defaults.GetPSProperty(rpsDefaultSource));
      // The automatic bin, or the queue's own default, is its choice anyway.
      if (FPrintSet[rpsDefaultSource] && *v > 0 && *v != platform::DMBIN_AUTO &&
          *v != platform::DMBIN_USER)
        missingBin = *v;
    }
    // If neither lookup finds a bin, the raw code is handed over, 0 included.
    put(platform::DM_DEFAULTSOURCE, &TDeviceMode::dmDefaultSource, bin ? bin->binNumber : *v);
  }
  // Only qualities in the range DMRES_HIGH to DMRES_DRAFT are flagged; other values are left to
  // the printer.
  if (auto v = value(rpsPrintQuality);
      v && *v >= platform::DMRES_HIGH && *v <= platform::DMRES_DRAFT)
    put(platform::DM_PRINTQUALITY, &TDeviceMode::dmPrintQuality, *v);
  if (auto v = value(rpsColor);
      v && (*v == platform::DMCOLOR_MONOCHROME || *v == platform::DMCOLOR_COLOR))
    put(platform::DM_COLOR, &TDeviceMode::dmColor, *v);
  // Sides left to the printer (no side setting, 0) are the printer's own default sides.
  bool oneSided = false;
  if (auto v = value(rpsDuplex)) {
    // Example: a duplex of 0 becomes the default's duplex when one is set; with none, 0 is handed
    // over as it is.
    if ((*v < platform::DMDUP_SIMPLEX || *v > platform::DMDUP_HORIZONTAL) &&
        defaults.PrintSet(rpsDuplex))
      v = defaults.GetPSProperty(rpsDuplex);
    put(platform::DM_DUPLEX, &TDeviceMode::dmDuplex, *v);
    // Warns only when this object itself asked for two sides and the current printer's
    // capabilities report no duplex; two sides from the defaults alone give no warning.
    oneSided = FPrintSet[rpsDuplex] &&
               (*v == platform::DMDUP_VERTICAL || *v == platform::DMDUP_HORIZONTAL) &&
               !platform::Printer()->Capabilities().Duplex;
  }
  // The y resolution is never handed over: the print quality decides the resolution.
  if (auto v = value(rpsTTOption); v && info.TrueType() > 0)
    put(platform::DM_TTOPTION, &TDeviceMode::dmTTOption, *v);
  if (auto v = value(rpsCollate)) put(platform::DM_COLLATE, &TDeviceMode::dmCollate, *v);

  // The printer's own device mode changes, so the next job (or, during a job, the next page)
  // prints with it.
  platform::Printer()->SetDeviceMode(dm);
  // Told once the printer holds what it will print with.
  if (missingBin != 0) WarnMissingBin(missingBin);
  // Both warnings can be given for one call, the bin first.
  if (oneSided) WarnOneSided();
}

// ---------------------------------------------------------------------------------------------
// TRyxPrinterInfo

TRyxPrinterInfo::TRyxPrinterInfo() {
  // Each new info copies the cached description of the current printer, and builds that entry the
  // first time this printer name is seen.
  TakeFromCache();
}

TRyxPrinterInfo::~TRyxPrinterInfo() = default;

void TRyxPrinterInfo::TakeFromCache() {
  // Re-entry while an entry is being built returns at once. The info created for the cache, and
  // the one GetValues makes, therefore stay empty instead of recursing.
  if (CacheBuilding) return;
  // Made before the printer check, so every return below lowers the flag again.
  TCacheBuildingGuard building;
  platform::TPrinter* printer = platform::Printer();
  // With no printer installed, this info stays empty.
  if (printer->Printers().isEmpty()) return;
  const QString name = printer->PrinterName();
  auto& cache = PrinterCache();
  TRyxPrinterInfo* entry = nullptr;
  // Entries are matched by printer name only, and a found entry is used as it is.
  for (const auto& e : cache)
    if (e->FPrinterName == name) {
      entry = e.get();
      break;
    }
  if (!entry) {
    auto created = std::make_unique<TRyxPrinterInfo>(); // empty: the cache is building
    created->Update();
    entry = created.get();
    cache.push_back(std::move(created));
    // The device mode as it is now becomes the printer's defaults.
    entry->FPrinterSettings->GetValues();
  }
  // A deep copy, so this info can change without touching the cached entry.
  Assign(entry);
}

void TRyxPrinterInfo::Assign(platform::TObject* Source) {
  auto* source = dynamic_cast<TRyxPrinterInfo*>(Source);
  // Self-assignment would clear the lists before copying them, so it is skipped.
  if (!source || source == this) return;
  // The held device mode and device name are not copied; each info reads its own.
  FBinList.clear();
  for (const auto& b : source->FBinList) {
    auto copy = std::make_unique<TRyxBinInfo>();
    copy->binName = b->binName;
    copy->binNumber = b->binNumber;
    FBinList.push_back(std::move(copy));
  }
  FResolutions.clear();
  for (const auto& r : source->FResolutions) {
    auto copy = std::make_unique<TRyxResolution>();
    copy->HorzRes = r->HorzRes;
    copy->VertRes = r->VertRes;
    FResolutions.push_back(std::move(copy));
  }
  FPaperList.clear();
  for (const auto& p : source->FPaperList) {
    auto copy = std::make_unique<TRyxPaper>();
    copy->PaperName = p->PaperName;
    copy->PaperNum = p->PaperNum;
    copy->PaperSize = p->PaperSize;
    FPaperList.push_back(std::move(copy));
  }
  FCopies = source->FCopies;
  FDuplex = source->FDuplex;
  FPrinterName = source->FPrinterName;
  FTrueType = source->FTrueType;
  FPrinterSettings->Assign(source->FPrinterSettings.get());
}

void TRyxPrinterInfo::Update() {
  GetDeviceMode(false);
  TDeviceModeGuard release(*this);
  // Without a device mode, nothing is queried and every list keeps its contents.
  if (!FDeviceMode) return;
  platform::TPrinter* printer = platform::Printer();
  const platform::TPrinterCapabilities& caps = printer->Capabilities();

  FCopies = caps.Query(platform::DC_COPIES);

  FBinList.clear();
  // Bins are built up to the smaller of the reported count and the number of codes returned; a
  // missing name gives an empty name.
  const int binCount = caps.Query(platform::DC_BINS);
  if (binCount > 0) {
    const std::vector<int> codes = caps.Bins();
    const QStringList names = caps.BinNames();
    for (int i = 0; i < binCount && i < static_cast<int>(codes.size()); ++i) {
      auto bin = std::make_unique<TRyxBinInfo>();
      // Codes are cut to 16 bits to fit binNumber.
      bin->binNumber = static_cast<std::uint16_t>(codes[static_cast<size_t>(i)]);
      bin->binName = SlotText(names.value(i), platform::BinNameChars);
      FBinList.push_back(std::move(bin));
    }
  }

  // Only a query result of exactly 1 counts as duplex; 0 or a negative failure does not.
  FDuplex = caps.Query(platform::DC_DUPLEX) == 1;

  FResolutions.clear();
  const int resolutionCount = caps.Query(platform::DC_ENUMRESOLUTIONS);
  // Bounded by both the reported count and the resolutions the capabilities hold.
  for (int i = 0; i < resolutionCount && i < static_cast<int>(caps.Resolutions.size()); ++i) {
    auto r = std::make_unique<TRyxResolution>();
    r->HorzRes = caps.Resolutions[static_cast<size_t>(i)].X;
    r->VertRes = caps.Resolutions[static_cast<size_t>(i)].Y;
    FResolutions.push_back(std::move(r));
  }

  FPaperList.clear();
  // The name count drives the paper list, bounded by the code and size lists, so all three stay
  // index-aligned.
  const int paperCount = caps.Query(platform::DC_PAPERNAMES);
  if (paperCount > 0) {
    const QStringList names = caps.PaperNames();
    const std::vector<int> codes = caps.Papers();
    const std::vector<platform::TPaperSize> sizes = caps.PaperSizes();
    for (int i = 0;
         i < paperCount && i < static_cast<int>(codes.size()) && i < static_cast<int>(sizes.size());
         ++i) {
      const auto index = static_cast<size_t>(i);
      auto paper = std::make_unique<TRyxPaper>();
      paper->PaperName = SlotText(names.value(i), platform::PaperNameChars);
      paper->PaperNum = static_cast<std::uint16_t>(codes[index]);
      paper->PaperSize = {sizes[index].Width, sizes[index].Length};
      FPaperList.push_back(std::move(paper));
    }
  }

  // The TrueType capability decides whether the TrueType option is handed to the printer.
  FTrueType = std::max(0, caps.Query(platform::DC_TRUETYPE));
  // Set last; TakeFromCache matches cache entries on this name.
  FPrinterName = printer->PrinterName();
}

void TRyxPrinterInfo::GetPrinter(bool Reset) {
  if (Reset) RyxResetPrinter();
  platform::TPrinter* printer = platform::Printer();
  FDevice = printer->PrinterName();
  // The printer's device mode is copied into one owned here, so edits to it do not reach the
  // printer until SetDeviceMode.
  FDeviceMode = std::make_unique<TDeviceMode>(printer->GetDeviceMode());
}

void TRyxPrinterInfo::GetDeviceMode(bool Reset) {
  // A device mode already held is kept, and Reset then has no effect; ReleaseDeviceMode must run
  // first for a fresh read.
  if (FDeviceMode || RyxGetPrinterCount() == 0) return;
  GetPrinter(Reset);
}

void TRyxPrinterInfo::ReleaseDeviceMode() {
  FDeviceMode.reset();
  // Clearing both lets the next GetDeviceMode read the printer again.
  FDevice.clear();
}

bool TRyxPrinterInfo::PrinterChanged() {
  // With no printer installed, nothing counts as a change.
  if (RyxGetPrinterCount() == 0) return false;
  return platform::Printer()->PrinterName() != FPrinterName;
}

TRyxPaper* TRyxPrinterInfo::GetPaperByNum(int Value) const {
  // The first paper with the code wins.
  for (const auto& p : FPaperList)
    if (p->PaperNum == Value) return p.get();
  return nullptr;
}

TRyxPaper* TRyxPrinterInfo::GetPaperByName(const QString& FormName) const {
  // An exact match apart from ASCII case, with no word matching, unlike FindPaperByName.
  for (const auto& p : FPaperList)
    if (SameAsciiText(p->PaperName, FormName)) return p.get();
  return nullptr;
}

TRyxPaper* TRyxPrinterInfo::FindPaperByName(const QString& FormName) const {
  // The exact match comes first, so a paper that merely contains the words cannot beat one named
  // exactly. After that, the first paper in list order that the word rule accepts is taken.
  if (TRyxPaper* exact = GetPaperByName(FormName)) return exact;
  for (const auto& p : FPaperList)
    if (CompareStrings(FormName, p->PaperName)) return p.get();
  return nullptr;
}

QString TRyxPrinterInfo::GetPaperName(int Value) {
  const char* name = FindName(std::begin(PaperNames), std::end(PaperNames), Value);
  // Unknown codes give Letter rather than an empty name.
  return QString::fromLatin1(name ? name : UnnamedPaperName);
}

QString TRyxPrinterInfo::GetBinName(int Value) {
  if (const char* name = FindName(std::begin(BinNames), std::end(BinNames), Value))
    return QString::fromLatin1(name);
  return QString::fromLatin1(OverrideBinPrefix) + QString::number(Value);
}

// Returns the last listed resolution that is at least as fine as asked on both axes, else the
// first listed one, and nullptr only for an empty list. Example: for the list 300x300, 600x600,
// 1200x600 and a request of 600x600, it returns 1200x600; a request of 2400x2400 returns 300x300.
TRyxResolution* TRyxPrinterInfo::GetResolution(int HorzRes, int VertRes) const {
  TRyxResolution* taken = nullptr;
  for (const auto& r : FResolutions)
    if (!taken || (r->HorzRes >= HorzRes && r->VertRes >= VertRes)) taken = r.get();
  return taken;
}

TRyxBinInfo* TRyxPrinterInfo::GetBinByNum(int BinNum) const {
  for (const auto& b : FBinList)
    if (b->binNumber == BinNum) return b.get();
  return nullptr;
}

TRyxBinInfo* TRyxPrinterInfo::FindBinByNum(int BinNum) const {
  // Example: code 4, absent from the list, is looked for by its standard name "Manual", first
  // exactly, then by the word rule.
  if (TRyxBinInfo* bin = GetBinByNum(BinNum)) return bin;
  return FindBinByName(GetBinName(BinNum));
}

TRyxBinInfo* TRyxPrinterInfo::FindBinByName(const QString& BinName) const {
  // First pass: an exact match apart from ASCII case, so it beats any word match.
  for (const auto& b : FBinList)
    if (SameAsciiText(b->binName, BinName)) return b.get();
  // Second pass: the word rule, in list order.
  for (const auto& b : FBinList)
    if (CompareStrings(BinName, b->binName)) return b.get();
  return nullptr;
}

// Each blank-separated word of Wanted must appear somewhere in Candidate, ignoring ASCII case and
// word order. Example: "ENV 10" against "Env. #10 envelope" finds ENV and 10 and gives true.
// Underscores do not split, so "ENV_DL" must appear whole.
bool TRyxPrinterInfo::CompareStrings(const QString& Wanted, const QString& Candidate) {
  const QString candidate = AsciiUpper(Candidate);
  QString rest = AsciiUpper(Wanted);
  for (;;) {
    const qsizetype blank = rest.indexOf(u' ');
    const QString word = blank < 0 ? rest : rest.left(blank);
    // An empty word, from an empty Wanted, a leading blank or two blanks together, fails the
    // match.
    if (word.isEmpty() || !candidate.contains(word)) return false;
    if (blank < 0) return true;
    // The words left after the first blank are tested on the next round.
    rest = rest.mid(blank + 1);
    if (rest.isEmpty()) return true; // a trailing blank ends the words
  }
}

} // namespace ryx
