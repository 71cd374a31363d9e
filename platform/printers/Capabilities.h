// What a printer can do (papers with their sizes and hardware margins, bins, resolutions, copies,
// duplex, collation, colour) and the rules a driver applies to a device mode it is given: values
// it cannot take are clamped or ignored, and the result is a complete device mode. Also the page
// geometry a device mode gives on a printer (device pixels at the printer's resolution).
// Paper sizes and margins are tenths of a millimetre, resolutions dots per inch.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/printers/DeviceMode.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// The DeviceCapabilities questions.
inline constexpr int DC_FIELDS = 1;
inline constexpr int DC_PAPERS = 2;
inline constexpr int DC_PAPERSIZE = 3;
inline constexpr int DC_MINEXTENT = 4;
inline constexpr int DC_MAXEXTENT = 5;
inline constexpr int DC_BINS = 6;
inline constexpr int DC_DUPLEX = 7;
inline constexpr int DC_BINNAMES = 12;
inline constexpr int DC_ENUMRESOLUTIONS = 13;
inline constexpr int DC_TRUETYPE = 15;
inline constexpr int DC_PAPERNAMES = 16;
inline constexpr int DC_ORIENTATION = 17;
inline constexpr int DC_COPIES = 18;
inline constexpr int DC_COLLATE = 22;
inline constexpr int DC_COLORDEVICE = 32;

// DC_TRUETYPE bits.
inline constexpr int DCTT_BITMAP = 0x1;
inline constexpr int DCTT_DOWNLOAD = 0x2;
inline constexpr int DCTT_SUBDEV = 0x4;
inline constexpr int DCTT_DOWNLOAD_OUTLINE = 0x8;

// Slot widths of the name answers, in UTF-16 units (a name filling its slot has no NUL).
inline constexpr int PaperNameChars = 64;
inline constexpr int BinNameChars = 24;

// Unprintable margins of a paper, tenths of a millimetre, portrait.
struct TPaperMargins {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TPaperMargins&, const TPaperMargins&) = default;
};

struct TPaperInfo {
  int Code = 0;    // DMPAPER_* code, DMPAPER_USER for the custom entry, above it for own forms
  QString Name;    // as the printer shows it
  TPaperSize Size; // portrait
  TPaperMargins Margins;
  QString MediaKey; // the backend's own name of the medium (a PWG media name for CUPS)
  // The medium's own size (portrait) where it differs from Size (a standard paper keeps the
  // size of its code); empty: Size.
  TPaperSize Sheet{};
  // The medium MediaKey names is this paper turned (a rotated paper made on the printer's
  // upright one): the page goes onto it turned.
  bool MediaTurned = false;
  // The printer names the paper itself; false for a standard paper it makes on another of its
  // papers or as a custom size.
  bool Own = true;
};

// Two sheets are the same when each side differs by less than this, hundredths of a millimetre:
// the spooler's own tolerance (5 points), so that a paper a driver gives in rounded points is
// the standard paper it stands for.
inline constexpr int SameSheetHundredths = 176;
// The longest side of a paper the device mode holds (its 16-bit fields), tenths of a millimetre.
inline constexpr int MaxPaperSide = 32767;

// The margins of a sheet turned a quarter counter-clockwise: its top lies along the left edge.
TPaperMargins TurnedMargins(const TPaperMargins& m);
// Whether a and b are the same sheet, upright (Turned false) or one turned (Turned true).
bool SameSheet(TPaperSize a, TPaperSize b, bool Turned);

struct TBinInfo {
  int Code = 0; // DMBIN_* code, or above DMBIN_USER for the printer's own bins
  QString Name;
  QString SourceKey; // the backend's own name of the source
};

struct TResolution {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TResolution&, const TResolution&) = default;
};

class TPrinterCapabilities {
public:
  std::vector<TPaperInfo> PaperList;    // in the printer's order
  std::vector<TBinInfo> BinList;        // in the printer's order
  std::vector<TResolution> Resolutions; // ascending; the rendering resolution is chosen here
  int MaxCopies = 1;
  // The most copies the printer's queue takes of one job (a spooler refuses more); 0 when it
  // sets no limit. Copies made by printing the pages again keep within it too.
  int CopiesLimit = 0;
  bool Duplex = false;
  bool Collate = false;
  bool Color = false;
  int LandscapeAngle = 90; // DC_ORIENTATION: 90 or 270, 0 when the printer has no landscape
  int TrueType = 0;        // DCTT_* bits
  // Custom sizes between these two (portrait), when the printer takes them. A printer that does
  // lists a paper with code DMPAPER_USER named CustomPaperName whose size is the maximum.
  bool CustomSizes = false;
  TPaperSize MinCustomSize;
  TPaperSize MaxCustomSize;

  // The answers of DeviceCapabilities.
  std::vector<int> Papers() const;            // DC_PAPERS
  QStringList PaperNames() const;             // DC_PAPERNAMES, each at most PaperNameChars
  std::vector<TPaperSize> PaperSizes() const; // DC_PAPERSIZE
  std::vector<int> Bins() const;              // DC_BINS
  QStringList BinNames() const;               // DC_BINNAMES, each at most BinNameChars
  // DC_PAPERS, DC_BINS, DC_PAPERNAMES, DC_BINNAMES, DC_PAPERSIZE, DC_ENUMRESOLUTIONS: the count;
  // DC_COPIES: the maximum; DC_DUPLEX, DC_COLLATE, DC_COLORDEVICE: 1 or 0; DC_ORIENTATION: the
  // angle; DC_TRUETYPE: the bits; DC_FIELDS: the dmFields the printer takes. -1 for any other.
  int Query(int capability) const;

  const TPaperInfo* PaperByCode(int code) const;
  // The printer's own paper (not the custom entry) that is the sheet of `size`, upright or
  // turned, the closest first; null when there is none. Turned says which.
  const TPaperInfo* PaperForSheet(TPaperSize size, bool* Turned = nullptr) const;
  // The custom range holds `size`, upright or turned.
  bool CustomRangeHolds(TPaperSize size) const;
  // Exact name ignoring ASCII case.
  const TPaperInfo* PaperByName(const QString& name) const;
  const TBinInfo* BinByCode(int code) const;

  // Adds the custom entry when CustomSizes is set and it is missing.
  void AddCustomPaperEntry();
};

inline constexpr char16_t CustomPaperName[] = u"Custom Size";

// The device mode the printer ends up with when `requested` is applied to `current`, as its
// driver does: only fields flagged in `requested` are taken; values it cannot take are clamped
// (copies, scale, custom sizes) or ignored (unknown paper, resolution, colour on a monochrome
// printer...); a bin the printer lacks gives its first bin (its own choice), so that no page
// keeps the bin of the page before. The result is complete: every field flagged, form name and
// paper length and width matching the paper.
TDeviceMode MergeDeviceMode(const TDeviceMode& current, const TDeviceMode& requested,
                            const TPrinterCapabilities& caps);

// A complete device mode for the printer: portrait, the first paper, scale 100, one copy, the
// first bin, its highest resolution, colour when it has it, simplex, collated; then `defaults`
// merged in (the driver's own choices).
TDeviceMode CompleteDeviceMode(const TDeviceMode& defaults, const TPrinterCapabilities& caps);

// The resolution a device mode prints at: a positive quality is the x resolution (y from
// dmYResolution or the list), DMRES_HIGH the highest listed and DMRES_DRAFT the lowest.
TResolution EffectiveResolution(const TDeviceMode& dm, const TPrinterCapabilities& caps);

// The page a device mode gives: sizes in device pixels at the printer's resolution, oriented.
// A scale below 100 percent shrinks the drawing on the paper, so the page holds more pixels
// (and above 100 fewer); the resolution stays.
struct TPageGeometry {
  int DpiX = 0;
  int DpiY = 0;
  int Scale = 100; // percent
  bool Landscape = false;
  TPaperSize Paper;      // portrait, tenths of a millimetre
  TPaperMargins Margins; // oriented as the page, tenths of a millimetre
  int PhysicalWidth = 0; // px
  int PhysicalHeight = 0;
  int OffsetX = 0; // px from the paper's edge to the printable area
  int OffsetY = 0;
  int HorzRes = 0; // printable area, px
  int VertRes = 0;
  bool Color = false; // the page prints in colour

  // Oriented paper size in points (1/72 inch).
  QSizeF PageSizePoints() const;
  friend bool operator==(const TPageGeometry&, const TPageGeometry&) = default;
};

TPageGeometry PageGeometryFor(const TDeviceMode& dm, const TPrinterCapabilities& caps);

// The device capabilities of a printer page (DT_RASPRINTER; one bit per pixel for monochrome).
TDeviceCaps DeviceCapsFor(const TPageGeometry& page);

} // namespace platform
