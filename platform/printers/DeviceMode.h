// The device-mode record of a printer (orientation, paper, scale, copies, bin, quality, colour,
// duplex, resolution, TrueType option, collation, form name) with its field mask, the numeric
// codes of those fields, and the standard paper and bin tables of the printer layer.
// Lengths are tenths of a millimetre; resolutions are dots per inch.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace platform {

// dmFields bits: a set bit says the field holds a value.
inline constexpr std::uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr std::uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr std::uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr std::uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr std::uint32_t DM_SCALE = 0x00000010;
inline constexpr std::uint32_t DM_COPIES = 0x00000100;
inline constexpr std::uint32_t DM_DEFAULTSOURCE = 0x00000200;
inline constexpr std::uint32_t DM_PRINTQUALITY = 0x00000400;
inline constexpr std::uint32_t DM_COLOR = 0x00000800;
inline constexpr std::uint32_t DM_DUPLEX = 0x00001000;
inline constexpr std::uint32_t DM_YRESOLUTION = 0x00002000;
inline constexpr std::uint32_t DM_TTOPTION = 0x00004000;
inline constexpr std::uint32_t DM_COLLATE = 0x00008000;
inline constexpr std::uint32_t DM_FORMNAME = 0x00010000;
inline constexpr std::uint32_t DM_ALLFIELDS =
    DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
    DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_TTOPTION |
    DM_COLLATE | DM_FORMNAME;

inline constexpr int DMORIENT_PORTRAIT = 1;
inline constexpr int DMORIENT_LANDSCAPE = 2;

// Paper codes (dmPaperSize).
inline constexpr int DMPAPER_LETTER = 1;
inline constexpr int DMPAPER_LETTERSMALL = 2;
inline constexpr int DMPAPER_TABLOID = 3;
inline constexpr int DMPAPER_LEDGER = 4;
inline constexpr int DMPAPER_LEGAL = 5;
inline constexpr int DMPAPER_STATEMENT = 6;
inline constexpr int DMPAPER_EXECUTIVE = 7;
inline constexpr int DMPAPER_A3 = 8;
inline constexpr int DMPAPER_A4 = 9;
inline constexpr int DMPAPER_A4SMALL = 10;
inline constexpr int DMPAPER_A5 = 11;
inline constexpr int DMPAPER_B4 = 12;
inline constexpr int DMPAPER_B5 = 13;
inline constexpr int DMPAPER_FOLIO = 14;
inline constexpr int DMPAPER_QUARTO = 15;
inline constexpr int DMPAPER_10X14 = 16;
inline constexpr int DMPAPER_11X17 = 17;
inline constexpr int DMPAPER_NOTE = 18;
inline constexpr int DMPAPER_ENV_9 = 19;
inline constexpr int DMPAPER_ENV_10 = 20;
inline constexpr int DMPAPER_ENV_11 = 21;
inline constexpr int DMPAPER_ENV_12 = 22;
inline constexpr int DMPAPER_ENV_14 = 23;
inline constexpr int DMPAPER_CSHEET = 24;
inline constexpr int DMPAPER_DSHEET = 25;
inline constexpr int DMPAPER_ESHEET = 26;
inline constexpr int DMPAPER_ENV_DL = 27;
inline constexpr int DMPAPER_ENV_C5 = 28;
inline constexpr int DMPAPER_ENV_C3 = 29;
inline constexpr int DMPAPER_ENV_C4 = 30;
inline constexpr int DMPAPER_ENV_C6 = 31;
inline constexpr int DMPAPER_ENV_C65 = 32;
inline constexpr int DMPAPER_ENV_B4 = 33;
inline constexpr int DMPAPER_ENV_B5 = 34;
inline constexpr int DMPAPER_ENV_B6 = 35;
inline constexpr int DMPAPER_ENV_ITALY = 36;
inline constexpr int DMPAPER_ENV_MONARCH = 37;
inline constexpr int DMPAPER_ENV_PERSONAL = 38;
inline constexpr int DMPAPER_FANFOLD_US = 39;
inline constexpr int DMPAPER_FANFOLD_STD_GERMAN = 40;
inline constexpr int DMPAPER_FANFOLD_LGL_GERMAN = 41;
inline constexpr int DMPAPER_ISO_B4 = 42;
inline constexpr int DMPAPER_JAPANESE_POSTCARD = 43;
inline constexpr int DMPAPER_9X11 = 44;
inline constexpr int DMPAPER_10X11 = 45;
inline constexpr int DMPAPER_15X11 = 46;
inline constexpr int DMPAPER_ENV_INVITE = 47;
inline constexpr int DMPAPER_RESERVED_48 = 48;
inline constexpr int DMPAPER_RESERVED_49 = 49;
inline constexpr int DMPAPER_LETTER_EXTRA = 50;
inline constexpr int DMPAPER_LEGAL_EXTRA = 51;
inline constexpr int DMPAPER_TABLOID_EXTRA = 52;
inline constexpr int DMPAPER_A4_EXTRA = 53;
inline constexpr int DMPAPER_LETTER_TRANSVERSE = 54;
inline constexpr int DMPAPER_A4_TRANSVERSE = 55;
inline constexpr int DMPAPER_LETTER_EXTRA_TRANSVERSE = 56;
inline constexpr int DMPAPER_A_PLUS = 57;
inline constexpr int DMPAPER_B_PLUS = 58;
inline constexpr int DMPAPER_LETTER_PLUS = 59;
inline constexpr int DMPAPER_A4_PLUS = 60;
inline constexpr int DMPAPER_A5_TRANSVERSE = 61;
inline constexpr int DMPAPER_B5_TRANSVERSE = 62;
inline constexpr int DMPAPER_A3_EXTRA = 63;
inline constexpr int DMPAPER_A5_EXTRA = 64;
inline constexpr int DMPAPER_B5_EXTRA = 65;
inline constexpr int DMPAPER_A2 = 66;
inline constexpr int DMPAPER_A3_TRANSVERSE = 67;
inline constexpr int DMPAPER_A3_EXTRA_TRANSVERSE = 68;
inline constexpr int DMPAPER_DBL_JAPANESE_POSTCARD = 69;
inline constexpr int DMPAPER_A6 = 70;
inline constexpr int DMPAPER_JENV_KAKU2 = 71;
inline constexpr int DMPAPER_JENV_KAKU3 = 72;
inline constexpr int DMPAPER_JENV_CHOU3 = 73;
inline constexpr int DMPAPER_JENV_CHOU4 = 74;
inline constexpr int DMPAPER_LETTER_ROTATED = 75;
inline constexpr int DMPAPER_A3_ROTATED = 76;
inline constexpr int DMPAPER_A4_ROTATED = 77;
inline constexpr int DMPAPER_A5_ROTATED = 78;
inline constexpr int DMPAPER_B4_JIS_ROTATED = 79;
inline constexpr int DMPAPER_B5_JIS_ROTATED = 80;
inline constexpr int DMPAPER_JAPANESE_POSTCARD_ROTATED = 81;
inline constexpr int DMPAPER_DBL_JAPANESE_POSTCARD_ROTATED = 82;
inline constexpr int DMPAPER_A6_ROTATED = 83;
inline constexpr int DMPAPER_JENV_KAKU2_ROTATED = 84;
inline constexpr int DMPAPER_JENV_KAKU3_ROTATED = 85;
inline constexpr int DMPAPER_JENV_CHOU3_ROTATED = 86;
inline constexpr int DMPAPER_JENV_CHOU4_ROTATED = 87;
inline constexpr int DMPAPER_B6_JIS = 88;
inline constexpr int DMPAPER_B6_JIS_ROTATED = 89;
inline constexpr int DMPAPER_12X11 = 90;
inline constexpr int DMPAPER_JENV_YOU4 = 91;
inline constexpr int DMPAPER_JENV_YOU4_ROTATED = 92;
inline constexpr int DMPAPER_P16K = 93;
inline constexpr int DMPAPER_P32K = 94;
inline constexpr int DMPAPER_P32KBIG = 95;
inline constexpr int DMPAPER_PENV_1 = 96;
inline constexpr int DMPAPER_PENV_2 = 97;
inline constexpr int DMPAPER_PENV_3 = 98;
inline constexpr int DMPAPER_PENV_4 = 99;
inline constexpr int DMPAPER_PENV_5 = 100;
inline constexpr int DMPAPER_PENV_6 = 101;
inline constexpr int DMPAPER_PENV_7 = 102;
inline constexpr int DMPAPER_PENV_8 = 103;
inline constexpr int DMPAPER_PENV_9 = 104;
inline constexpr int DMPAPER_PENV_10 = 105;
inline constexpr int DMPAPER_P16K_ROTATED = 106;
inline constexpr int DMPAPER_P32K_ROTATED = 107;
inline constexpr int DMPAPER_P32KBIG_ROTATED = 108;
inline constexpr int DMPAPER_PENV_1_ROTATED = 109;
inline constexpr int DMPAPER_PENV_2_ROTATED = 110;
inline constexpr int DMPAPER_PENV_3_ROTATED = 111;
inline constexpr int DMPAPER_PENV_4_ROTATED = 112;
inline constexpr int DMPAPER_PENV_5_ROTATED = 113;
inline constexpr int DMPAPER_PENV_6_ROTATED = 114;
inline constexpr int DMPAPER_PENV_7_ROTATED = 115;
inline constexpr int DMPAPER_PENV_8_ROTATED = 116;
inline constexpr int DMPAPER_PENV_9_ROTATED = 117;
inline constexpr int DMPAPER_PENV_10_ROTATED = 118;
inline constexpr int DMPAPER_LAST = DMPAPER_PENV_10_ROTATED;
// A user-defined size: dmPaperLength and dmPaperWidth give it. Printers number their own forms
// that match no standard code from DMPAPER_USER + 1 on.
inline constexpr int DMPAPER_USER = 256;

// Paper bins (dmDefaultSource).
inline constexpr int DMBIN_UPPER = 1;
inline constexpr int DMBIN_ONLYONE = 1;
inline constexpr int DMBIN_LOWER = 2;
inline constexpr int DMBIN_MIDDLE = 3;
inline constexpr int DMBIN_MANUAL = 4;
inline constexpr int DMBIN_ENVELOPE = 5;
inline constexpr int DMBIN_ENVMANUAL = 6;
inline constexpr int DMBIN_AUTO = 7;
inline constexpr int DMBIN_TRACTOR = 8;
inline constexpr int DMBIN_SMALLFMT = 9;
inline constexpr int DMBIN_LARGEFMT = 10;
inline constexpr int DMBIN_LARGECAPACITY = 11;
inline constexpr int DMBIN_CASSETTE = 14;
inline constexpr int DMBIN_FORMSOURCE = 15;
// Printer-specific bins are numbered from here on.
inline constexpr int DMBIN_USER = 256;

// Print quality (dmPrintQuality): these negative codes, or a positive value in dots per inch.
inline constexpr int DMRES_DRAFT = -1;
inline constexpr int DMRES_LOW = -2;
inline constexpr int DMRES_MEDIUM = -3;
inline constexpr int DMRES_HIGH = -4;

inline constexpr int DMCOLOR_MONOCHROME = 1;
inline constexpr int DMCOLOR_COLOR = 2;

inline constexpr int DMDUP_SIMPLEX = 1;
inline constexpr int DMDUP_VERTICAL = 2;
inline constexpr int DMDUP_HORIZONTAL = 3;

inline constexpr int DMTT_BITMAP = 1;
inline constexpr int DMTT_DOWNLOAD = 2;
inline constexpr int DMTT_SUBDEV = 3;
inline constexpr int DMTT_DOWNLOAD_OUTLINE = 4;

inline constexpr int DMCOLLATE_FALSE = 0;
inline constexpr int DMCOLLATE_TRUE = 1;

// dmFormName holds this many UTF-16 units, the terminating NUL included.
inline constexpr int CCHFORMNAME = 32;

// The printer's settings. Only the fields whose bit is set in dmFields carry a value; the
// others are placeholders. Numeric fields are 16-bit like the driver's record.
struct TDeviceMode {
  std::uint32_t dmFields = 0;
  std::int16_t dmOrientation = 0;
  std::int16_t dmPaperSize = 0;
  std::int16_t dmPaperLength = 0; // tenths of a millimetre, portrait
  std::int16_t dmPaperWidth = 0;  // tenths of a millimetre, portrait
  std::int16_t dmScale = 0;       // percent
  std::int16_t dmCopies = 0;
  std::int16_t dmDefaultSource = 0;
  std::int16_t dmPrintQuality = 0; // DMRES_* or dots per inch
  std::int16_t dmColor = 0;
  std::int16_t dmDuplex = 0;
  std::int16_t dmYResolution = 0; // dots per inch
  std::int16_t dmTTOption = 0;
  std::int16_t dmCollate = 0;
  std::array<char16_t, CCHFORMNAME> dmFormName{};

  bool Has(std::uint32_t field) const { return (dmFields & field) != 0; }
  // The form name up to its first NUL (at most CCHFORMNAME - 1 units).
  QString FormName() const;
  // Stores at most CCHFORMNAME - 1 units of the name (never half a surrogate pair), NUL-filled.
  // Does not touch dmFields.
  void SetFormName(const QString& name);

  friend bool operator==(const TDeviceMode&, const TDeviceMode&) = default;
};

// Portrait size of a paper in tenths of a millimetre.
struct TPaperSize {
  int Width = 0;
  int Length = 0;
  friend bool operator==(const TPaperSize&, const TPaperSize&) = default;
};

// The portrait size of a standard paper code; nullopt for codes without one (0, 48, 49,
// DMPAPER_USER, codes above DMPAPER_LAST).
std::optional<TPaperSize> StandardPaperSize(int paperCode);

// A standard paper's portrait size exactly as it is defined: in inches or in millimetres.
struct TPaperDefinition {
  bool InMM = false;
  double Width = 0;
  double Length = 0;
};

// The definition behind StandardPaperSize (the one paper table of the program); nullopt for the
// same codes.
std::optional<TPaperDefinition> StandardPaperDefinition(int paperCode);

// The name a printer gives a standard paper ("Letter", "A4", "Envelope #10"); empty for codes
// without a standard size.
QString StandardPaperName(int paperCode);

// The standard code of a portrait size (each side within half a millimetre), preferring the
// plain paper over its transverse, rotated and "small" variants; 0 when none matches.
int StandardPaperForSize(TPaperSize size);

// The name a printer gives a standard bin ("Upper", "Manual", "Automatically Select"); empty
// for other codes.
QString StandardBinName(int binCode);

} // namespace platform
