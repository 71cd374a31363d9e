// The device-mode record's form-name helpers and the standard paper and bin tables.
#include "platform/printers/DeviceMode.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace platform {

// Reads units up to the first zero or up to CCHFORMNAME, whichever comes first, so a buffer filled
// to the end with no terminator still yields all of its units rather than running past the array.
QString TDeviceMode::FormName() const {
  int n = 0;
  while (n < CCHFORMNAME && dmFormName[n] != 0)
    ++n;
  return QString(reinterpret_cast<const QChar*>(dmFormName.data()), n);
}

// Any earlier name is cleared first, so a shorter name leaves no trailing units of the old one.
void TDeviceMode::SetFormName(const QString& name) {
  dmFormName.fill(0);
  // At most CCHFORMNAME - 1 units are copied, so the last unit of dmFormName always stays zero and
  // FormName finds a terminator.
  int n = std::min<int>(static_cast<int>(name.size()), CCHFORMNAME - 1);
  // Only when the name is cut short: if the last unit kept is the first half of a surrogate pair,
  // it is dropped too, so the stored name never ends in half a character. A name that fits whole
  // keeps its final unit.
  if (n > 0 && n < name.size() && name.at(n - 1).isHighSurrogate()) --n;
  for (int i = 0; i < n; ++i)
    dmFormName[i] = name.at(i).unicode();
}

namespace {

enum TSizeUnit { Inch, MM };

// One standard paper: its portrait size in the unit it is defined in, and the name a printer
// shows for it.
struct TStandardPaper {
  // The paper code that FindPaper and StandardPaperForSize match on; codes 48 and 49 have no
  // entry, so lookups of them fail.
  int Code;
  TSizeUnit Unit;
  // Width and Length are in Unit and may be fractional (Envelope #9 is 3.875 x 8.875 in); SizeOf
  // rounds them to whole tenths of a millimetre.
  double Width;
  double Length;
  std::u16string_view Name;
  bool Variant; // transverse, rotated or "small": never chosen by size
};

// Order matters for StandardPaperForSize: where two non-variant entries have the same size, the
// earlier code wins, e.g. Tabloid (3) over 11x17 (17), and Envelope B4 (33) over B4 (ISO) (42).
constexpr TStandardPaper Papers[] = {
    {1, Inch, 8.5, 11, u"Letter", false},
    {2, Inch, 8.5, 11, u"Letter Small", true},
    {3, Inch, 11, 17, u"Tabloid", false},
    {4, Inch, 17, 11, u"Ledger", false},
    {5, Inch, 8.5, 14, u"Legal", false},
    {6, Inch, 5.5, 8.5, u"Statement", false},
    {7, Inch, 7.25, 10.5, u"Executive", false},
    {8, MM, 297, 420, u"A3", false},
    {9, MM, 210, 297, u"A4", false},
    {10, MM, 210, 297, u"A4 Small", true},
    {11, MM, 148, 210, u"A5", false},
    {12, MM, 250, 354, u"B4 (JIS)", false},
    {13, MM, 182, 257, u"B5 (JIS)", false},
    {14, Inch, 8.5, 13, u"Folio", false},
    {15, MM, 215, 275, u"Quarto", false},
    {16, Inch, 10, 14, u"10x14", false},
    {17, Inch, 11, 17, u"11x17", false},
    {18, Inch, 8.5, 11, u"Note", true},
    {19, Inch, 3.875, 8.875, u"Envelope #9", false},
    {20, Inch, 4.125, 9.5, u"Envelope #10", false},
    {21, Inch, 4.5, 10.375, u"Envelope #11", false},
    {22, Inch, 4.75, 11, u"Envelope #12", false},
    {23, Inch, 5, 11.5, u"Envelope #14", false},
    {24, Inch, 17, 22, u"C size sheet", false},
    {25, Inch, 22, 34, u"D size sheet", false},
    {26, Inch, 34, 44, u"E size sheet", false},
    {27, MM, 110, 220, u"Envelope DL", false},
    {28, MM, 162, 229, u"Envelope C5", false},
    {29, MM, 324, 458, u"Envelope C3", false},
    {30, MM, 229, 324, u"Envelope C4", false},
    {31, MM, 114, 162, u"Envelope C6", false},
    {32, MM, 114, 229, u"Envelope C65", false},
    {33, MM, 250, 353, u"Envelope B4", false},
    {34, MM, 176, 250, u"Envelope B5", false},
    {35, MM, 176, 125, u"Envelope B6", false},
    {36, MM, 110, 230, u"Envelope Italy", false},
    {37, Inch, 3.875, 7.5, u"Envelope Monarch", false},
    {38, Inch, 3.625, 6.5, u"6 3/4 Envelope", false},
    {39, Inch, 14.875, 11, u"US Std Fanfold", false},
    {40, Inch, 8.5, 12, u"German Std Fanfold", false},
    {41, Inch, 8.5, 13, u"German Legal Fanfold", false},
    {42, MM, 250, 353, u"B4 (ISO)", false},
    {43, MM, 100, 148, u"Japanese Postcard", false},
    {44, Inch, 9, 11, u"9x11", false},
    {45, Inch, 10, 11, u"10x11", false},
    {46, Inch, 15, 11, u"15x11", false},
    {47, MM, 220, 220, u"Envelope Invite", false},
    {50, Inch, 9.5, 12, u"Letter Extra", false},
    {51, Inch, 9.5, 15, u"Legal Extra", false},
    {52, Inch, 11.69, 18, u"Tabloid Extra", false},
    {53, Inch, 9.27, 12.69, u"A4 Extra", false},
    {54, Inch, 8.5, 11, u"Letter Transverse", true},
    {55, MM, 210, 297, u"A4 Transverse", true},
    {56, Inch, 9.5, 12, u"Letter Extra Transverse", true},
    {57, MM, 227, 356, u"Super A", false},
    {58, MM, 305, 487, u"Super B", false},
    {59, Inch, 8.5, 12.69, u"Letter Plus", false},
    {60, MM, 210, 330, u"A4 Plus", false},
    {61, MM, 148, 210, u"A5 Transverse", true},
    {62, MM, 182, 257, u"B5 (JIS) Transverse", true},
    {63, MM, 322, 445, u"A3 Extra", false},
    {64, MM, 174, 235, u"A5 Extra", false},
    {65, MM, 201, 276, u"B5 (ISO) Extra", false},
    {66, MM, 420, 594, u"A2", false},
    {67, MM, 297, 420, u"A3 Transverse", true},
    {68, MM, 322, 445, u"A3 Extra Transverse", true},
    {69, MM, 200, 148, u"Japanese Double Postcard", false},
    {70, MM, 105, 148, u"A6", false},
    {71, MM, 240, 332, u"Japanese Envelope Kaku #2", false},
    {72, MM, 216, 277, u"Japanese Envelope Kaku #3", false},
    {73, MM, 120, 235, u"Japanese Envelope Chou #3", false},
    {74, MM, 90, 205, u"Japanese Envelope Chou #4", false},
    {75, Inch, 11, 8.5, u"Letter Rotated", true},
    {76, MM, 420, 297, u"A3 Rotated", true},
    {77, MM, 297, 210, u"A4 Rotated", true},
    {78, MM, 210, 148, u"A5 Rotated", true},
    {79, MM, 364, 257, u"B4 (JIS) Rotated", true},
    {80, MM, 257, 182, u"B5 (JIS) Rotated", true},
    {81, MM, 148, 100, u"Japanese Postcard Rotated", true},
    {82, MM, 148, 200, u"Double Japan Postcard Rotated", true},
    {83, MM, 148, 105, u"A6 Rotated", true},
    {84, MM, 332, 240, u"Japan Envelope Kaku #2 Rotated", true},
    {85, MM, 277, 216, u"Japan Envelope Kaku #3 Rotated", true},
    {86, MM, 235, 120, u"Japan Envelope Chou #3 Rotated", true},
    {87, MM, 205, 90, u"Japan Envelope Chou #4 Rotated", true},
    {88, MM, 128, 182, u"B6 (JIS)", false},
    {89, MM, 182, 128, u"B6 (JIS) Rotated", true},
    {90, Inch, 12, 11, u"12x11", false},
    {91, MM, 105, 235, u"Japanese Envelope You #4", false},
    {92, MM, 235, 105, u"Japan Envelope You #4 Rotated", true},
    {93, MM, 146, 215, u"PRC 16K", false},
    {94, MM, 97, 151, u"PRC 32K", false},
    {95, MM, 97, 151, u"PRC 32K(Big)", false},
    {96, MM, 102, 165, u"PRC Envelope #1", false},
    {97, MM, 102, 176, u"PRC Envelope #2", false},
    {98, MM, 125, 176, u"PRC Envelope #3", false},
    {99, MM, 110, 208, u"PRC Envelope #4", false},
    {100, MM, 110, 220, u"PRC Envelope #5", false},
    {101, MM, 120, 230, u"PRC Envelope #6", false},
    {102, MM, 160, 230, u"PRC Envelope #7", false},
    {103, MM, 120, 309, u"PRC Envelope #8", false},
    {104, MM, 229, 324, u"PRC Envelope #9", false},
    {105, MM, 324, 458, u"PRC Envelope #10", false},
    {106, MM, 215, 146, u"PRC 16K Rotated", true},
    {107, MM, 151, 97, u"PRC 32K Rotated", true},
    {108, MM, 151, 97, u"PRC 32K(Big) Rotated", true},
    {109, MM, 165, 102, u"PRC Envelope #1 Rotated", true},
    {110, MM, 176, 102, u"PRC Envelope #2 Rotated", true},
    {111, MM, 176, 125, u"PRC Envelope #3 Rotated", true},
    {112, MM, 208, 110, u"PRC Envelope #4 Rotated", true},
    {113, MM, 220, 110, u"PRC Envelope #5 Rotated", true},
    {114, MM, 230, 120, u"PRC Envelope #6 Rotated", true},
    {115, MM, 230, 160, u"PRC Envelope #7 Rotated", true},
    {116, MM, 309, 120, u"PRC Envelope #8 Rotated", true},
    {117, MM, 324, 229, u"PRC Envelope #9 Rotated", true},
    {118, MM, 458, 324, u"PRC Envelope #10 Rotated", true},
};

// TPaperSize values are in tenths of a millimetre; these factors convert each unit into that.
constexpr double TenthsMMPerInch = 254.0;
constexpr double TenthsMMPerMM = 10.0;
// Two sizes are the same paper when each side differs by at most half a millimetre.
constexpr int SizeTolerance = 5;

// Linear search over Papers; nullptr for any code with no entry, which the public lookups turn
// into nullopt or an empty name.
const TStandardPaper* FindPaper(int code) {
  for (const auto& p : Papers)
    if (p.Code == code) return &p;
  return nullptr;
}

TPaperSize SizeOf(const TStandardPaper& p) {
  // Examples: Letter becomes 8.5 * 254 = 2159 by 11 * 254 = 2794; A4 becomes 2100 by 2970; Tabloid
  // Extra 11.69 * 254 = 2969.26 rounds to 2969.
  const double factor = p.Unit == Inch ? TenthsMMPerInch : TenthsMMPerMM;
  return {static_cast<int>(std::lround(p.Width * factor)),
          static_cast<int>(std::lround(p.Length * factor))};
}

// The length is passed explicitly, so the view needs no terminator.
QString ToQString(std::u16string_view s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// One standard bin code and the name shown for it; QueueDefaultBin (DMBIN_USER) is not among them.
struct TStandardBin {
  int Code;
  std::u16string_view Name;
};

constexpr TStandardBin Bins[] = {
    {DMBIN_UPPER, u"Upper"},
    {DMBIN_LOWER, u"Lower"},
    {DMBIN_MIDDLE, u"Middle"},
    {DMBIN_MANUAL, u"Manual"},
    {DMBIN_ENVELOPE, u"Envelope"},
    {DMBIN_ENVMANUAL, u"Envelope Manual"},
    {DMBIN_AUTO, u"Automatically Select"},
    {DMBIN_TRACTOR, u"Tractor"},
    {DMBIN_SMALLFMT, u"Small Format"},
    {DMBIN_LARGEFMT, u"Large Format"},
    {DMBIN_LARGECAPACITY, u"Large Capacity"},
    {DMBIN_CASSETTE, u"Cassette"},
    {DMBIN_FORMSOURCE, u"Form Source"},
};

} // namespace

std::optional<TPaperSize> StandardPaperSize(int paperCode) {
  if (const auto* p = FindPaper(paperCode)) return SizeOf(*p);
  return std::nullopt;
}

// Unlike StandardPaperSize, this keeps the defined unit and the unrounded dimensions: A4 gives the
// MM flag true with 210 by 297, Letter gives false with 8.5 by 11.
std::optional<TPaperDefinition> StandardPaperDefinition(int paperCode) {
  if (const auto* p = FindPaper(paperCode))
    return TPaperDefinition{p->Unit == MM, p->Width, p->Length};
  return std::nullopt;
}

// Empty for a code not in Papers.
QString StandardPaperName(int paperCode) {
  if (const auto* p = FindPaper(paperCode)) return ToQString(p->Name);
  return {};
}

// Returns the first non-variant entry whose width and length each lie within SizeTolerance of the
// given size. Example: {2100, 2970} matches A4 (9), since A4 Small (10) and A4 Transverse (55) are
// variants and are skipped.
int StandardPaperForSize(TPaperSize size) {
  for (const auto& p : Papers) {
    // Variants share a size with a base paper (A4 Small with A4) or are its rotation, so skipping
    // them keeps the result the base code.
    if (p.Variant) continue;
    // Width is compared with width and length with length, so orientation counts: {2970, 2100}
    // matches no entry, because A4 Rotated (77) is a variant and is skipped.
    const TPaperSize s = SizeOf(p);
    // The tolerance keeps close sizes distinct: B4 (JIS) at 2500 by 3540 and Envelope B4 at 2500
    // by 3530 differ by 10 tenths, so each matches only its own size.
    if (std::abs(s.Width - size.Width) <= SizeTolerance &&
        std::abs(s.Length - size.Length) <= SizeTolerance)
      return p.Code;
  }
  // 0 is not a code in Papers, so callers can tell "no standard paper" apart from a match.
  return 0;
}

// Empty for a code not in Bins, including DMBIN_USER.
QString StandardBinName(int binCode) {
  for (const auto& b : Bins)
    if (b.Code == binCode) return ToQString(b.Name);
  return {};
}

} // namespace platform
