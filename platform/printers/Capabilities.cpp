// Printer capabilities, the driver's rules for taking a device mode, and page geometry.
#include "platform/printers/Capabilities.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Scale bounds in percent. A requested scale is clamped to them when merged, and an out-of-range
// dmScale is replaced by DefaultScale in page geometry.
constexpr int MinScale = 10; // percent
constexpr int MaxScale = 400;
constexpr int DefaultScale = 100;
// Paper lengths are in tenths of a millimetre: 254 of them make an inch, and an inch is 72 points.
constexpr double TenthsMMPerInch = 254.0;
constexpr double PointsPerInch = 72.0;
// The resolution a printer that lists none is rendered at.
constexpr TResolution FallbackResolution{600, 600};

// Device pixels of a length on paper; `scale` percent shrinks the drawing, so the same paper
// holds more pixels.
int TenthsToPixels(int tenths, int dpi, int scale) {
  // For example, 2100 tenths at 600 dpi and 100 percent gives 2100*600/254 ≈ 4960.6, rounded to
  // 4961. At 50 percent it doubles to 9921. Scale must not be zero; PageGeometryFor passes only
  // values from MinScale to MaxScale.
  return static_cast<int>(
      std::lround(tenths * static_cast<double>(dpi) / TenthsMMPerInch * 100.0 / scale));
}

// Only ASCII letters fold: a–z become A–Z by subtracting 32, and every other character must match
// exactly. Strings of different length never match.
bool SameAsciiText(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

// A custom size the range holds upright or turned is taken as it is (the sheet is fed upright).
TPaperSize ClampCustom(TPaperSize s, const TPrinterCapabilities& caps) {
  // With a width range of 500–2000 and a length range of 500–3000, 2500×1000 fits turned and is
  // kept as given. 2500×3500 fits neither way and is clamped side by side, unturned, to 2000×3000.
  if (caps.CustomRangeHolds(s)) return s;
  return {std::clamp(s.Width, caps.MinCustomSize.Width, caps.MaxCustomSize.Width),
          std::clamp(s.Length, caps.MinCustomSize.Length, caps.MaxCustomSize.Length)};
}

constexpr int HundredthsPerTenth = 10;

// How far two sheets are apart, hundredths of a millimetre over both sides; -1 when they are not
// the same sheet.
int SheetDistance(TPaperSize a, TPaperSize b, bool Turned) {
  // With Turned, a's width is compared with b's length and a's length with b's width. Differences
  // in tenths become hundredths. If either reaches SameSheetHundredths, the sheets differ;
  // otherwise the sum is the distance.
  const int width = std::abs(a.Width - (Turned ? b.Length : b.Width)) * HundredthsPerTenth;
  const int length = std::abs(a.Length - (Turned ? b.Width : b.Length)) * HundredthsPerTenth;
  if (width >= SameSheetHundredths || length >= SameSheetHundredths) return -1;
  return width + length;
}

// An exact match in either orientation, with no tolerance.
bool SameSizeEitherWay(TPaperSize a, TPaperSize b) {
  return (a.Width == b.Width && a.Length == b.Length) ||
         (a.Width == b.Length && a.Length == b.Width);
}

// Fills the paper fields of `dm` from a paper of the list (or the custom size).
void SetPaper(TDeviceMode& dm, int code, TPaperSize size, const QString& name) {
  // The size fields are narrowed to 16 bits.
  dm.dmPaperSize = static_cast<std::int16_t>(code);
  dm.dmPaperWidth = static_cast<std::int16_t>(size.Width);
  dm.dmPaperLength = static_cast<std::int16_t>(size.Length);
  dm.SetFormName(name);
}

// The paper is chosen by form name first, then by dmPaperSize, and explicit width and length can
// still turn the choice into a custom size.
void MergePaper(TDeviceMode& dm, const TDeviceMode& in, const TPrinterCapabilities& caps) {
  const QString customName = QString::fromUtf16(CustomPaperName);
  const TPaperInfo* paper = nullptr;
  bool custom = false;
  // A name that matches the custom entry (DMPAPER_USER) marks the request as custom instead of
  // choosing a listed paper.
  if (in.Has(DM_FORMNAME) && !in.FormName().isEmpty()) {
    paper = caps.PaperByName(in.FormName());
    if (paper && paper->Code == DMPAPER_USER) {
      paper = nullptr;
      custom = true;
    }
  }
  // The code is consulted only when no name decided the paper. A code the printer does not list
  // leaves paper null.
  if (!paper && !custom && in.Has(DM_PAPERSIZE)) {
    if (in.dmPaperSize == DMPAPER_USER)
      custom = true;
    else
      paper = caps.PaperByCode(in.dmPaperSize);
  }
  // The wanted size starts from the chosen paper's size, or dm's current size, and each positive
  // explicit side overrides its own side.
  TPaperSize current{dm.dmPaperWidth, dm.dmPaperLength};
  TPaperSize wanted = paper ? paper->Size : current;
  if (in.Has(DM_PAPERWIDTH) && in.dmPaperWidth > 0) wanted.Width = in.dmPaperWidth;
  if (in.Has(DM_PAPERLENGTH) && in.dmPaperLength > 0) wanted.Length = in.dmPaperLength;

  // When explicit sides contradict the chosen paper and custom sizes are supported, the request
  // becomes custom. Without custom sizes, the listed paper wins with its own size.
  if (paper && !SameSizeEitherWay(wanted, paper->Size) && caps.CustomSizes) {
    // Explicit length and width override the paper's own size.
    paper = nullptr;
    custom = true;
  }
  if (paper) {
    SetPaper(dm, paper->Code, paper->Size, paper->Name);
    return;
  }
  const bool sizeGiven = (in.Has(DM_PAPERWIDTH) && in.dmPaperWidth > 0) ||
                         (in.Has(DM_PAPERLENGTH) && in.dmPaperLength > 0);
  // A bare width or length given without a paper code turns custom when dm already is custom or
  // the size differs from the current one both ways. Otherwise, with no paper found, dm's paper is
  // left as it was.
  if (!custom && sizeGiven && !in.Has(DM_PAPERSIZE) &&
      (dm.dmPaperSize == DMPAPER_USER || !SameSizeEitherWay(wanted, current)))
    custom = true;
  // Past this point the request is custom. A given size within SameSheetHundredths of a printer
  // paper is kept unclamped even outside the custom range. Without custom sizes and without such a
  // paper, dm's paper stays unchanged.
  if (!custom) return;
  // A size the printer has as a paper of its own, upright or turned, is taken as it is: the
  // printer feeds that paper. Others are held to the custom range.
  if (sizeGiven && caps.PaperForSheet(wanted))
    SetPaper(dm, DMPAPER_USER, wanted, customName);
  else if (caps.CustomSizes)
    SetPaper(dm, DMPAPER_USER, ClampCustom(wanted, caps), customName);
}

// A quality from DMRES_HIGH to DMRES_DRAFT is taken as given. A positive value is an x resolution
// and is taken only when the list has it, or when it equals FallbackResolution's x if the list is
// empty. Any other value leaves dm's quality unchanged.
void MergeResolution(TDeviceMode& dm, const TDeviceMode& in, const TPrinterCapabilities& caps) {
  const auto& list = caps.Resolutions;
  if (in.Has(DM_PRINTQUALITY)) {
    const int q = in.dmPrintQuality;
    if (q >= DMRES_HIGH && q <= DMRES_DRAFT) {
      dm.dmPrintQuality = static_cast<std::int16_t>(q);
    } else if (q > 0 &&
               (list.empty() ? q == FallbackResolution.X
                             : std::any_of(list.begin(), list.end(),
                                           [q](const TResolution& r) { return r.X == q; }))) {
      dm.dmPrintQuality = static_cast<std::int16_t>(q);
      // A new x without a y clears the old y, so the old resolution's y does not steer the choice;
      // EffectiveResolution then picks the first entry with that x.
      if (!in.Has(DM_YRESOLUTION)) dm.dmYResolution = 0;
    }
  }
  // The requested y is stored first and then normalised to the y of the resolution actually
  // chosen.
  if (in.Has(DM_YRESOLUTION)) dm.dmYResolution = in.dmYResolution;
  // dmYResolution always ends up as the y of the resolution printed at.
  dm.dmYResolution = static_cast<std::int16_t>(EffectiveResolution(dm, caps).Y);
}

} // namespace

// Papers, PaperNames and PaperSizes run parallel in PaperList order, as do Bins and BinNames over
// BinList. Names are cut to PaperNameChars or BinNameChars characters.
std::vector<int> TPrinterCapabilities::Papers() const {
  std::vector<int> out;
  for (const auto& p : PaperList)
    out.push_back(p.Code);
  return out;
}

QStringList TPrinterCapabilities::PaperNames() const {
  QStringList out;
  for (const auto& p : PaperList)
    out << p.Name.left(PaperNameChars);
  return out;
}

std::vector<TPaperSize> TPrinterCapabilities::PaperSizes() const {
  std::vector<TPaperSize> out;
  for (const auto& p : PaperList)
    out.push_back(p.Size);
  return out;
}

std::vector<int> TPrinterCapabilities::Bins() const {
  std::vector<int> out;
  for (const auto& b : BinList)
    out.push_back(b.Code);
  return out;
}

QStringList TPrinterCapabilities::BinNames() const {
  QStringList out;
  for (const auto& b : BinList)
    out << b.Name.left(BinNameChars);
  return out;
}

// The three paper queries return the same count so that callers can size the parallel arrays; the
// two bin queries do the same. An unknown capability gives -1.
int TPrinterCapabilities::Query(int capability) const {
  switch (capability) {
  case DC_FIELDS:
    return static_cast<int>(DM_ALLFIELDS);
  case DC_PAPERS:
  case DC_PAPERNAMES:
  case DC_PAPERSIZE:
    return static_cast<int>(PaperList.size());
  case DC_BINS:
  case DC_BINNAMES:
    return static_cast<int>(BinList.size());
  case DC_ENUMRESOLUTIONS:
    return static_cast<int>(Resolutions.size());
  case DC_COPIES:
    return MaxCopies;
  case DC_DUPLEX:
    return Duplex ? 1 : 0;
  case DC_COLLATE:
    return Collate ? 1 : 0;
  case DC_COLORDEVICE:
    return Color ? 1 : 0;
  case DC_ORIENTATION:
    return LandscapeAngle;
  case DC_TRUETYPE:
    return TrueType;
  default:
    return -1;
  }
}

// The first match in list order is returned.
const TPaperInfo* TPrinterCapabilities::PaperByCode(int code) const {
  for (const auto& p : PaperList)
    if (p.Code == code) return &p;
  return nullptr;
}

const TPaperInfo* TPrinterCapabilities::PaperByName(const QString& name) const {
  for (const auto& p : PaperList)
    if (SameAsciiText(p.Name, name)) return &p;
  return nullptr;
}

// Candidates are papers marked Own other than the custom entry, each compared by its Sheet when
// that has a width, else by its Size, both upright and turned. Turned may be null; it receives
// false when nothing matches.
const TPaperInfo* TPrinterCapabilities::PaperForSheet(TPaperSize size, bool* Turned) const {
  const TPaperInfo* closest = nullptr;
  int closestDistance = 0;
  bool closestTurned = false;
  for (const auto& p : PaperList) {
    if (!p.Own || p.Code == DMPAPER_USER) continue;
    const TPaperSize sheet = p.Sheet.Width > 0 ? p.Sheet : p.Size;
    for (const bool turned : {false, true}) {
      const int d = SheetDistance(sheet, size, turned);
      // The closest sheet; of two as close, the upright one.
      if (d >= 0 &&
          (!closest || d < closestDistance || (d == closestDistance && closestTurned && !turned))) {
        closest = &p;
        closestDistance = d;
        closestTurned = turned;
      }
    }
  }
  if (Turned) *Turned = closestTurned;
  return closest;
}

// Always false while CustomSizes is off; otherwise the size must fit the range in either
// orientation.
bool TPrinterCapabilities::CustomRangeHolds(TPaperSize size) const {
  const auto holds = [&](int w, int l) {
    return w >= MinCustomSize.Width && w <= MaxCustomSize.Width && l >= MinCustomSize.Length &&
           l <= MaxCustomSize.Length;
  };
  return CustomSizes && (holds(size.Width, size.Length) || holds(size.Length, size.Width));
}

const TBinInfo* TPrinterCapabilities::BinByCode(int code) const {
  for (const auto& b : BinList)
    if (b.Code == code) return &b;
  return nullptr;
}

// Appends the custom entry at most once, with MaxCustomSize as its size, and only when custom
// sizes are supported.
void TPrinterCapabilities::AddCustomPaperEntry() {
  if (!CustomSizes || PaperByCode(DMPAPER_USER)) return;
  TPaperInfo p;
  p.Code = DMPAPER_USER;
  p.Name = QString::fromUtf16(CustomPaperName);
  p.Size = MaxCustomSize;
  PaperList.push_back(p);
}

TPaperMargins TurnedMargins(const TPaperMargins& m) {
  return {m.Bottom, m.Left, m.Top, m.Right};
}

bool SameSheet(TPaperSize a, TPaperSize b, bool Turned) {
  return SheetDistance(a, b, Turned) >= 0;
}

// Starts from current with every field marked. A requested field is merged only when flagged and
// valid for the driver; otherwise current's value stays.
TDeviceMode MergeDeviceMode(const TDeviceMode& current, const TDeviceMode& requested,
                            const TPrinterCapabilities& caps) {
  TDeviceMode dm = current;
  dm.dmFields = DM_ALLFIELDS;
  const TDeviceMode& in = requested;

  // Landscape is accepted only when LandscapeAngle is non-zero; other orientation values are
  // ignored.
  if (in.Has(DM_ORIENTATION)) {
    if (in.dmOrientation == DMORIENT_PORTRAIT ||
        (in.dmOrientation == DMORIENT_LANDSCAPE && caps.LandscapeAngle != 0))
      dm.dmOrientation = in.dmOrientation;
  }
  MergePaper(dm, in, caps);
  if (in.Has(DM_SCALE))
    dm.dmScale = static_cast<std::int16_t>(std::clamp<int>(in.dmScale, MinScale, MaxScale));
  // Copies are clamped to at least 1, and the upper bound is at least 1 even when MaxCopies is
  // zero or negative.
  if (in.Has(DM_COPIES))
    dm.dmCopies =
        static_cast<std::int16_t>(std::clamp<int>(in.dmCopies, 1, std::max(1, caps.MaxCopies)));
  // A bin the printer lacks gives its own first choice, never the bin the pages before came from.
  if (in.Has(DM_DEFAULTSOURCE)) {
    if (caps.BinByCode(in.dmDefaultSource))
      dm.dmDefaultSource = in.dmDefaultSource;
    else if (!caps.BinList.empty())
      dm.dmDefaultSource = static_cast<std::int16_t>(caps.BinList.front().Code);
  }
  MergeResolution(dm, in, caps);
  // Colour asked of a monochrome printer becomes monochrome, and values other than the two known
  // ones are ignored. Duplex and collate follow the same pattern.
  if (in.Has(DM_COLOR)) {
    if (in.dmColor == DMCOLOR_MONOCHROME || in.dmColor == DMCOLOR_COLOR)
      dm.dmColor = caps.Color ? in.dmColor : std::int16_t(DMCOLOR_MONOCHROME);
  }
  if (in.Has(DM_DUPLEX)) {
    if (in.dmDuplex >= DMDUP_SIMPLEX && in.dmDuplex <= DMDUP_HORIZONTAL)
      dm.dmDuplex = caps.Duplex ? in.dmDuplex : std::int16_t(DMDUP_SIMPLEX);
  }
  if (in.Has(DM_TTOPTION) && in.dmTTOption >= DMTT_BITMAP && in.dmTTOption <= DMTT_DOWNLOAD_OUTLINE)
    dm.dmTTOption = in.dmTTOption;
  if (in.Has(DM_COLLATE)) {
    if (in.dmCollate == DMCOLLATE_FALSE || in.dmCollate == DMCOLLATE_TRUE)
      dm.dmCollate = caps.Collate ? in.dmCollate : std::int16_t(DMCOLLATE_FALSE);
  }
  return dm;
}

// Builds a full baseline: the first listed paper (or Letter), the first bin (or DMBIN_AUTO), high
// quality, and colour and collate when supported. The driver's defaults are then merged over it
// with a request's rules, so an invalid default falls back to the baseline.
TDeviceMode CompleteDeviceMode(const TDeviceMode& defaults, const TPrinterCapabilities& caps) {
  TDeviceMode base;
  base.dmFields = DM_ALLFIELDS;
  base.dmOrientation = DMORIENT_PORTRAIT;
  if (!caps.PaperList.empty()) {
    const auto& p = caps.PaperList.front();
    SetPaper(base, p.Code, p.Size, p.Name);
  } else {
    SetPaper(base, DMPAPER_LETTER, *StandardPaperSize(DMPAPER_LETTER),
             StandardPaperName(DMPAPER_LETTER));
  }
  base.dmScale = DefaultScale;
  base.dmCopies = 1;
  base.dmDefaultSource =
      static_cast<std::int16_t>(caps.BinList.empty() ? DMBIN_AUTO : caps.BinList.front().Code);
  base.dmPrintQuality = DMRES_HIGH;
  base.dmColor = caps.Color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  base.dmDuplex = DMDUP_SIMPLEX;
  base.dmTTOption = DMTT_DOWNLOAD;
  base.dmCollate = caps.Collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  // The baseline's y is set from its own resolution, so it stays consistent when the defaults say
  // nothing about resolution.
  base.dmYResolution = static_cast<std::int16_t>(EffectiveResolution(base, caps).Y);
  return MergeDeviceMode(base, defaults, caps);
}

// A positive quality returns the entry with the same x and y, else the first with that x, else the
// last entry. For named qualities with 4 entries (last = 3), DMRES_DRAFT gives list[0], DMRES_LOW
// list[1], DMRES_MEDIUM list[2], and high or anything else list[3].
TResolution EffectiveResolution(const TDeviceMode& dm, const TPrinterCapabilities& caps) {
  const auto& list = caps.Resolutions;
  if (list.empty()) return FallbackResolution;
  const int q = dm.dmPrintQuality;
  if (q > 0) {
    const TResolution* sameX = nullptr;
    for (const auto& r : list) {
      if (r.X != q) continue;
      if (r.Y == dm.dmYResolution) return r;
      if (!sameX) sameX = &r;
    }
    if (sameX) return *sameX;
    return list.back();
  }
  const int last = static_cast<int>(list.size()) - 1;
  switch (q) {
  case DMRES_DRAFT:
    return list.front();
  case DMRES_LOW:
    return list[last / 3];
  case DMRES_MEDIUM:
    return list[(2 * last) / 3];
  default:
    return list.back();
  }
}

QSizeF TPageGeometry::PageSizePoints() const {
  // For example, 2100×2970 tenths gives 595.28×841.89 points; landscape swaps them.
  const double w = Paper.Width * PointsPerInch / TenthsMMPerInch;
  const double l = Paper.Length * PointsPerInch / TenthsMMPerInch;
  return Landscape ? QSizeF(l, w) : QSizeF(w, l);
}

// Margins come from the listed paper itself. For a custom size they come from the closest own
// paper, turned if its sheet matched turned, and failing that from the first listed paper.
TPageGeometry PageGeometryFor(const TDeviceMode& dm, const TPrinterCapabilities& caps) {
  TPageGeometry g;
  const TResolution res = EffectiveResolution(dm, caps);
  g.DpiX = res.X;
  g.DpiY = res.Y;
  g.Landscape = dm.dmOrientation == DMORIENT_LANDSCAPE;
  g.Color = dm.dmColor == DMCOLOR_COLOR;
  g.Paper = {dm.dmPaperWidth, dm.dmPaperLength};
  TPaperMargins m;
  bool turned = false;
  if (const TPaperInfo* p = caps.PaperByCode(dm.dmPaperSize); p && p->Code != DMPAPER_USER)
    m = p->Margins;
  else if (const TPaperInfo* own = caps.PaperForSheet(g.Paper, &turned))
    m = turned ? TurnedMargins(own->Margins) : own->Margins; // that paper's, for a custom size
  else if (!caps.PaperList.empty())
    m = caps.PaperList.front().Margins; // a custom size takes the printer's usual margins
  // Landscape pages are turned a quarter counter-clockwise on the paper: the page's top lies
  // along the paper's left edge.
  g.Margins = g.Landscape ? TurnedMargins(m) : m;
  // The sides swap in landscape so that w is the page's horizontal extent, measured along DpiX.
  const int w = g.Landscape ? g.Paper.Length : g.Paper.Width;
  const int h = g.Landscape ? g.Paper.Width : g.Paper.Length;
  g.Scale = dm.dmScale >= MinScale && dm.dmScale <= MaxScale ? dm.dmScale : DefaultScale;
  g.PhysicalWidth = TenthsToPixels(w, g.DpiX, g.Scale);
  g.PhysicalHeight = TenthsToPixels(h, g.DpiY, g.Scale);
  g.OffsetX = TenthsToPixels(g.Margins.Left, g.DpiX, g.Scale);
  g.OffsetY = TenthsToPixels(g.Margins.Top, g.DpiY, g.Scale);
  // The printable area is the physical size less both margins, floored at 0.
  g.HorzRes =
      std::max(0, g.PhysicalWidth - g.OffsetX - TenthsToPixels(g.Margins.Right, g.DpiX, g.Scale));
  g.VertRes =
      std::max(0, g.PhysicalHeight - g.OffsetY - TenthsToPixels(g.Margins.Bottom, g.DpiY, g.Scale));
  return g;
}

TDeviceCaps DeviceCapsFor(const TPageGeometry& g) {
  TDeviceCaps caps;
  caps.Technology = DT_RASPRINTER;
  caps.LogPixelsX = g.DpiX;
  caps.LogPixelsY = g.DpiY;
  caps.HorzRes = g.HorzRes;
  caps.VertRes = g.VertRes;
  caps.PhysicalWidth = g.PhysicalWidth;
  caps.PhysicalHeight = g.PhysicalHeight;
  caps.PhysicalOffsetX = g.OffsetX;
  caps.PhysicalOffsetY = g.OffsetY;
  // A monochrome page reports 1 bit per pixel and 2 colours; a colour page keeps TDeviceCaps' own
  // values.
  if (!g.Color) {
    caps.BitsPixel = 1;
    caps.NumColors = 2;
  }
  return caps;
}

} // namespace platform
